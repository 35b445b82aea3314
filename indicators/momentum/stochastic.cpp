#include <array>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <vector>

#include "indicators/blocks/sliding_extremes.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"
#include "indicators/core/valid_candles.hpp"
#include "indicators/rolling/running_sum.hpp"
#include "indicators/rolling/window_scan.hpp"

namespace ostrel {
namespace {

// %K: the close's place in the K-candle range in percent (50 on a zero range); %D: its
// simple average over D.
class Stochastic {
public:
    static constexpr InputKind input = InputKind::Candle;

    static std::expected<Stochastic, CoreError> create(std::uint64_t k, std::uint64_t d) {
        if (auto e = period_error(k, d)) return std::unexpected(*e);
        return Stochastic(k, d);
    }

    // k, d.
    std::optional<std::array<double, 2>> update(const Candle& c) {
        range_.push(c.high, c.low);
        if (!range_.full()) return std::nullopt;
        const double ll = range_.lowest();
        const double span = range_.highest() - ll;
        const double k = span == 0.0 ? 50.0 : (c.close - ll) * 100.0 / span;
        if (!d_.push(k) || !d_.full()) return std::nullopt;
        return std::array<double, 2>{k, d_.mean()};
    }

    std::size_t warmup_period() const { return static_cast<std::size_t>(range_.period()) + d_.period() - 1; }

    // Steps until %D is full; then, a chunk at a time, the range of every window scanned side
    // by side over arrays of the accepted highs and lows, and %K and %D per step. The arrays
    // hold a window each, so very long windows keep the deques.
    void run_batch(const SeriesView& s, BatchOutput<2>& out) {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        const std::uint64_t period = range_.period();
        std::size_t i = 0;
        auto step = [&](std::size_t j) {
            const Candle c = s.candle(j);
            out.put(j, candle_is_valid(c) ? update(c) : std::nullopt);
        };
        for (; i < s.size && !(range_.full() && d_.full()); ++i) step(i);
        if (period > kMaxBatchPeriod) {
            for (; i < s.size; ++i) step(i);
            return;
        }
        if (i == s.size) return;
        const std::size_t w = static_cast<std::size_t>(period);
        const std::size_t chunk = 2048;
        // [0, w): the window before the chunk; then the chunk's accepted candles, whose
        // windows start one further on each.
        std::vector<double> scratch(w + chunk), highs(w + chunk), lows(w + chunk), highest(chunk), lowest(chunk), closes(chunk);
        std::vector<std::size_t> steps(chunk);
        range_.window(highs.data(), lows.data());
        std::uint64_t count = range_.count();
        run_kernel([&, i](auto lanes) OSTREL_KERNEL {
            const auto primary = out.primary_column(), k_col = out.value_column(0), d_col = out.value_column(1);
            auto d = d_.full_state<false>();
            for (std::size_t j = i; j < s.size;) {
                const std::size_t end = std::min(s.size, j + chunk);
                std::size_t m = 0;
                while (j < end) {
                    const std::size_t valid_end = first_invalid_candle<lanes_of<decltype(lanes)>>(s, j, end);
                    std::copy(s.high + j, s.high + valid_end, highs.data() + w + m);
                    std::copy(s.low + j, s.low + valid_end, lows.data() + w + m);
                    std::copy(s.close + j, s.close + valid_end, closes.data() + m);
                    for (; j < valid_end; ++j) steps[m++] = j;
                    if (j < end) out.skip(j++);
                }
                scan::window_extremes<scan::Ties::Newest, lanes_of<decltype(lanes)>>(highs.data() + 1, lows.data() + 1, w, highest.data(),
                                                          lowest.data(), scratch.data(), m);
                for (std::size_t k = 0; k < m; ++k) {
                    const double ll = lowest[k];
                    const double span = highest[k] - ll;
                    const double pct = span == 0.0 ? 50.0 : (closes[k] - ll) * 100.0 / span;
                    double kv = nan, dv = nan;
                    if (std::isfinite(pct)) [[likely]] {
                        d.push(pct);
                        kv = pct;
                        dv = d.mean();
                    }
                    primary.set(steps[k], kv);
                    k_col.set(steps[k], kv);
                    d_col.set(steps[k], dv);
                }
                count += m;
                const auto from = static_cast<std::ptrdiff_t>(m), to = static_cast<std::ptrdiff_t>(m + w);
                std::copy(highs.begin() + from, highs.begin() + to, highs.begin());
                std::copy(lows.begin() + from, lows.begin() + to, lows.begin());
            }
            d_.store(d);
        });
        range_.restore(count, highs.data(), lows.data());
    }

private:
    Stochastic(std::uint64_t k, std::uint64_t d) : range_(k), d_(d, 16) {}

    SlidingExtremes range_;
    RunningSum d_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(Stochastic, ostrel::Stochastic::create(p.count(0), p.count(1)))
