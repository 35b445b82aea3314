#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "indicators/core/batch.hpp"
#include "indicators/core/core_error.hpp"
#include "indicators/core/records.hpp"

namespace ostrel {

inline constexpr std::uint64_t MAX_PERIOD = 16777216;

enum class InputKind : std::uint8_t {
    Close,
    Candle,
    Pair,
    Derivatives,
    Trades,
    OrderBook,
    CrossSection,
    Microstructure,
};

// Everything one step offers; lives for one update call.
struct StepView {
    std::optional<double> reference;
    const DerivativesTick* derivs = nullptr;
    Candle candle;
    std::span<const TradePrint> trades;
    const OrderBook* book = nullptr;
    const CrossSection* section = nullptr;
};

// One symbol's aligned feeds, read in place: the candles as columns (so a caller's column
// buffers need no copy), and every non-null feed array with one entry per candle.
struct SeriesView {
    std::size_t size = 0;
    const std::int64_t* ts = nullptr;
    const double* open = nullptr;
    const double* high = nullptr;
    const double* low = nullptr;
    const double* close = nullptr;
    const double* volume = nullptr;
    const double* reference = nullptr;  // the reference closes
    const DerivativesTick* derivs = nullptr;
    const OrderBook* books = nullptr;
    const std::vector<TradePrint>* trades = nullptr;
    const CrossSection* sections = nullptr;

    Candle candle(std::size_t i) const { return Candle{ts[i], open[i], high[i], low[i], close[i], volume[i]}; }

    StepView step(std::size_t i) const {
        StepView s;
        if (reference) s.reference = reference[i];
        if (derivs) s.derivs = &derivs[i];
        s.candle = candle(i);
        if (trades) s.trades = trades[i];
        if (books) s.book = &books[i];
        if (sections) s.section = &sections[i];
        return s;
    }
};

// Candles held as records, laid out as the columns a SeriesView reads.
struct CandleColumns {
    std::vector<std::int64_t> ts;
    std::vector<double> open, high, low, close, volume;

    CandleColumns() = default;
    explicit CandleColumns(std::span<const Candle> candles) {
        const std::size_t n = candles.size();
        ts.resize(n);
        open.resize(n);
        high.resize(n);
        low.resize(n);
        close.resize(n);
        volume.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Candle& c = candles[i];
            ts[i] = c.ts;
            open[i] = c.open;
            high[i] = c.high;
            low[i] = c.low;
            close[i] = c.close;
            volume[i] = c.volume;
        }
    }

    // A view of the candles alone; the caller adds the feeds.
    SeriesView view() const {
        SeriesView v;
        v.size = ts.size();
        v.ts = ts.data();
        v.open = open.data();
        v.high = high.data();
        v.low = low.data();
        v.close = close.data();
        v.volume = volume.data();
        return v;
    }
};

using NamedOutputs = std::vector<std::pair<std::string, double>>;

class Indicator {
public:
    virtual ~Indicator() = default;
    virtual std::optional<double> update(const StepView& step) = 0;
    // Named outputs of the latest update that returned a value; empty for single-output members.
    virtual NamedOutputs extra_outputs() const = 0;
    // The same values without names or allocation, in output order.
    virtual std::span<const double> last_outputs() const = 0;
    virtual std::size_t warmup_period() const = 0;

    virtual InputKind input_kind() const = 0;
    virtual std::size_t output_count() const = 0;
    // Runs every step of a series: columns[0] receives the primary value, columns[1 + j]
    // the j-th named output (a null column is skipped); NaN where a step has no value.
    virtual void run(const SeriesView& series, std::span<double* const> columns) = 0;

    // The catalogue's named outputs; set once by the registry.
    void set_output_names(std::span<const std::string_view> names) { output_names_ = names; }
    std::span<const std::string_view> output_names() const { return output_names_; }

protected:
    std::span<const std::string_view> output_names_;
};

using FactoryResult = std::expected<std::unique_ptr<Indicator>, CoreError>;

namespace detail {

template <class Out>
struct OutputShape {
    static constexpr std::size_t width = 0;  // single value
};
template <std::size_t K>
struct OutputShape<std::optional<std::array<double, K>>> {
    static constexpr std::size_t width = K;
};

template <InputKind Kind, class T>
struct TypedOutput;
template <class T>
struct TypedOutput<InputKind::Close, T> {
    using type = decltype(std::declval<T&>().update(double{}));
};
template <class T>
struct TypedOutput<InputKind::Candle, T> {
    using type = decltype(std::declval<T&>().update(std::declval<const Candle&>()));
};
template <class T>
struct TypedOutput<InputKind::Pair, T> {
    using type = decltype(std::declval<T&>().update(double{}, double{}));
};
template <class T>
struct TypedOutput<InputKind::Derivatives, T> {
    using type = decltype(std::declval<T&>().update(std::declval<const DerivativesTick&>()));
};
template <class T>
struct TypedOutput<InputKind::Trades, T> {
    using type = decltype(std::declval<T&>().update(std::declval<const TradePrint&>()));
};
template <class T>
struct TypedOutput<InputKind::OrderBook, T> {
    using type = decltype(std::declval<T&>().update(std::declval<const OrderBook&>()));
};
template <class T>
struct TypedOutput<InputKind::CrossSection, T> {
    using type = decltype(std::declval<T&>().update(std::declval<const CrossSection&>()));
};
template <class T>
struct TypedOutput<InputKind::Microstructure, T> {
    using type = decltype(std::declval<T&>().update(std::declval<const StepView&>()));
};

}  // namespace detail

// Wraps a typed indicator (static `input`, `update` on its natural input, `warmup_period`)
// into the virtual interface; the input-kind rules live here and nowhere else.
template <class T>
class Adapter final : public Indicator {
public:
    static constexpr InputKind kind = T::input;
    using Out = typename detail::TypedOutput<kind, T>::type;
    static constexpr std::size_t width = detail::OutputShape<Out>::width;

    explicit Adapter(T typed) : typed_(std::move(typed)) {}

    std::optional<double> update(const StepView& step) override { return record(feed(step)); }

    NamedOutputs extra_outputs() const override {
        NamedOutputs out;
        if constexpr (width > 0) {
            out.reserve(width);
            for (std::size_t j = 0; j < width; ++j)
                out.emplace_back(j < output_names_.size() ? std::string(output_names_[j]) : std::string(), last_[j]);
        }
        return out;
    }

    std::size_t warmup_period() const override { return typed_.warmup_period(); }
    InputKind input_kind() const override { return kind; }
    std::size_t output_count() const override { return width; }
    std::span<const double> last_outputs() const override { return {last_.data(), width}; }

    // A typed member may bring its own batch kernel, `run_batch(series, BatchOutput&)`, that
    // gives the same values and leaves the member in the same state as the steps would.
    void run(const SeriesView& s, std::span<double* const> columns) override {
        const std::size_t used = std::min(columns.size(), 1 + width);
        if constexpr (requires(BatchOutput<width>& out) { typed_.run_batch(s, out); }) {
            BatchOutput<width> out(columns.first(used));
            typed_.run_batch(s, out);
        } else {
            run_steps(s.size, columns, used, [&](std::size_t i) { return feed_series(s, i); });
        }
    }

    T& typed() { return typed_; }

private:
    template <class Step>
    static void run_steps(std::size_t n, std::span<double* const> columns, std::size_t used, Step step) {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        if constexpr (width == 0) {
            double* col = used > 0 ? columns[0] : nullptr;
            if (!col) {
                for (std::size_t i = 0; i < n; ++i) step(i);
                return;
            }
            for (std::size_t i = 0; i < n; ++i) {
                const Out out = step(i);
                col[i] = out ? *out : nan;
            }
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                const Out out = step(i);
                for (std::size_t j = 0; j < used; ++j) {
                    if (!columns[j]) continue;
                    columns[j][i] = out ? (*out)[j == 0 ? 0 : j - 1] : nan;
                }
            }
        }
    }

    std::optional<double> record(const Out& out) {
        if (!out) return std::nullopt;
        if constexpr (width == 0) {
            return *out;
        } else {
            last_ = *out;
            return last_[0];
        }
    }

    Out feed(const StepView& s) {
        if constexpr (kind == InputKind::Close) {
            return typed_.update(s.candle.close);
        } else if constexpr (kind == InputKind::Candle) {
            if (!candle_is_valid(s.candle)) return Out{};
            return typed_.update(s.candle);
        } else if constexpr (kind == InputKind::Pair) {
            if (!s.reference) return Out{};
            return feed_pair(s.candle.close, *s.reference);
        } else if constexpr (kind == InputKind::Derivatives) {
            if (!s.derivs) return Out{};
            return typed_.update(*s.derivs);
        } else if constexpr (kind == InputKind::Trades) {
            return feed_trades(s.trades);
        } else if constexpr (kind == InputKind::OrderBook) {
            if (!s.book) return Out{};
            return typed_.update(*s.book);
        } else if constexpr (kind == InputKind::CrossSection) {
            if (!s.section) return Out{};
            return typed_.update(*s.section);
        } else {
            return typed_.update(s);
        }
    }

    // Same rules as feed, without assembling a StepView for the common kinds.
    Out feed_series(const SeriesView& s, std::size_t i) {
        if constexpr (kind == InputKind::Close) {
            return typed_.update(s.close[i]);
        } else if constexpr (kind == InputKind::Candle) {
            const Candle c = s.candle(i);
            if (!candle_is_valid(c)) return Out{};
            return typed_.update(c);
        } else if constexpr (kind == InputKind::Pair) {
            if (!s.reference) return Out{};
            return feed_pair(s.close[i], s.reference[i]);
        } else {
            return feed(s.step(i));
        }
    }

    Out feed_pair(double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return Out{};
        return typed_.update(x, y);
    }

    // Every trade updates the state; the step reports the last trade's result.
    Out feed_trades(std::span<const TradePrint> trades) {
        Out out{};
        for (const TradePrint& t : trades) out = typed_.update(t);
        return out;
    }

    T typed_;
    std::array<double, width> last_{};
};

template <class T>
FactoryResult adapt(std::expected<T, CoreError> typed) {
    if (!typed) return std::unexpected(typed.error());
    return std::make_unique<Adapter<T>>(std::move(*typed));
}

}  // namespace ostrel
