/*
 * Builds four smoothed rates of change of the close, each with its own lag and SMA period, weights
 * them 1 to 4, and returns that line together with its SMA signal. Each Part pairs a lag window
 * with the SMA it feeds. Every finite close goes into all four lags, but an SMA receives input
 * only once its lag returns a past close. The warm-up is fixed in the constructor from the longest
 * lag-plus-smoothing pair.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/sma.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/momentum/lag_window.hpp"

namespace ostrel {
namespace {

// Know-sure-thing: four rates of change, each smoothed by its own SMA and weighted 1 to 4,
// with an SMA signal.
class Kst {
public:
    static constexpr InputKind input = InputKind::Close;
    using Periods = std::array<std::uint64_t, 4>;

    static std::expected<Kst, CoreError> create(Periods lags, Periods smooth, std::uint64_t signal) {
        if (auto e = period_error(lags[0], lags[1], lags[2], lags[3], smooth[0], smooth[1], smooth[2], smooth[3],
                                  signal))
            return std::unexpected(*e);
        for (std::uint64_t r : lags)
            if (auto e = LagWindow::check(r)) return std::unexpected(*e);
        return Kst(lags, smooth, signal);
    }

    // kst, signal.
    std::optional<std::array<double, 2>> update(double x) {
        if (!std::isfinite(x)) return std::nullopt;
        std::array<std::optional<double>, 4> smoothed;
        for (std::size_t i = 0; i < 4; ++i) {
            const auto p = parts_[i].lag.push(x);
            // All four lags are pushed before the check for missing values, so every part advances
            // on every finite close.
            if (p) smoothed[i] = parts_[i].average.update(rate_of_change(x, *p));
        }
        for (const auto& s : smoothed)
            if (!s) return std::nullopt;
        // For example, smoothed values 1, 2, 3 and 4 give 1 + 4 + 9 + 16 = 30.
        const double kst = *smoothed[0] + 2.0 * *smoothed[1] + 3.0 * *smoothed[2] + 4.0 * *smoothed[3];
        const auto signal = signal_.update(kst);
        if (!signal) return std::nullopt;
        return std::array<double, 2>{kst, *signal};
    }

    std::size_t warmup_period() const { return warmup_; }

private:
    struct Part {
        LagWindow lag;
        Sma average;
    };

    Kst(Periods lags, Periods smooth, std::uint64_t signal)
        : parts_{part(lags[0], smooth[0]), part(lags[1], smooth[1]), part(lags[2], smooth[2]),
                 part(lags[3], smooth[3])},
          signal_(*Sma::create(signal)) {
        std::uint64_t longest = 0;
        // For example, lags 10, 15, 20 and 30 with smoothing 10, 10, 10 and 15 and a signal of 9
        // give a longest pair of 45 and a warm-up of 53.
        for (std::size_t i = 0; i < 4; ++i) longest = std::max(longest, lags[i] + smooth[i]);
        warmup_ = static_cast<std::size_t>(longest + signal - 1);
    }

    // create has already checked every smoothing period before this runs.
    static Part part(std::uint64_t lag, std::uint64_t smooth) { return Part{LagWindow(lag), *Sma::create(smooth)}; }

    std::array<Part, 4> parts_;
    Sma signal_;
    std::size_t warmup_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(Kst, ostrel::Kst::create({p.count(0), p.count(1), p.count(2), p.count(3)},
                                        {p.count(4), p.count(5), p.count(6), p.count(7)}, p.count(8)))
