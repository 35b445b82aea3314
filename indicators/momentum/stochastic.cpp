/*
 * Computes the stochastic %K and %D from candles. update pushes each candle's high and low into a
 * SlidingExtremes over K, and each %K into a RunningSum over D. It returns both values once that
 * sum is full. run_batch produces the same columns for a whole series: it steps update until both
 * are full, then runs vector code over chunks of valid candles. It stores the running sum and the
 * last window back so update can carry on afterwards.
 */
#include <array>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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
        // Range 90 to 110 with close 105 gives (105 − 90)·100/20 = 75; a zero span gives 50 rather
        // than dividing by zero.
        const double k = span == 0.0 ? 50.0 : (c.close - ll) * 100.0 / span;
        // A %K that d_ refuses (push returns false) gives no output for this candle, as does a %D
        // still filling.
        if (!d_.push(k) || !d_.full()) return std::nullopt;
        return std::array<double, 2>{k, d_.mean()};
    }

    // For example, K 14 and D 3 give 16: %D fills on its D-th %K.
    std::size_t warmup_period() const { return static_cast<std::size_t>(range_.period()) + d_.period() - 1; }

    // Steps until %D is full; then, a chunk at a time, the range of every window scanned side
    // by side over arrays of the accepted highs and lows, and %K and %D per step. The arrays
    // hold a window each, so very long windows keep the deques.
    void run_batch(const SeriesView& s, BatchOutput<2>& out) {
        const std::uint64_t period = range_.period();
        std::size_t i = 0;
        // Invalid candles get no value and are never passed to update.
        auto step = [&](std::size_t j) {
            const Candle c = s.candle(j);
            out.put(j, candle_is_valid(c) ? update(c) : std::nullopt);
        };
        // The scalar warmup means the kernel always starts with both windows full.
        for (; i < s.size && !(range_.full() && d_.full()); ++i) step(i);
        if (period > kMaxBatchPeriod) {
            for (; i < s.size; ++i) step(i);
            return;
        }
        // The whole series fitted in the warmup.
        if (i == s.size) return;
        const std::size_t w = static_cast<std::size_t>(period);
        const std::size_t chunk = 2048;
        // The window before the first chunk, oldest first.
        std::vector<double> before_highs(w), before_lows(w), scratch(w + chunk), highest(chunk), lowest(chunk),
            sums(chunk);
        // flat holds 0 or −1 per step, so a block of L entries copies straight into a lane mask.
        std::vector<std::int64_t> flat(chunk);
        // Copies the current K-value window out, oldest first, to seed the chunk arrays.
        range_.window(before_highs.data(), before_lows.data());
        // count is the number of candles range_ has taken; it grows by m per chunk and is restored
        // at the end.
        std::uint64_t count = range_.count();
        run_kernel([&, i](auto lanes) OSTREL_KERNEL {
            constexpr std::size_t L = lanes_of<decltype(lanes)>;
            using Vec = typename Simd<L>::Vec;
            using Mask = typename Simd<L>::Mask;
            const auto primary = out.primary_column(), k_col = out.value_column(0), d_col = out.value_column(1);
            // An invalid candle has no value in any column.
            const struct {
                const BatchOutput<2>& out;
                void set(std::size_t at, double) const { out.skip(at); }
            } every_column{out};
            // n is D as a double, the divisor for %D.
            const double n = static_cast<double>(d_.period());
            auto d = d_.full_state<false>();
            CandleWindows<L> windows(w, chunk, before_highs.data(), before_lows.data());
            // %K into `highest`, %D into `lowest`, once the extremes are read.
            double* const ks = highest.data();
            double* const ds = lowest.data();
            for (std::size_t j = i; j < s.size;) {
                const std::size_t end = std::min(s.size, j + chunk);
                // m counts the valid candles gathered from [j, end); the arrays below hold only
                // those, and windows.runs() maps them back to series steps.
                const std::size_t m = windows.next(s, j, end, every_column);
                j = end;
                const double* closes = windows.closes();
                // Fills highest and lowest with the extremes of the w-value window ending at each
                // gathered candle.
                scan::window_extremes<scan::Ties::Newest, L>(windows.highs(), windows.lows(), w, highest.data(),
                                                             lowest.data(), scratch.data(), m);
                std::size_t k = 0;
                for (; k + L <= m; k += L) {
                    Vec hh, ll, c;
                    vload(hh, highest.data() + k);
                    vload(ll, lowest.data() + k);
                    vload(c, closes + k);
                    const Vec span = hh - ll;
                    // Same formula as update, L lanes at a time.
                    vstore(ks + k, span == 0.0 ? Vec{} + 50.0 : (c - ll) * 100.0 / span);
                }
                for (; k < m; ++k) {
                    const double span = highest[k] - lowest[k];
                    ks[k] = span == 0.0 ? 50.0 : (closes[k] - lowest[k]) * 100.0 / span;
                }
                // %D: a non-finite %K is not taken in, and the step has no value.
                if (finite_and_changing<L>(ks, m, d.last())) [[likely]] {
                    for (k = 0; k < m; ++k) {
                        d.push_changed(ks[k]);
                        sums[k] = d.raw_sum();
                        // The flag is stored as 0 or −1 so it loads as a true lane mask.
                        flat[k] = -static_cast<std::int64_t>(d.flat());
                    }
                } else {
                    for (k = 0; k < m; ++k) {
                        if (!std::isfinite(ks[k])) [[unlikely]] {
                            // The NaN sum makes that step's %D NaN below, and its %K becomes NaN
                            // too.
                            sums[k] = std::numeric_limits<double>::quiet_NaN();
                            flat[k] = 0;
                            continue;
                        }
                        d.push(ks[k]);
                        sums[k] = d.raw_sum();
                        flat[k] = -static_cast<std::int64_t>(d.flat());
                    }
                }
                for (k = 0; k + L <= m; k += L) {
                    Vec pct, sum;
                    Mask is_flat;
                    vload(pct, ks + k);
                    vload(sum, sums.data() + k);
                    std::memcpy(&is_flat, flat.data() + k, sizeof is_flat);
                    const Vec nan = Vec{} + std::numeric_limits<double>::quiet_NaN();
                    // pct − pct is 0 only for a finite pct, so infinities also come out as NaN.
                    vstore(ks + k, pct - pct == 0.0 ? pct : nan);
                    // A flat window reports its %K exactly instead of the divided sum.
                    vstore(ds + k, is_flat ? pct : sum / n);
                }
                for (; k < m; ++k) {
                    ds[k] = flat[k] ? ks[k] : sums[k] / n;
                    if (!std::isfinite(ks[k])) ks[k] = std::numeric_limits<double>::quiet_NaN();
                }
                // Each run copies r.size gathered values from r.at to consecutive series steps
                // from r.step; the primary column gets %K.
                for (const ValidRun& r : windows.runs()) {
                    primary.set(r.step, ks + r.at, r.size);
                    k_col.set(r.step, ks + r.at, r.size);
                    d_col.set(r.step, ds + r.at, r.size);
                }
                count += m;
            }
            // Writing the sum state and the last window back lets later update calls continue
            // where the batch ended.
            d_.store(d);
            range_.restore(count, windows.last_highs(), windows.last_lows());
        });
    }

private:
    Stochastic(std::uint64_t k, std::uint64_t d) : range_(k), d_(d, 16) {}

    SlidingExtremes range_;
    RunningSum d_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(Stochastic, ostrel::Stochastic::create(p.count(0), p.count(1)))
