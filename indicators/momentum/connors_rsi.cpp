/*
 * Averages three 0–100 readings for each close: Wilder's RSI of the close, Wilder's RSI of a
 * signed streak count, and the share of the last P one-bar returns that lie below the newest. Each
 * finite close feeds the close RSI first. The first close only seeds prev_, and every later close
 * updates the streak and may add a return to the ring.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/wilder_rsi.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"
#include "indicators/rolling/ring_window.hpp"

namespace ostrel {
namespace {

// The mean of the close's RSI, the RSI of the up/down streak length, and the percent rank
// of the latest one-bar return among the last P returns.
class ConnorsRsi {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<ConnorsRsi, CoreError> create(std::uint64_t r, std::uint64_t s, std::uint64_t p) {
        if (auto e = period_error(r, s, p)) return std::unexpected(*e);
        return ConnorsRsi(r, s, p);
    }

    std::optional<double> update(double x) {
        if (!std::isfinite(x)) return std::nullopt;
        const auto rsi = close_rsi_.push(x);
        if (!has_prev_) {
            prev_ = x;
            has_prev_ = true;
            return std::nullopt;
        }
        const double p = prev_;
        prev_ = x;
        // Rises count up and falls count down, restarting at ±1 on a reversal and at 0 on an
        // unchanged close; for example, closes 10, 11, 12, 11 give streaks 1, 2, −1.
        if (x > p) streak_ = (streak_ > 0.0 ? streak_ : 0.0) + 1.0;
        else if (x < p) streak_ = (streak_ < 0.0 ? streak_ : 0.0) - 1.0;
        else streak_ = 0.0;
        const auto streak_rsi = streak_rsi_.push(streak_);
        // A zero previous close has no return; the rank window then fills later.
        if (p != 0.0) {
            const double r = (x - p) / p;
            if (std::isfinite(r)) returns_.push(r);
        }
        if (!rsi || !streak_rsi || !returns_.full()) return std::nullopt;
        const double newest = returns_.newest();
        // Only returns strictly below the newest are counted, so ties, including the newest
        // itself, add nothing; with P = 4 and returns 0.01, 0.03, −0.02, 0.02 the rank is 100·2/4
        // = 50.
        const double below = returns_.fold(0.0, [&](double acc, double v) { return v < newest ? acc + 1.0 : acc; });
        const double rank = 100.0 * below / static_cast<double>(returns_.capacity());
        return (*rsi + *streak_rsi + rank) / 3.0;
    }

    std::size_t warmup_period() const {
        // The streak RSI needs one more input than the close RSI, because streaks begin only with
        // the second close.
        return std::max({close_rsi_.period() + 1, streak_rsi_.period() + 2, returns_.capacity() + 1});
    }

private:
    ConnorsRsi(std::uint64_t r, std::uint64_t s, std::uint64_t p) : close_rsi_(r), streak_rsi_(s), returns_(p) {}

    WilderRsi close_rsi_;
    WilderRsi streak_rsi_;
    RingWindow<double> returns_;
    double prev_ = 0.0;
    bool has_prev_ = false;
    double streak_ = 0.0;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(ConnorsRsi, ostrel::ConnorsRsi::create(p.count(0), p.count(1), p.count(2)))
