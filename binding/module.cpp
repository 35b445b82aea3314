// The native module `_ostrel_feature_store`: the FeatureStore class over the store,
// written against the CPython stable ABI only, so one abi3 build loads in 3.11 and later.

#include "binding/columnar.hpp"
#include "binding/common.hpp"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <span>
#include <utility>
#include <vector>

#include "indicators/core/catalogue.hpp"
#include "store/store.hpp"

namespace {

using namespace ostrel::binding;
using ostrel::store::Store;

// Named in the StoreFault message when a command comes from a foreign thread, and in the
// unraisable report when a store is dropped on one.
constexpr const char* NATIVE_TYPE_NAME = "_ostrel_feature_store::PyFeatureStore";

constexpr const char* MODULE_DOC = "The native module (`ostrel_feature_store._ostrel_feature_store`).";

// The first line and the "--" line give CPython the text signature for `__text_signature__`, so
// introspection shows `FeatureStore(spec_json)`.
constexpr const char* CLASS_DOC =
    "FeatureStore(spec_json)\n--\n\n"
    "A feature store driven by JSON commands.\n\n"
    "`unsendable`: the store holds a streaming universe of stateful indicator\n"
    "evaluators, so a handle is bound to the thread that created it.";

constexpr const char* COMMAND_DOC =
    "command($self, cmd_json)\n--\n\nApply a command JSON and return the resulting response JSON.";

constexpr const char* VERSION_DOC = "version()\n--\n\nThe library version.";

// Becomes the docstring of the StoreFault class created in module_exec with BaseException as its
// base.
constexpr const char* FAULT_DOC =
    "An internal fault of the feature store, or a store used from a thread other than the\n"
    "one that created it. Derived from BaseException so that `except Exception` lets it pass.";

// Thread identities come from a process-wide counter, so a thread started after the
// creator has died never inherits its identity (OS thread ids are reused).
std::uint64_t current_thread_id() noexcept {
    // Starts at 1 and only ever counts up, so each thread gets a distinct id for the life of the
    // process. Relaxed order is enough because only the uniqueness of the value matters.
    static std::atomic<std::uint64_t> next{1};
    // Initialised on a thread's first call and then fixed, so repeated calls on the same thread
    // return the same id.
    thread_local const std::uint64_t id = next.fetch_add(1, std::memory_order_relaxed);
    return id;
}

// All bits set; stored in `Instance::borrow` while a command runs, with 0 meaning free.
constexpr std::uintptr_t BORROWED = ~std::uintptr_t{0};

// Created by feature_store_new and deleted only by feature_store_finalize. `owner` is fixed at
// creation and compared on every command and at teardown.
struct Instance {
    Instance(Store s, std::uint64_t thread) : store(std::move(s)), owner(thread) {}
    Store store;
    std::atomic<std::uintptr_t> borrow{0};
    std::uint64_t owner;
};

// The Python object's layout. The type spec sizes its instances by this struct.
struct PyFeatureStore {
    PyObject_HEAD
    Instance* instance;  // null only after finalization
};

// Frees the borrow flag on every way out of a command, C++ exceptions included.
class BorrowGuard {
public:
    // Only built after the compare-exchange in feature_store_command succeeds, so the destructor
    // only clears a flag this command set.
    explicit BorrowGuard(std::atomic<std::uintptr_t>& flag) : flag_(flag) {}
    BorrowGuard(const BorrowGuard&) = delete;
    BorrowGuard& operator=(const BorrowGuard&) = delete;
    // Release pairs with the acquire of the compare-exchange, so the next command sees this
    // command's writes to the store.
    ~BorrowGuard() { flag_.store(0, std::memory_order_release); }

private:
    std::atomic<std::uintptr_t>& flag_;
};

// Binds the single parameter `name` from a call's arguments; returns a borrowed
// reference, or null with TypeError set.
PyObject* bind_single(const char* callable, const char* name, PyObject* args, PyObject* kwargs) {
    // Negative only when `args` is not a tuple; that error is left set.
    const Py_ssize_t positional = PyTuple_Size(args);
    if (positional < 0) return nullptr;
    if (positional > 1) {
        PyErr_Format(PyExc_TypeError, "%s takes 1 positional arguments but %zd were given", callable,
                     positional);
        return nullptr;
    }
    // A borrowed reference owned by `args`; the caller must not release it.
    PyObject* value = positional == 1 ? PyTuple_GetItem(args, 0) : nullptr;
    if (kwargs != nullptr) {
        Py_ssize_t pos = 0;
        PyObject* key = nullptr;
        PyObject* item = nullptr;
        // Every keyword must be exactly `name`. For example, `command("a", cmd_json="b")` has one
        // positional value, so it reaches the "multiple values" error.
        while (PyDict_Next(kwargs, &pos, &key, &item)) {
            if (!PyUnicode_Check(key) || PyUnicode_CompareWithASCIIString(key, name) != 0) {
                PyErr_Format(PyExc_TypeError, "%s got an unexpected keyword argument '%S'", callable, key);
                return nullptr;
            }
            if (value != nullptr) {
                PyErr_Format(PyExc_TypeError, "%s got multiple values for argument '%s'", callable, name);
                return nullptr;
            }
            value = item;
        }
    }
    // Neither a positional nor a keyword value: the TypeError mimics CPython's own wording.
    if (value == nullptr) {
        PyErr_Format(PyExc_TypeError, "%s missing 1 required positional argument: '%s'", callable, name);
    }
    return value;
}

// Builds the TypeError instance itself so a note can be attached. For an int argument it reads
// "'int' object is not an instance of 'str'" with the note "while processing 'spec_json'". If any
// step fails, the error raised by that step is left set instead.
void raise_not_str(PyObject* value, const char* name) {
    PyObject* type_name = PyType_GetName(Py_TYPE(value));
    if (type_name == nullptr) return;
    PyObject* message = PyUnicode_FromFormat("'%U' object is not an instance of 'str'", type_name);
    Py_DECREF(type_name);
    if (message == nullptr) return;
    PyObject* error = PyObject_CallFunctionObjArgs(PyExc_TypeError, message, nullptr);
    Py_DECREF(message);
    if (error == nullptr) return;
    PyObject* note = PyUnicode_FromFormat("while processing '%s'", name);
    PyObject* noted = note != nullptr ? PyObject_CallMethod(error, "add_note", "O", note) : nullptr;
    Py_XDECREF(note);
    if (noted == nullptr) {
        Py_DECREF(error);
        return;
    }
    Py_DECREF(noted);
    // Setting an instance as the value raises that exact object, note included.
    PyErr_SetObject(PyExc_TypeError, error);
    Py_DECREF(error);
}

// The UTF-8 text of a str argument; it stays valid while the argument lives.
std::optional<std::string_view> text_argument(PyObject* value, const char* name) {
    if (!PyUnicode_Check(value)) {
        raise_not_str(value, name);
        return std::nullopt;
    }
    Py_ssize_t size = 0;
    // CPython caches the UTF-8 form inside the str object, which is why the view lives as long as
    // the argument.
    const char* data = PyUnicode_AsUTF8AndSize(value, &size);
    if (data == nullptr) return std::nullopt;  // the interpreter's own encoding error
    return std::string_view(data, static_cast<std::size_t>(size));
}

// Implements `FeatureStore(spec_json)`. The store is built before the Python object is allocated,
// so a bad spec leaves no half-made object.
PyObject* feature_store_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return guarded(state_of_type(type), [&]() -> PyObject* {
        PyObject* argument = bind_single("FeatureStore.__new__()", "spec_json", args, kwargs);
        if (argument == nullptr) return nullptr;
        const auto text = text_argument(argument, "spec_json");
        if (!text) return nullptr;
        auto store = Store::from_spec_text(*text);
        if (!store) {
            // An invalid spec is reported as ValueError carrying the store's own error text, not
            // as StoreFault.
            raise_value_error(store.error().text());
            return nullptr;
        }
        // The unique_ptr frees the store if allocation below fails. Ownership passes to the object
        // only once it exists.
        auto instance = std::make_unique<Instance>(std::move(*store), current_thread_id());
        auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
        PyObject* self = alloc(type, 0);
        if (self == nullptr) return nullptr;
        reinterpret_cast<PyFeatureStore*>(self)->instance = instance.release();
        return self;
    });
}

// Checks in this order: argument binding, released instance, owning thread, then the borrow flag.
// Only after all of them does it read the text and run the command.
PyObject* feature_store_command(PyObject* self, PyObject* args, PyObject* kwargs) {
    ModuleState* state = state_of_type(Py_TYPE(self));
    return guarded(state, [&]() -> PyObject* {
        PyObject* argument = bind_single("FeatureStore.command()", "cmd_json", args, kwargs);
        if (argument == nullptr) return nullptr;
        Instance* instance = reinterpret_cast<PyFeatureStore*>(self)->instance;
        if (instance == nullptr) {
            raise_fault(state, "the store of this FeatureStore has been released");
            return nullptr;
        }
        const std::uint64_t here = current_thread_id();
        // A call from any thread other than the creator fails with StoreFault and names both ids.
        if (here != instance->owner) {
            PyErr_Format(state->store_fault,
                         "assertion `left == right` failed: %s is unsendable, but sent to another thread\n"
                         "  left: ThreadId(%llu)\n right: ThreadId(%llu)",
                         NATIVE_TYPE_NAME, static_cast<unsigned long long>(here),
                         static_cast<unsigned long long>(instance->owner));
            return nullptr;
        }
        std::uintptr_t expected = 0;
        // Fails when a command is already in progress on this instance. The owner check above
        // keeps other threads out, so this can only be a second command on the creating thread.
        if (!instance->borrow.compare_exchange_strong(expected, BORROWED, std::memory_order_acquire)) {
            PyErr_SetString(PyExc_RuntimeError, "Already borrowed");
            return nullptr;
        }
        // Created before the text is read, so a non-str argument still leaves the flag cleared.
        const BorrowGuard guard(instance->borrow);
        const auto text = text_argument(argument, "cmd_json");
        if (!text) return nullptr;
        auto response = instance->store.command(*text);
        if (!response) {
            // A rejected command becomes ValueError; the store's response text is the return value
            // only on success.
            raise_value_error(response.error().text());
            return nullptr;
        }
        return new_str(*response);
    });
}

// Static method: takes no self and returns the same string as the module's `__version__`.
PyObject* feature_store_version(PyObject*, PyObject*) { return new_str(ostrel::store::VERSION); }

// Runs from the interpreter's dealloc with the object still alive, so the unraisable
// hook may look at it. A store dropped on a foreign thread is reported, and still freed:
// it holds no thread-affine resource, and leaking it would only cost memory.
void feature_store_finalize(PyObject* self) {
    // The pointer is nulled before the delete, so a later command reports the store as released
    // instead of touching freed memory.
    auto* object = reinterpret_cast<PyFeatureStore*>(self);
    Instance* instance = object->instance;
    if (instance == nullptr) return;
    object->instance = nullptr;
    PyObject* saved_type = nullptr;
    PyObject* saved_value = nullptr;
    PyObject* saved_traceback = nullptr;
    // The pending exception, if any, is set aside so the foreign-thread report cannot replace it,
    // and is restored after the delete.
    PyErr_Fetch(&saved_type, &saved_value, &saved_traceback);
    if (instance->owner != current_thread_id()) {
        PyErr_Format(PyExc_RuntimeError, "%s is unsendable, but is being dropped on another thread",
                     NATIVE_TYPE_NAME);
        // Reports the message through the unraisable hook and clears it, so teardown carries on
        // and frees the store.
        PyErr_WriteUnraisable(self);
    }
    delete instance;
    PyErr_Restore(saved_type, saved_value, saved_traceback);
}

// `command` takes keywords, so its three-argument function is cast through a generic function
// pointer to fit the PyCFunction slot. The METH_KEYWORDS flag tells CPython to pass the kwargs
// dict.
PyMethodDef feature_store_methods[] = {
    {"command", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(feature_store_command)),
     METH_VARARGS | METH_KEYWORDS, COMMAND_DOC},
    {"version", feature_store_version, METH_NOARGS | METH_STATIC, VERSION_DOC},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot feature_store_slots[] = {
    {Py_tp_doc, const_cast<char*>(CLASS_DOC)},
    {Py_tp_new, reinterpret_cast<void*>(feature_store_new)},
    {Py_tp_finalize, reinterpret_cast<void*>(feature_store_finalize)},
    {Py_tp_methods, feature_store_methods},
    {0, nullptr},
};

// The "builtins." prefix sets `__module__` explicitly: a bare name gets a deprecation warning.
PyType_Spec feature_store_spec = {
    "builtins.FeatureStore",
    static_cast<int>(sizeof(PyFeatureStore)),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE,
    feature_store_slots,
};

// Indexes the table by the enum's value, so the value must lie in 0..6 and the order of the names
// must match the enum.
std::string_view feed_need_name(ostrel::FeedNeed need) {
    static constexpr std::string_view names[] = {"none",   "reference", "derivs",          "books",
                                                 "trades", "trades and books", "sections"};
    return names[static_cast<std::size_t>(need)];
}

// PyTuple_SetItem takes over each item's reference. On failure, dropping `out` also frees the
// items already stored.
PyObject* text_tuple(std::span<const std::string_view> items, std::string_view (*text)(std::string_view)) {
    PyObject* out = PyTuple_New(static_cast<Py_ssize_t>(items.size()));
    if (out == nullptr) return nullptr;
    for (std::size_t i = 0; i < items.size(); ++i) {
        PyObject* item = new_str(text(items[i]));
        if (item == nullptr) {
            Py_DECREF(out);
            return nullptr;
        }
        PyTuple_SetItem(out, static_cast<Py_ssize_t>(i), item);
    }
    return out;
}

// The catalogue as data for tools: (name, family, parameter kinds, input kind, feeds it needs,
// named outputs, alias target or None) per accepted name, rows first, then the aliases.
PyObject* module_catalogue(PyObject*, PyObject*) {
    // Rows come first, then one row per alias.
    const auto rows = ostrel::catalogue();
    const auto aliases = ostrel::catalogue_aliases();
    PyObject* out = PyList_New(0);
    if (out == nullptr) return nullptr;
    // The "N" codes hand each new object, `target` included, to the tuple without adding a
    // reference. Callers therefore pass a new reference for `target`.
    auto add = [&](const ostrel::CatalogueEntry& e, std::string_view name, PyObject* target) -> bool {
        std::vector<std::string_view> kinds;
        for (ostrel::ParamKind k : e.params) kinds.push_back(ostrel::param_kind_name(k));
        // Captures nothing, so it converts to the plain function pointer text_tuple expects.
        auto same = [](std::string_view v) { return v; };
        PyObject* row = Py_BuildValue("(NNNNNNN)", new_str(name), new_str(e.family), text_tuple(kinds, same),
                                      new_str(ostrel::input_kind_name(e.input)), new_str(feed_need_name(e.feeds)),
                                      text_tuple(e.outputs, same), target);
        if (row == nullptr) return false;
        const int added = PyList_Append(out, row);
        Py_DECREF(row);
        return added == 0;
    };
    for (const ostrel::CatalogueEntry& e : rows) {
        // A new reference to None, because the "N" code takes ownership of it.
        if (!add(e, e.name, Py_NewRef(Py_None))) {
            Py_DECREF(out);
            return nullptr;
        }
    }
    for (const ostrel::CatalogueAlias& a : aliases) {
        // An alias row repeats its target's family, kinds, input, feeds and outputs, but carries
        // the alias name and the target name as its last field.
        if (!add(*ostrel::find_entry(a.target), a.name, new_str(a.target))) {
            Py_DECREF(out);
            return nullptr;
        }
    }
    return out;
}

PyMethodDef module_methods[] = {
    {"_catalogue", module_catalogue, METH_NOARGS, "The indicator catalogue as a list of tuples."},
    {"_string_runs", ostrel::binding::string_runs, METH_VARARGS, "End rows of the runs of equal strings."},
    {nullptr, nullptr, 0, nullptr},
};

// The order matters: StoreFault is created first and `_StoreFault` is exported last. A negative
// return makes the import fail; whatever was already stored in the state is then released by
// module_clear.
int module_exec(PyObject* module) {
    ModuleState* state = state_of_module(module);
    // The fault type exists before any instance can need it.
    state->store_fault = PyErr_NewExceptionWithDoc("ostrel_feature_store.StoreFault", FAULT_DOC,
                                                   PyExc_BaseException, nullptr);
    if (state->store_fault == nullptr) return -1;

    PyObject* version = new_str(ostrel::store::VERSION);
    if (version == nullptr) return -1;
    // PyModule_AddObjectRef takes its own reference, so the local one is dropped whatever the
    // result.
    const int added = PyModule_AddObjectRef(module, "__version__", version);
    Py_DECREF(version);
    if (added < 0) return -1;

    // Tying the type to the module lets state_of_type reach this module's state from any instance
    // through PyType_GetModule.
    state->feature_store_type = PyType_FromModuleAndSpec(module, &feature_store_spec, nullptr);
    if (state->feature_store_type == nullptr) return -1;
    if (PyModule_AddObjectRef(module, "FeatureStore", state->feature_store_type) < 0) return -1;

    if (add_columnar_types(module, state) < 0 || add_stream_type(module, state) < 0) return -1;

    // Private here; the package re-exports it as ostrel_feature_store.StoreFault.
    return PyModule_AddObjectRef(module, "_StoreFault", state->store_fault);
}

// Reports all five state references to the garbage collector. The state may still be null before
// the module is fully set up.
int module_traverse(PyObject* module, visitproc visit, void* arg) {
    ModuleState* state = state_of_module(module);
    if (state == nullptr) return 0;
    Py_VISIT(state->feature_store_type);
    Py_VISIT(state->store_fault);
    Py_VISIT(state->features_type);
    Py_VISIT(state->column_type);
    Py_VISIT(state->stream_type);
    return 0;
}

// Drops the state's references; Py_CLEAR nulls each one, so a second call, or one after a failed
// exec, is harmless.
int module_clear(PyObject* module) {
    ModuleState* state = state_of_module(module);
    if (state == nullptr) return 0;
    Py_CLEAR(state->feature_store_type);
    Py_CLEAR(state->store_fault);
    Py_CLEAR(state->features_type);
    Py_CLEAR(state->column_type);
    Py_CLEAR(state->stream_type);
    return 0;
}

// The interpreter's last hook for the module, releasing whatever module_clear has not yet cleared.
void module_free(void* module) { module_clear(static_cast<PyObject*>(module)); }

// Multi-phase initialisation: module_exec runs on the module object after the interpreter creates
// it with its state.
PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(module_exec)},
    {0, nullptr},
};

// The module state is sized to ModuleState, giving each module object its own types and fault
// class.
PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "_ostrel_feature_store",
    MODULE_DOC,
    static_cast<Py_ssize_t>(sizeof(ModuleState)),
    module_methods,
    module_slots,
    module_traverse,
    module_clear,
    module_free,
};

}  // namespace

// Returns the definition rather than a module; the interpreter then creates the module and runs
// module_exec.
PyMODINIT_FUNC PyInit__ostrel_feature_store() { return PyModuleDef_Init(&module_def); }
