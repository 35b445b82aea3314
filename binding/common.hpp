#pragma once
// What every type of the native module shares: the per-module state, the guard that keeps C++
// exceptions out of the interpreter, and the conversions of texts and errors.

// The build may already pass the same value on the command line (spelled in lower case).
#ifndef Py_LIMITED_API
#define Py_LIMITED_API 0x030B0000
#endif
#if Py_LIMITED_API != 0x030B0000
#error "the module targets the 3.11 stable ABI"
#endif
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <exception>
#include <new>
#include <string>
#include <string_view>

namespace ostrel::binding {

// Per-module state: each module object (one per interpreter) owns its type and fault class.
struct ModuleState {
    PyObject* feature_store_type;
    PyObject* store_fault;
    PyObject* features_type;
    PyObject* column_type;
    PyObject* stream_type;
};

inline ModuleState* state_of_module(PyObject* module) { return static_cast<ModuleState*>(PyModule_GetState(module)); }

// The state of the module that defined a FeatureStore type; instances reach it through their type.
inline ModuleState* state_of_type(PyTypeObject* type) {
    PyObject* module = PyType_GetModule(type);
    return module != nullptr ? state_of_module(module) : nullptr;
}

inline void raise_fault(ModuleState* state, const char* message) {
    PyErr_SetString(state != nullptr ? state->store_fault : PyExc_SystemError, message);
}

// Runs one entry point; no C++ exception may unwind into the interpreter.
template <class Body>
PyObject* guarded(ModuleState* state, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        // Memory exhaustion is the caller's to handle; the object stays as it was.
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        raise_fault(state, e.what());
    } catch (...) {
        raise_fault(state, "unknown internal fault");
    }
    return nullptr;
}

inline PyObject* new_str(std::string_view text) {
    return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
}

inline void raise_value_error(const std::string& text) {
    PyObject* message = new_str(text);
    if (message == nullptr) return;
    PyErr_SetObject(PyExc_ValueError, message);
    Py_DECREF(message);
}

}  // namespace ostrel::binding
