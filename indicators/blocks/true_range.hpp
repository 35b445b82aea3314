#pragma once

#include <cmath>
#include <cstddef>
#include <expected>
#include <optional>

#include "indicators/core/indicator.hpp"

namespace ostrel {

// Per-candle true range: high − low on the first candle, then the widest of high − low and
// the gaps of high and low from the previous close. The maximum ignores a NaN operand.
class TrueRange {
public:
    static constexpr InputKind input = InputKind::Candle;

    static std::expected<TrueRange, CoreError> create() { return TrueRange(); }

    double push(double high, double low, double close) {
        double tr = high - low;
        if (has_prev_) {
            tr = max_ignoring_nan(tr, std::fabs(high - prev_close_));
            tr = max_ignoring_nan(tr, std::fabs(low - prev_close_));
        }
        prev_close_ = close;
        has_prev_ = true;
        return tr;
    }

    std::optional<double> update(const Candle& c) { return push(c.high, c.low, c.close); }

    std::size_t warmup_period() const { return 1; }

    bool has_previous() const { return has_prev_; }
    // Meaningful once a candle has been pushed.
    double previous_close() const { return prev_close_; }
    // For batch kernels, which take the ranges of many candles at once.
    void set_previous_close(double close) {
        prev_close_ = close;
        has_prev_ = true;
    }

private:
    // fmax spelled out, inlined and the same on every platform: a NaN operand is ignored, and
    // of equal values (+0 and −0) the first is kept, as the C library's does. Which range is
    // the widest is a coin flip, so the comparison must not become a branch.
    static double max_ignoring_nan(double a, double b) { return std::isnan(a) ? b : larger_of(a, b); }

    double prev_close_ = 0.0;
    bool has_prev_ = false;
};

}  // namespace ostrel
