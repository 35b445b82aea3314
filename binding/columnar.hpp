#pragma once
// The columnar and streaming entry points share the checked spec (`Engine`), the reading of the
// caller's column buffers and the result columns.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "binding/common.hpp"
#include "store/engine/build.hpp"
#include "store/engine/plan.hpp"

namespace ostrel::binding {

// Creates the columnar types (`_Features`, `_Column`, `_Stream`) in the module's state and adds
// `_Features` and `_Stream`.
int add_columnar_types(PyObject* module, ModuleState* state);
int add_stream_type(PyObject* module, ModuleState* state);

// A spec read and checked once, with its plan (which points into it).
struct Engine {
    store::FeatureSpec spec;
    store::Plan plan;
};

struct PyFeatures {
    PyObject_HEAD
    Engine* engine;
};


// ---------------------------------------------------------------------------------------------
// Reading the caller's column buffers in place.

// Holds every buffer a build reads until it ends (the data stay valid while they are held).
class Buffers {
public:
    Buffers() = default;
    Buffers(const Buffers&) = delete;
    Buffers& operator=(const Buffers&) = delete;
    ~Buffers() {
        for (Py_buffer& b : held_) PyBuffer_Release(&b);
    }

    // A contiguous one-dimensional buffer of `n` items (any n when n is npos) of the given item
    // size; null with ValueError set (naming the column) otherwise.
    template <class T>
    const T* get(PyObject* obj, const char* column, std::string_view symbol, std::size_t n = npos) {
        Py_buffer view;
        if (PyObject_GetBuffer(obj, &view, PyBUF_C_CONTIGUOUS | PyBUF_FORMAT) < 0) {
            PyErr_Clear();
            fail(column, symbol, "must be a contiguous array");
            return nullptr;
        }
        held_.push_back(view);
        if (view.ndim > 1 || view.itemsize != static_cast<Py_ssize_t>(sizeof(T)) || !format_fits<T>(view.format)) {
            fail(column, symbol, std::string("must be a one-dimensional ") + type_name<T>() + " array");
            return nullptr;
        }
        const auto count = static_cast<std::size_t>(view.len / view.itemsize);
        if (n != npos && count != n) {
            fail(column, symbol,
                 "has " + std::to_string(count) + " values where " + std::to_string(n) + " are expected");
            return nullptr;
        }
        last_size_ = count;
        static const T empty{};
        return count == 0 ? &empty : static_cast<const T*>(view.buf);
    }

    std::size_t last_size() const { return last_size_; }
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    template <class T>
    static bool format_fits(const char* format) {
        std::string_view f = format ? format : "B";
        if (!f.empty() && (f[0] == '<' || f[0] == '=' || f[0] == '@')) f.remove_prefix(1);
        if constexpr (std::is_same_v<T, double>) return f == "d";
        else if constexpr (std::is_same_v<T, std::int64_t>) return f == "q" || f == "l";
        else return f == "B" || f == "?" || f == "b";
    }
    template <class T>
    static const char* type_name() {
        if constexpr (std::is_same_v<T, double>) return "float64";
        else if constexpr (std::is_same_v<T, std::int64_t>) return "int64";
        else return "uint8";
    }
    static void fail(const char* column, std::string_view symbol, const std::string& what) {
        std::string text = std::string("column '") + column + "'";
        if (!symbol.empty()) text += " of symbol '" + std::string(symbol) + "'";
        raise_value_error(text + " " + what);
    }

    std::vector<Py_buffer> held_;
    std::size_t last_size_ = 0;
};

// One symbol's input: the candle columns read in place, the feeds as records.
struct SymbolInput {
    std::string symbol;
    SeriesView view;
    std::vector<DerivativesTick> derivs;
    std::vector<OrderBook> books;
    std::vector<std::vector<TradePrint>> trades;
    std::vector<CrossSection> sections;
};


// Reads one symbol's tuple (symbol, ts, open, high, low, close, volume, reference, derivs, books,
// trades, sections); false with ValueError set.
bool read_symbol(Buffers& b, PyObject* item, SymbolInput& in);

// A result column the Python side wraps with numpy without copying.
PyObject* new_column(ModuleState* state, store::FrameValues values);
PyObject* new_column(ModuleState* state, std::vector<std::int64_t> values);

PyObject* string_tuple(const std::vector<std::string>& items, std::size_t first = 0);

// _string_runs(offsets, data): the end row of every run of equal strings in a string column
// given as Arrow lays it out (int64 offsets, n + 1 of them, into UTF-8 bytes), for grouping a
// long frame by symbol without hashing.
PyObject* string_runs(PyObject* module, PyObject* args);

}  // namespace ostrel::binding
