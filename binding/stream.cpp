// `_Stream`: live evaluation, one push at a time or a chunk of columns, with snapshots.
#include <atomic>
#include <cmath>
#include <new>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "binding/columnar.hpp"
#include "store/documents/input_documents.hpp"
#include "store/engine/stream.hpp"
#include "store/json/json_reader.hpp"

namespace ostrel::binding {

namespace {

using store::Stream;

struct PyStream {
    PyObject_HEAD
    PyObject* features;  // the _Features whose engine the stream reads (kept alive)
    Stream* stream;
    std::atomic<bool> busy;  // a push_many runs without the interpreter lock
};

// Claims the stream for one call; another thread's call in the meantime is refused.
class Claim {
public:
    // Claims the flag only if it was false before the exchange. While a push_many runs with the
    // interpreter lock released, a second call from another thread sees true and gets
    // RuntimeError. The acquire here pairs with the release in the destructor, so the next claimer
    // sees the stream's writes.
    explicit Claim(PyObject* self) : flag_(reinterpret_cast<PyStream*>(self)->busy) {
        claimed_ = !flag_.exchange(true, std::memory_order_acquire);
        if (!claimed_) PyErr_SetString(PyExc_RuntimeError, "the stream is busy with another call");
    }
    // Only a successful claim clears the flag. A refused Claim must not free the stream while
    // another call still holds it.
    ~Claim() {
        if (claimed_) flag_.store(false, std::memory_order_release);
    }
    // False means RuntimeError is already set, so callers just return nullptr.
    explicit operator bool() const { return claimed_; }

private:
    std::atomic<bool>& flag_;
    bool claimed_;
};

// The cast is unchecked, so callers first confirm the object with is_features.
const Engine& engine_of(PyObject* features) { return *reinterpret_cast<PyFeatures*>(features)->engine; }

bool is_features(ModuleState* state, PyObject* obj) {
    return PyObject_TypeCheck(obj, reinterpret_cast<PyTypeObject*>(state->features_type));
}

// Moves the Stream into a fresh instance and takes a strong reference to features, which
// stream_dealloc drops. If allocation fails, the unique_ptr still owns the stream and deletes it
// on return.
PyObject* wrap(PyTypeObject* type, PyObject* features, std::unique_ptr<Stream> stream) {
    // The type is a heap type made from a spec, so its allocator is looked up through the slot
    // API.
    auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
    PyObject* self = alloc(type, 0);
    if (self == nullptr) return nullptr;
    auto* s = reinterpret_cast<PyStream*>(self);
    s->features = Py_NewRef(features);
    s->stream = stream.release();
    // tp_alloc returns raw memory and runs no C++ constructors, so the atomic is built in place
    // here before any Claim reads it.
    new (&s->busy) std::atomic<bool>(false);
    return self;
}

// _Stream(features, keep_history)
PyObject* stream_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    ModuleState* state = state_of_type(type);
    return guarded(state, [&]() -> PyObject* {
        const char* keywords[] = {"features", "keep_history", nullptr};
        PyObject* features = nullptr;
        // Defaults to true. The "p" format accepts any object and stores its truth value.
        int keep_history = 1;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|p:_Stream", const_cast<char**>(keywords), &features,
                                         &keep_history))
            return nullptr;
        if (!is_features(state, features)) {
            PyErr_SetString(PyExc_TypeError, "_Stream needs a _Features");
            return nullptr;
        }
        const Engine& engine = engine_of(features);
        // The stream is built from the engine's spec and plan, and wrap keeps that engine's
        // _Features alive.
        return wrap(type, features, std::make_unique<Stream>(engine.spec, engine.plan, keep_history != 0));
    });
}

// The stream is deleted before the features reference is dropped, so the engine it was built from
// still exists while it is destroyed. The final Py_DECREF(type) releases the reference each
// heap-type instance holds on its type.
void stream_dealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    auto* s = reinterpret_cast<PyStream*>(self);
    delete s->stream;
    Py_XDECREF(s->features);
    auto free_fn = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
    free_fn(self);
    Py_DECREF(type);
}

// A number of a candle; false with ValueError set.
bool read_number(PyObject* item, const char* name, double& out) {
    // Accepts int or float. A bool also passes PyLong_Check, so True reads as 1.0. An int too
    // large for a double makes PyFloat_AsDouble return -1.0 with an error set. That is told apart
    // from a real -1.0, cleared, and replaced by the ValueError below.
    if (PyFloat_Check(item) || PyLong_Check(item)) {
        out = PyFloat_AsDouble(item);
        if (!(out == -1.0 && PyErr_Occurred())) return true;
        PyErr_Clear();
    }
    raise_value_error(std::string("candle: ") + name + " must be a number");
    return false;
}

bool read_candle(PyObject* obj, Candle& c) {
    // Any non-str sequence, such as a list, is copied into a tuple. A str is excluded because a
    // six-character string would otherwise pass as six values.
    PyObject* seq = PySequence_Check(obj) && !PyUnicode_Check(obj) ? PySequence_Tuple(obj) : nullptr;
    if (!seq) {
        // Clears any error left by PySequence_Tuple so that only the ValueError remains.
        PyErr_Clear();
        raise_value_error("candle must be a tuple (ts, open, high, low, close, volume)");
        return false;
    }
    const Py_ssize_t n = PyTuple_Size(seq);
    if (n != 6) {
        Py_DECREF(seq);
        raise_value_error("candle must have 6 values (ts, open, high, low, close, volume), got " + std::to_string(n));
        return false;
    }
    PyObject* ts = PyTuple_GetItem(seq, 0);
    bool ok = true;
    // Unlike the price fields, ts rejects bools. A value such as 2**63 sets overflow and is
    // refused.
    if (!PyLong_Check(ts) || PyBool_Check(ts)) {
        raise_value_error("candle: ts must be an integer (milliseconds)");
        ok = false;
    } else {
        int overflow = 0;
        c.ts = PyLong_AsLongLongAndOverflow(ts, &overflow);
        if (overflow) {
            raise_value_error("candle: ts is beyond the int64 range");
            ok = false;
        }
    }
    static constexpr const char* names[] = {"open", "high", "low", "close", "volume"};
    double* fields[] = {&c.open, &c.high, &c.low, &c.close, &c.volume};
    // The loop stops at the first failing field, and does not start if ts failed, so exactly one
    // ValueError is set. Field k comes from tuple slot k+1 because slot 0 is ts.
    for (int k = 0; ok && k < 5; ++k) ok = read_number(PyTuple_GetItem(seq, k + 1), names[k], *fields[k]);
    Py_DECREF(seq);
    return ok;
}

// PyTuple_SetItem steals the new float's reference. On failure, the partly filled tuple is
// released with its remaining slots still NULL.
PyObject* row_tuple(const std::vector<double>& row) {
    PyObject* out = PyTuple_New(static_cast<Py_ssize_t>(row.size()));
    if (!out) return nullptr;
    for (std::size_t i = 0; i < row.size(); ++i) {
        PyObject* v = PyFloat_FromDouble(row[i]);
        if (!v) {
            Py_DECREF(out);
            return nullptr;
        }
        PyTuple_SetItem(out, static_cast<Py_ssize_t>(i), v);
    }
    return out;
}

// push(symbol, candle, reference=None, feeds_json=None) -> tuple of the step's feature values
PyObject* stream_push(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
    ModuleState* state = state_of_type(Py_TYPE(self));
    return guarded(state, [&]() -> PyObject* {
        // Positional only, with two to four arguments, because METH_FASTCALL here takes no
        // keywords.
        if (nargs < 2 || nargs > 4) {
            PyErr_SetString(PyExc_TypeError, "push(symbol, candle, reference=None, feeds_json=None)");
            return nullptr;
        }
        if (!PyUnicode_Check(args[0])) {
            raise_value_error("symbol must be a str");
            return nullptr;
        }
        Py_ssize_t len = 0;
        // The pointer is into the str's UTF-8 cache and stays valid while args[0] lives. len is
        // kept because the symbol is passed as a sized view.
        const char* symbol = PyUnicode_AsUTF8AndSize(args[0], &len);
        if (!symbol) return nullptr;
        Candle candle;
        if (!read_candle(args[1], candle)) return nullptr;

        // Feeds are read before reference, so a reference argument replaces whatever
        // read_step_feeds stored in feeds.reference.
        store::StepFeeds feeds;
        // The feeds arrive as the text of their document, so they follow its reading rules.
        if (nargs > 3 && args[3] != Py_None) {
            Py_ssize_t size = 0;
            const char* text = PyUnicode_Check(args[3]) ? PyUnicode_AsUTF8AndSize(args[3], &size) : nullptr;
            if (!text) {
                PyErr_SetString(PyExc_TypeError, "feeds_json must be a str");
                return nullptr;
            }
            store::json::ParseResult parsed = store::json::parse(std::string_view(text, static_cast<std::size_t>(size)));
            // Both JSON reader errors and conversion errors reach Python as ValueError carrying
            // parse-kind text.
            if (parsed.error) {
                raise_value_error(store::StoreError::parse(parsed.error->text()).text());
                return nullptr;
            }
            auto read = store::read_step_feeds(*parsed.document.root());
            if (!read) {
                raise_value_error(store::StoreError::parse(std::move(read.error())).text());
                return nullptr;
            }
            feeds = std::move(*read);
        }
        if (nargs > 2 && args[2] != Py_None) {
            double reference = 0.0;
            if (!(PyFloat_Check(args[2]) || PyLong_Check(args[2])) ||
                ((reference = PyFloat_AsDouble(args[2])) == -1.0 && PyErr_Occurred())) {
                PyErr_Clear();
                raise_value_error("reference must be a number");
                return nullptr;
            }
            feeds.reference = reference;
        }
        // The claim is taken only after every argument is checked, so a malformed call never
        // touches the stream.
        const Claim claim(self);
        if (!claim) return nullptr;
        Stream& stream = *reinterpret_cast<PyStream*>(self)->stream;
        // push fills a row of stream.width() values, and the row becomes a tuple only when push
        // returns no error.
        std::vector<double> row(stream.width());
        if (auto e = stream.push(std::string_view(symbol, static_cast<std::size_t>(len)), candle, feeds, row)) {
            raise_value_error(e->text());
            return nullptr;
        }
        return row_tuple(row);
    });
}

// push_many(batches, threads) -> (columns, per-symbol rows, data), as _Features.build
PyObject* stream_push_many(PyObject* self, PyObject* args) {
    ModuleState* state = state_of_type(Py_TYPE(self));
    return guarded(state, [&]() -> PyObject* {
        PyObject* batches = nullptr;
        unsigned int threads = 1;
        // "I" reads threads as unsigned. A value of 0 still runs on one thread through std::max
        // below.
        if (!PyArg_ParseTuple(args, "O|I:push_many", &batches, &threads)) return nullptr;
        if (!PyList_Check(batches)) {
            raise_value_error("batches must be a list of per-symbol tuples");
            return nullptr;
        }
        const auto count = static_cast<std::size_t>(PyList_Size(batches));
        Buffers buffers;
        std::vector<SymbolInput> inputs(count);
        std::vector<store::NamedSeries> series;
        for (std::size_t s = 0; s < count; ++s) {
            if (!read_symbol(buffers, PyList_GetItem(batches, static_cast<Py_ssize_t>(s)), inputs[s])) return nullptr;
            // Requires strictly ascending symbol order. Adjacent equal symbols fail here, and so
            // does any symbol not greater than the one before it.
            if (s > 0 && !(inputs[s - 1].symbol < inputs[s].symbol)) {
                raise_value_error("symbol '" + inputs[s].symbol + "' appears twice");
                return nullptr;
            }
        }
        for (const SymbolInput& in : inputs) series.push_back({in.symbol, in.view});
        const Claim claim(self);
        if (!claim) return nullptr;
        Stream& stream = *reinterpret_cast<PyStream*>(self)->stream;
        // The optional lets the result be set inside the try block, which sits in the lock-free
        // region, and still be read after it.
        std::optional<std::expected<store::FeatureFrame, store::StoreError>> result;
        std::exception_ptr failure;
        // No Python API runs between these macros. An exception is caught and rethrown only after
        // the thread state is restored, because it must not leave the block with the lock
        // released. The Claim keeps other calls off the stream meanwhile.
        Py_BEGIN_ALLOW_THREADS
        try {
            result.emplace(stream.push_many(series, std::max(1u, threads)));
        } catch (...) {
            failure = std::current_exception();
        }
        Py_END_ALLOW_THREADS
        if (failure) std::rethrow_exception(failure);
        if (!*result) {
            raise_value_error((*result).error().text());
            return nullptr;
        }
        store::FeatureFrame& frame = **result;
        // One (rows, 0, None) triple per symbol, indexed in the same order as the input list.
        PyObject* rows = PyTuple_New(static_cast<Py_ssize_t>(count));
        if (!rows) return nullptr;
        for (std::size_t s = 0; s < count; ++s)
            PyTuple_SetItem(rows, static_cast<Py_ssize_t>(s),
                            Py_BuildValue("(nnO)", static_cast<Py_ssize_t>(frame.symbols[s].rows), Py_ssize_t{0}, Py_None));
        PyObject* columns = string_tuple(frame.columns);
        // Column data is built only if the names tuple exists. frame.data is moved into it.
        PyObject* data = columns ? new_column(state, std::move(frame.data)) : nullptr;
        if (!data) {
            Py_XDECREF(columns);
            Py_DECREF(rows);
            return nullptr;
        }
        // "N" steals the three references, so nothing more is released here.
        return Py_BuildValue("(NNN)", columns, rows, data);
    });
}

// snapshot(spec_text) -> bytes
PyObject* stream_snapshot(PyObject* self, PyObject* arg) {
    ModuleState* state = state_of_type(Py_TYPE(self));
    return guarded(state, [&]() -> PyObject* {
        Py_ssize_t size = 0;
        const char* text = PyUnicode_Check(arg) ? PyUnicode_AsUTF8AndSize(arg, &size) : nullptr;
        if (!text) {
            PyErr_SetString(PyExc_TypeError, "snapshot(spec_text)");
            return nullptr;
        }
        const Claim claim(self);
        if (!claim) return nullptr;
        // The claim keeps a concurrent push_many from changing the state while it is written to
        // bytes.
        auto bytes = reinterpret_cast<PyStream*>(self)->stream->snapshot(std::string_view(text, static_cast<std::size_t>(size)));
        if (!bytes) {
            raise_value_error(bytes.error().text());
            return nullptr;
        }
        return PyBytes_FromStringAndSize(bytes->data(), static_cast<Py_ssize_t>(bytes->size()));
    });
}

// _Stream.restore(features, spec_text, bytes) -> _Stream
PyObject* stream_restore(PyObject* cls, PyObject* args) {
    auto* type = reinterpret_cast<PyTypeObject*>(cls);
    ModuleState* state = state_of_type(type);
    return guarded(state, [&]() -> PyObject* {
        PyObject* features = nullptr;
        const char* text = nullptr;
        Py_ssize_t text_size = 0;
        Py_buffer bytes;
        // "s#" gives the text as UTF-8 with its size, and "y*" fills a Py_buffer. Release is
        // created only after a successful parse, which is when a buffer is held, and frees it on
        // every later return.
        if (!PyArg_ParseTuple(args, "Os#y*:restore", &features, &text, &text_size, &bytes)) return nullptr;
        struct Release {
            Py_buffer* b;
            ~Release() { PyBuffer_Release(b); }
        } release{&bytes};
        if (!is_features(state, features)) {
            PyErr_SetString(PyExc_TypeError, "restore needs a _Features");
            return nullptr;
        }
        const Engine& engine = engine_of(features);
        // The restored Stream comes back inside an expected. It is moved into a heap object that
        // the new instance owns.
        auto stream = Stream::restore(engine.spec, engine.plan, std::string_view(text, static_cast<std::size_t>(text_size)),
                                      std::string_view(static_cast<const char*>(bytes.buf), static_cast<std::size_t>(bytes.len)));
        if (!stream) {
            raise_value_error(stream.error().text());
            return nullptr;
        }
        return wrap(type, features, std::make_unique<Stream>(std::move(*stream)));
    });
}

PyObject* stream_symbols(PyObject* self, void*) {
    // The getters read the stream without a Claim.
    return PyLong_FromSize_t(reinterpret_cast<PyStream*>(self)->stream->symbols());
}

PyObject* stream_keeps_history(PyObject* self, void*) {
    return PyBool_FromLong(reinterpret_cast<PyStream*>(self)->stream->keeps_history());
}

PyMethodDef stream_methods[] = {
    {"push", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(stream_push)), METH_FASTCALL,
     "push(symbol, candle, reference=None, feeds_json=None): the step's feature row."},
    {"push_many", stream_push_many, METH_VARARGS, "push_many(batches, threads): the rows of the new steps."},
    {"snapshot", stream_snapshot, METH_O, "snapshot(spec_text): the stream's state as bytes."},
    {"restore", stream_restore, METH_VARARGS | METH_CLASS, "restore(features, spec_text, bytes): a stream."},
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef stream_getset[] = {
    {"symbols", stream_symbols, nullptr, "The number of symbols pushed so far.", nullptr},
    {"keeps_history", stream_keeps_history, nullptr, "Whether the stream can write a snapshot.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// There is no tp_init, so an instance is fully set up in stream_new.
PyType_Slot stream_slots[] = {
    {Py_tp_doc, const_cast<char*>("_Stream(features, keep_history=True): live feature rows.")},
    {Py_tp_new, reinterpret_cast<void*>(stream_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(stream_dealloc)},
    {Py_tp_methods, stream_methods},
    {Py_tp_getset, stream_getset},
    {0, nullptr},
};

// The instance size is sizeof(PyStream), so tp_alloc reserves room for the pointers and the atomic
// flag.
PyType_Spec stream_spec = {
    "ostrel_feature_store._ostrel_feature_store._Stream",
    static_cast<int>(sizeof(PyStream)),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE,
    stream_slots,
};

}  // namespace

int add_stream_type(PyObject* module, ModuleState* state) {
    // The module state keeps its own reference to the type, and PyModule_AddObjectRef adds another
    // for the module attribute. -1 is returned on either failure.
    state->stream_type = PyType_FromModuleAndSpec(module, &stream_spec, nullptr);
    if (state->stream_type == nullptr) return -1;
    return PyModule_AddObjectRef(module, "_Stream", state->stream_type);
}

}  // namespace ostrel::binding
