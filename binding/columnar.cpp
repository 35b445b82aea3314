// The columnar entry points: `_Features`, a checked spec that builds frames from column buffers
// without JSON text, and `_Column`, the buffer a result column is handed to numpy in.
#include "binding/columnar.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/engine/build.hpp"
#include "store/engine/feeds.hpp"
#include "store/engine/plan.hpp"

namespace ostrel::binding {

namespace {

using store::FeatureFrame;
using store::FeatureSpec;
using store::Plan;

// ---------------------------------------------------------------------------------------------
// _Column: owns a result array and exports it through the buffer protocol (as bytes; the Python
// side gives it its dtype), so numpy wraps it without a copy.

struct Owned {
    // A type-erased holder, so one Python type can own vectors of different element types.
    // column_dealloc deletes it through the virtual destructor.
    virtual ~Owned() = default;
    virtual void* data() = 0;
    virtual std::size_t bytes() const = 0;
};

// Keeps the vector alive as long as the column object. bytes is the element count times the
// element size: 1,000 doubles give 8,000 bytes.
template <class V>
struct OwnedVector final : Owned {
    explicit OwnedVector(V v) : values(std::move(v)) {}
    void* data() override { return values.data(); }
    std::size_t bytes() const override { return values.size() * sizeof(typename V::value_type); }
    V values;
};

// The object layout of a _Column. owned is set right after allocation in make_column and deleted
// in column_dealloc.
struct PyColumn {
    PyObject_HEAD
    Owned* owned;
};

// Exports the whole owned array as one flat run of bytes. The readonly argument is 0, so writable
// requests are accepted. PyBuffer_FillInfo stores a new reference to self in the view, so the
// column outlives any buffer taken from it.
int column_getbuffer(PyObject* self, Py_buffer* view, int flags) {
    Owned* owned = reinterpret_cast<PyColumn*>(self)->owned;
    return PyBuffer_FillInfo(view, self, owned->data(), static_cast<Py_ssize_t>(owned->bytes()), 0, flags);
}

// The type is read before self is freed, because self's memory is gone afterwards. Memory goes
// back through the type's own tp_free slot, and the final DECREF drops the reference each instance
// of a heap type holds on its type.
void column_dealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    delete reinterpret_cast<PyColumn*>(self)->owned;
    auto free_fn = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
    free_fn(self);
    Py_DECREF(type);
}

// There is no tp_new slot; together with the flag below, _Column objects come only from
// make_column.
PyType_Slot column_slots[] = {
    {Py_tp_doc, const_cast<char*>("A result column of a columnar build, read through the buffer protocol.")},
    {Py_bf_getbuffer, reinterpret_cast<void*>(column_getbuffer)},
    {Py_tp_dealloc, reinterpret_cast<void*>(column_dealloc)},
    {0, nullptr},
};

// The basic size is sizeof(PyColumn) with no per-item size. The type is immutable and cannot be
// instantiated from Python.
PyType_Spec column_spec = {
    "ostrel_feature_store._ostrel_feature_store._Column",
    static_cast<int>(sizeof(PyColumn)),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE | Py_TPFLAGS_DISALLOW_INSTANTIATION,
    column_slots,
};

// The unique_ptr frees the vector if allocation fails. Ownership passes to the object only after
// it exists.
template <class V>
PyObject* make_column(ModuleState* state, V values) {
    auto owned = std::make_unique<OwnedVector<V>>(std::move(values));
    auto* type = reinterpret_cast<PyTypeObject*>(state->column_type);
    auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
    PyObject* self = alloc(type, 0);
    if (self == nullptr) return nullptr;
    reinterpret_cast<PyColumn*>(self)->owned = owned.release();
    return self;
}

// Offsets of a CSR list column: n + 1 non-decreasing values from 0 to the item count.
const std::int64_t* read_offsets(Buffers& buffers, PyObject* obj, const char* column, std::string_view symbol,
                                 std::size_t n, std::size_t& items) {
    // Asks for n + 1 int64 offsets. Callers then request each per-item column with exactly `items`
    // elements. Example: n = 3 and offsets 0,2,2,5 give items 5, rows 0 and 2 get items 0–1 and
    // 2–4, and row 1 gets none.
    const auto* off = buffers.get<std::int64_t>(obj, column, symbol, n + 1);
    if (!off) return nullptr;
    if (off[0] != 0) {
        raise_value_error(std::string("column '") + column + "' must start at 0");
        return nullptr;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (off[i + 1] < off[i]) {
            raise_value_error(std::string("column '") + column + "' must not decrease");
            return nullptr;
        }
    }
    items = static_cast<std::size_t>(off[n]);
    return off;
}

// Raises ValueError unless obj is a tuple of exactly `size` entries.
bool tuple_of(PyObject* obj, Py_ssize_t size, const char* what) {
    if (!PyTuple_Check(obj) || PyTuple_Size(obj) != size) {
        raise_value_error(std::string(what) + " must be a tuple of " + std::to_string(size) + " arrays");
        return false;
    }
    return true;
}

// Reads eleven double columns, then the int64 timestamp at index 11, each with n rows, and turns
// them into one DerivativesTick per row. n is the candle count, so read_symbol must set
// in.view.size before calling this.
bool read_derivs(Buffers& b, PyObject* obj, SymbolInput& in) {
    static constexpr const char* names[] = {"funding_rate",      "mark_price",       "index_price",
                                            "futures_price",     "open_interest",    "long_size",
                                            "short_size",        "taker_buy_volume", "taker_sell_volume",
                                            "long_liquidation",  "short_liquidation"};
    if (!tuple_of(obj, 12, "derivs")) return false;
    const std::size_t n = in.view.size;
    const double* cols[11];
    for (int k = 0; k < 11; ++k)
        if (!(cols[k] = b.get<double>(PyTuple_GetItem(obj, k), names[k], in.symbol, n))) return false;
    const auto* stamp = b.get<std::int64_t>(PyTuple_GetItem(obj, 11), "deriv timestamp", in.symbol, n);
    if (!stamp) return false;
    in.derivs.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        DerivativesTick& t = in.derivs[i];
        t.timestamp = stamp[i];
        double* fields[] = {&t.funding_rate,     &t.mark_price,       &t.index_price,     &t.futures_price,
                            &t.open_interest,    &t.long_size,        &t.short_size,      &t.taker_buy_volume,
                            &t.taker_sell_volume, &t.long_liquidation, &t.short_liquidation};
        // fields lists the members in the same order as names, so column k lands in its named
        // member.
        for (int k = 0; k < 11; ++k) *fields[k] = cols[k][i];
    }
    // The view points into in.derivs, so in.derivs must not be resized afterwards.
    in.view.derivs = in.derivs.data();
    return true;
}

// Reads the offsets, price and size entries at first, first + 1 and first + 2. The member pointer
// picks bids or asks. Each get runs only if the one before succeeded, so no later column is read
// once an error is raised. Example: offsets 0,2,3 give row 0 levels 0 and 1, and row 1 level 2.
bool read_levels(Buffers& b, PyObject* obj, int first, const char* side, SymbolInput& in,
                 std::vector<Level> OrderBook::*member) {
    const std::size_t n = in.view.size;
    std::size_t items = 0;
    const std::string off_name = std::string(side) + " offsets";
    const auto* off = read_offsets(b, PyTuple_GetItem(obj, first), off_name.c_str(), in.symbol, n, items);
    if (!off) return false;
    const std::string price_name = std::string(side) + " price", size_name = std::string(side) + " size";
    const auto* price = b.get<double>(PyTuple_GetItem(obj, first + 1), price_name.c_str(), in.symbol, items);
    const auto* size = price ? b.get<double>(PyTuple_GetItem(obj, first + 2), size_name.c_str(), in.symbol, items)
                             : nullptr;
    if (!size) return false;
    for (std::size_t i = 0; i < n; ++i) {
        auto& levels = in.books[i].*member;
        levels.reserve(static_cast<std::size_t>(off[i + 1] - off[i]));
        for (auto j = off[i]; j < off[i + 1]; ++j) levels.push_back({price[j], size[j]});
    }
    return true;
}

// Bids use tuple entries 0–2 and asks use 3–5. books is resized before either side is read,
// because read_levels indexes in.books by row.
bool read_books(Buffers& b, PyObject* obj, SymbolInput& in) {
    if (!tuple_of(obj, 6, "books")) return false;
    in.books.resize(in.view.size);
    if (!read_levels(b, obj, 0, "bid", in, &OrderBook::bids) || !read_levels(b, obj, 3, "ask", in, &OrderBook::asks))
        return false;
    in.view.books = in.books.data();
    return true;
}

// Reads the offsets, price, size, side and timestamp entries in that order. Side is one byte per
// trade, and any nonzero byte means Buy.
bool read_trades(Buffers& b, PyObject* obj, SymbolInput& in) {
    if (!tuple_of(obj, 5, "trades")) return false;
    const std::size_t n = in.view.size;
    std::size_t items = 0;
    const auto* off = read_offsets(b, PyTuple_GetItem(obj, 0), "trade offsets", in.symbol, n, items);
    if (!off) return false;
    const auto* price = b.get<double>(PyTuple_GetItem(obj, 1), "trade price", in.symbol, items);
    const auto* size = price ? b.get<double>(PyTuple_GetItem(obj, 2), "trade size", in.symbol, items) : nullptr;
    const auto* buy = size ? b.get<std::uint8_t>(PyTuple_GetItem(obj, 3), "trade side", in.symbol, items) : nullptr;
    const auto* stamp = buy ? b.get<std::int64_t>(PyTuple_GetItem(obj, 4), "trade timestamp", in.symbol, items)
                            : nullptr;
    if (!stamp) return false;
    in.trades.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        in.trades[i].reserve(static_cast<std::size_t>(off[i + 1] - off[i]));
        for (auto j = off[i]; j < off[i + 1]; ++j)
            in.trades[i].push_back({price[j], size[j], buy[j] ? Side::Buy : Side::Sell, stamp[j]});
    }
    in.view.trades = in.trades.data();
    return true;
}

// Entry 1 holds one timestamp per row, so it is read with n elements. change, volume and the two
// flag columns hold one value per member, so they use items. A nonzero flag byte becomes true.
bool read_sections(Buffers& b, PyObject* obj, SymbolInput& in) {
    if (!tuple_of(obj, 6, "sections")) return false;
    const std::size_t n = in.view.size;
    std::size_t items = 0;
    const auto* off = read_offsets(b, PyTuple_GetItem(obj, 0), "section offsets", in.symbol, n, items);
    if (!off) return false;
    const auto* stamp = b.get<std::int64_t>(PyTuple_GetItem(obj, 1), "section timestamp", in.symbol, n);
    const auto* change = stamp ? b.get<double>(PyTuple_GetItem(obj, 2), "change", in.symbol, items) : nullptr;
    const auto* volume = change ? b.get<double>(PyTuple_GetItem(obj, 3), "volume", in.symbol, items) : nullptr;
    const auto* high = volume ? b.get<std::uint8_t>(PyTuple_GetItem(obj, 4), "new_high", in.symbol, items) : nullptr;
    const auto* low = high ? b.get<std::uint8_t>(PyTuple_GetItem(obj, 5), "new_low", in.symbol, items) : nullptr;
    if (!low) return false;
    in.sections.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        in.sections[i].timestamp = stamp[i];
        auto& members = in.sections[i].members;
        members.reserve(static_cast<std::size_t>(off[i + 1] - off[i]));
        for (auto j = off[i]; j < off[i + 1]; ++j) {
            CrossSectionMember m;
            m.change = change[j];
            m.volume = volume[j];
            m.new_high = high[j] != 0;
            m.new_low = low[j] != 0;
            members.push_back(m);
        }
    }
    in.view.sections = in.sections.data();
    return true;
}

}  // namespace

// (symbol, ts, open, high, low, close, volume, reference, derivs, books, trades, sections)
bool read_symbol(Buffers& b, PyObject* item, SymbolInput& in) {
    // Checks the whole tuple shape before reading any column.
    if (!PyTuple_Check(item) || PyTuple_Size(item) != 12) {
        raise_value_error("each symbol's input must be a tuple of 12 entries");
        return false;
    }
    PyObject* name = PyTuple_GetItem(item, 0);
    if (!PyUnicode_Check(name)) {
        raise_value_error("a symbol must be a str");
        return false;
    }
    Py_ssize_t len = 0;
    // Takes the UTF-8 bytes with their length, so a name with an embedded NUL keeps its full text.
    // On failure the Python call has already set an exception.
    const char* utf8 = PyUnicode_AsUTF8AndSize(name, &len);
    if (!utf8) return false;
    in.symbol.assign(utf8, static_cast<std::size_t>(len));

    SeriesView& v = in.view;
    v.ts = b.get<std::int64_t>(PyTuple_GetItem(item, 1), "ts", in.symbol);
    if (!v.ts) return false;
    // The ts column fixes the series length. Every other column, and every feed reader below, is
    // checked against this size, so it must be set first.
    v.size = b.last_size();
    const double** prices[] = {&v.open, &v.high, &v.low, &v.close, &v.volume};
    static constexpr const char* names[] = {"open", "high", "low", "close", "volume"};
    for (int k = 0; k < 5; ++k)
        if (!(*prices[k] = b.get<double>(PyTuple_GetItem(item, 2 + k), names[k], in.symbol, v.size))) return false;
    PyObject* reference = PyTuple_GetItem(item, 7);
    // The reference column is optional: None leaves v.reference untouched.
    if (reference != Py_None && !(v.reference = b.get<double>(reference, "reference", in.symbol, v.size)))
        return false;
    PyObject* feeds[] = {PyTuple_GetItem(item, 8), PyTuple_GetItem(item, 9), PyTuple_GetItem(item, 10),
                         PyTuple_GetItem(item, 11)};
    if (feeds[0] != Py_None && !read_derivs(b, feeds[0], in)) return false;
    if (feeds[1] != Py_None && !read_books(b, feeds[1], in)) return false;
    if (feeds[2] != Py_None && !read_trades(b, feeds[2], in)) return false;
    if (feeds[3] != Py_None && !read_sections(b, feeds[3], in)) return false;
    return true;
}

// Finds runs of equal consecutive strings in an offsets and bytes pair and returns a column of the
// exclusive end index of each run. Example: strings "a","a","b" (offsets 0,1,2,3) give ends 2 and
// 3.
PyObject* string_runs(PyObject* module, PyObject* args) {
    ModuleState* state = state_of_module(module);
    PyObject *offsets_obj, *data_obj;
    if (!PyArg_ParseTuple(args, "OO", &offsets_obj, &data_obj)) return nullptr;
    return guarded(state, [&]() -> PyObject* {
        Buffers b;
        const auto* off = b.get<std::int64_t>(offsets_obj, "offsets", "");
        if (!off) return nullptr;
        // There is one string fewer than there are offsets. An empty offsets array counts as zero
        // strings.
        const std::size_t n = b.last_size() ? b.last_size() - 1 : 0;
        const auto* data = b.get<std::uint8_t>(data_obj, "data", "");
        if (!data) return nullptr;
        const auto bytes = static_cast<std::int64_t>(b.last_size());
        // Here only the first and last offsets are checked against the data length.
        if (off[0] < 0 || off[n] > bytes) {
            raise_value_error("column 'offsets' points outside the data");
            return nullptr;
        }
        std::vector<std::int64_t> ends;
        for (std::size_t i = 0; i < n; ++i) {
            if (off[i + 1] < off[i]) {
                raise_value_error("column 'offsets' must not decrease");
                return nullptr;
            }
            const std::int64_t size = off[i + 1] - off[i];
            // String i starts a new run when its length or bytes differ from string i - 1, and i
            // then closes the previous run.
            if (i > 0 && (size != off[i] - off[i - 1] ||
                          std::memcmp(data + off[i], data + off[i - 1], static_cast<std::size_t>(size)) != 0))
                ends.push_back(static_cast<std::int64_t>(i));
        }
        // The last run always ends at n, unless there are no strings.
        if (n) ends.push_back(static_cast<std::int64_t>(n));
        return new_column(state, std::move(ends));
    });
}

PyObject* new_column(ModuleState* state, store::FrameValues values) { return make_column(state, std::move(values)); }
PyObject* new_column(ModuleState* state, std::vector<std::int64_t> values) {
    return make_column(state, std::move(values));
}

// Skips the first `first` items. PyTuple_SetItem takes over each new string, so dropping the
// partial tuple on failure also releases the strings already stored in it.
PyObject* string_tuple(const std::vector<std::string>& items, std::size_t first) {
    PyObject* out = PyTuple_New(static_cast<Py_ssize_t>(items.size() - first));
    if (!out) return nullptr;
    for (std::size_t i = first; i < items.size(); ++i) {
        PyObject* s = new_str(items[i]);
        if (!s) {
            Py_DECREF(out);
            return nullptr;
        }
        PyTuple_SetItem(out, static_cast<Py_ssize_t>(i - first), s);
    }
    return out;
}

namespace {

// ---------------------------------------------------------------------------------------------
// _Features

PyObject* features_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    // The spec text is read, moved into the engine, and the plan is made from the engine's copy.
    // The engine stays in a unique_ptr until the object exists, so every failure path frees it.
    ModuleState* state = state_of_type(type);
    return guarded(state, [&]() -> PyObject* {
        const char* keywords[] = {"spec_json", nullptr};
        const char* text = nullptr;
        Py_ssize_t size = 0;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s#:_Features", const_cast<char**>(keywords), &text, &size))
            return nullptr;
        auto spec = store::read_spec_text(std::string_view(text, static_cast<std::size_t>(size)));
        if (!spec) {
            raise_value_error(spec.error().text());
            return nullptr;
        }
        auto engine = std::make_unique<Engine>();
        engine->spec = std::move(*spec);
        auto plan = store::make_plan(engine->spec);
        if (!plan) {
            raise_value_error(plan.error().text());
            return nullptr;
        }
        engine->plan = std::move(*plan);
        auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
        PyObject* self = alloc(type, 0);
        if (self == nullptr) return nullptr;
        reinterpret_cast<PyFeatures*>(self)->engine = engine.release();
        return self;
    });
}

// Mirrors column_dealloc: frees the engine, releases the memory through tp_free, then drops the
// instance's reference on its heap type.
void features_dealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    delete reinterpret_cast<PyFeatures*>(self)->engine;
    auto free_fn = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
    free_fn(self);
    Py_DECREF(type);
}

PyObject* features_columns(PyObject* self, void*) {
    return string_tuple(reinterpret_cast<PyFeatures*>(self)->engine->plan.columns);
}

PyObject* features_feature_count(PyObject* self, void*) {
    return PyLong_FromSize_t(reinterpret_cast<PyFeatures*>(self)->engine->plan.sources.size());
}

// Returns the first entry of the spec's universe.
PyObject* features_first_symbol(PyObject* self, void*) {
    return new_str(reinterpret_cast<PyFeatures*>(self)->engine->spec.universe.front());
}

// build(batches, threads, labels_only) -> (columns, per-symbol rows, data)
PyObject* features_build(PyObject* self, PyObject* args, PyObject* kwargs) {
    // threads defaults to 1, and labels_only is taken as a truth value through the "p" format.
    ModuleState* state = state_of_type(Py_TYPE(self));
    return guarded(state, [&]() -> PyObject* {
        const char* keywords[] = {"batches", "threads", "labels_only", nullptr};
        PyObject* batches = nullptr;
        unsigned int threads = 1;
        int labels_only = 0;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|Ip:build", const_cast<char**>(keywords), &batches,
                                         &threads, &labels_only))
            return nullptr;
        if (!PyList_Check(batches)) {
            raise_value_error("batches must be a list of per-symbol tuples");
            return nullptr;
        }
        const Engine& engine = *reinterpret_cast<PyFeatures*>(self)->engine;
        const auto count = static_cast<std::size_t>(PyList_Size(batches));
        Buffers buffers;
        std::vector<SymbolInput> inputs(count);
        for (std::size_t s = 0; s < count; ++s) {
            if (!read_symbol(buffers, PyList_GetItem(batches, static_cast<Py_ssize_t>(s)), inputs[s])) return nullptr;
            // Requiring each name to sort strictly after the one before rejects disorder and
            // duplicates in a single comparison. The message tells which of the two it was.
            if (s > 0 && !(inputs[s - 1].symbol < inputs[s].symbol)) {
                raise_value_error(inputs[s - 1].symbol == inputs[s].symbol
                                      ? "symbol '" + inputs[s].symbol + "' appears twice"
                                      : std::string("symbols must come in byte order of their names"));
                return nullptr;
            }
        }
        // Every symbol is checked before any is evaluated, as in a build.
        std::vector<store::NamedSeries> series;
        series.reserve(count);
        for (const SymbolInput& in : inputs) {
            if (auto e = store::check_feeds(in.symbol, in.view, engine.plan)) {
                raise_value_error(e->text());
                return nullptr;
            }
            // Each view points into inputs and into the arrays fetched through buffers. Both stay
            // in scope until evaluation ends.
            series.push_back({in.symbol, in.view});
        }

        std::optional<FeatureFrame> frame;
        std::exception_ptr failure;
        // The GIL is released so other Python threads run during evaluation. No Python call may
        // happen inside, so any exception is captured and rethrown once the GIL is held again.
        // threads is raised to at least 1.
        Py_BEGIN_ALLOW_THREADS
        try {
            frame = store::evaluate_frame(engine.spec, engine.plan, series, std::max(1u, threads), labels_only != 0,
                                          false);
        } catch (...) {
            failure = std::current_exception();
        }
        Py_END_ALLOW_THREADS
        if (failure) std::rethrow_exception(failure);

        // Per symbol (rows, first step, steps or None): the rows are the steps start, start + 1, ...
        // unless the warm-up rows were skipped.
        PyObject* rows = PyTuple_New(static_cast<Py_ssize_t>(count));
        if (!rows) return nullptr;
        for (std::size_t s = 0; s < count; ++s) {
            store::FrameSymbol& fs = frame->symbols[s];
            // "N" below takes over a reference without adding one, so None needs its own
            // increment, just as the steps column owns its new reference.
            PyObject* steps = Py_None;
            if (!fs.steps.empty()) {
                // The frame's step indices are copied into an int64 vector so they reach Python
                // through the same column type as the data.
                steps = make_column(state, std::vector<std::int64_t>(fs.steps.begin(), fs.steps.end()));
                if (!steps) {
                    Py_DECREF(rows);
                    return nullptr;
                }
            } else {
                Py_INCREF(steps);
            }
            PyObject* item = Py_BuildValue("(nnN)", static_cast<Py_ssize_t>(fs.rows), static_cast<Py_ssize_t>(fs.start),
                                           steps);
            if (!item) {
                Py_DECREF(rows);
                return nullptr;
            }
            // PyTuple_SetItem takes over item, so rows owns every entry added so far. One DECREF
            // of rows on a later failure releases them all.
            PyTuple_SetItem(rows, static_cast<Py_ssize_t>(s), item);
        }
        PyObject* columns = string_tuple(frame->columns);
        // The data column is made only if the column names succeeded. The frame's values are moved
        // into it, so numpy wraps them in place.
        PyObject* data = columns ? make_column(state, std::move(frame->data)) : nullptr;
        if (!data) {
            Py_XDECREF(columns);
            Py_DECREF(rows);
            return nullptr;
        }
        // "N" passes all three references into the result tuple without adding new ones.
        return Py_BuildValue("(NNN)", columns, rows, data);
    });
}

// There are no setters, so all three attributes are read-only.
PyGetSetDef features_getset[] = {
    {"columns", features_columns, nullptr, "The frame's column names: features, then labels.", nullptr},
    {"feature_count", features_feature_count, nullptr, "The number of feature columns.", nullptr},
    {"first_symbol", features_first_symbol, nullptr, "The spec's first universe member.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// build takes keywords, so its three-argument function is cast through a plain function pointer
// type to PyCFunction. METH_KEYWORDS makes Python call it with the keywords argument.
PyMethodDef features_methods[] = {
    {"build", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(features_build)),
     METH_VARARGS | METH_KEYWORDS, "Builds a frame from per-symbol column buffers."},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot features_slots[] = {
    {Py_tp_doc, const_cast<char*>("_Features(spec_json): a checked feature spec that builds from columns.")},
    {Py_tp_new, reinterpret_cast<void*>(features_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(features_dealloc)},
    {Py_tp_methods, features_methods},
    {Py_tp_getset, features_getset},
    {0, nullptr},
};

// Immutable like _Column, but instantiable, because features_new fills its tp_new slot.
PyType_Spec features_spec = {
    "ostrel_feature_store._ostrel_feature_store._Features",
    static_cast<int>(sizeof(PyFeatures)),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE,
    features_slots,
};

}  // namespace

// Creates both heap types bound to the module and keeps them in the module state, which
// make_column reads the column type from. Only _Features is added to the module; _Column objects
// reach Python only as results. A failure returns -1 with the exception set.
int add_columnar_types(PyObject* module, ModuleState* state) {
    state->column_type = PyType_FromModuleAndSpec(module, &column_spec, nullptr);
    if (state->column_type == nullptr) return -1;
    state->features_type = PyType_FromModuleAndSpec(module, &features_spec, nullptr);
    if (state->features_type == nullptr) return -1;
    return PyModule_AddObjectRef(module, "_Features", state->features_type);
}

}  // namespace ostrel::binding
