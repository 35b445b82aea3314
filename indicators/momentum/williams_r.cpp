/*
 * Computes Williams %R over a ring window of each candle's high and low. update handles one candle
 * at a time. run_batch steps candle by candle until the window is full, then scans the rest in
 * chunks with vector kernels, and afterwards refills the ring window with the last pairs it saw,
 * so that later update or batch calls continue from the same state.
 */
#include <algorithm>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <vector>

#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"
#include "indicators/core/valid_candles.hpp"
#include "indicators/rolling/extremes.hpp"
#include "indicators/rolling/ring_window.hpp"
#include "indicators/rolling/window_scan.hpp"

namespace ostrel {
namespace {

// One candle's high and low as kept in the window; the close is not stored.
struct HighLow {
    double high;
    double low;
};

// Williams %R: the close's distance below the N-candle high as a negative percentage of the
// range; −50 on a zero range.
class WilliamsR {
public:
    static constexpr InputKind input = InputKind::Candle;

    static std::expected<WilliamsR, CoreError> create(std::uint64_t n) {
        if (auto e = period_error(n)) return std::unexpected(*e);
        return WilliamsR(n);
    }

    std::optional<double> update(const Candle& c) {
        window_.push({c.high, c.low});
        if (!window_.full()) return std::nullopt;
        const double hh = window_max(window_, [](const HighLow& v) { return v.high; });
        const double ll = window_min(window_, [](const HighLow& v) { return v.low; });
        const double span = hh - ll;
        if (span == 0.0) return -50.0;
        // For example, hh 110, ll 100 and close 104 give 6·−100/10 = −60.
        return (hh - c.close) * -100.0 / span;
    }

    // The first value comes when the window is full, after N candles.
    std::size_t warmup_period() const { return window_.capacity(); }

    // Steps until the window is full; then, a chunk at a time, the window scans side by side
    // over the accepted highs and lows, and %R a vector at a time.
    void run_batch(const SeriesView& s, BatchOutput<0>& out) {
        std::size_t i = 0;
        for (; i < s.size && !window_.full(); ++i) {
            const Candle c = s.candle(i);
            // Invalid candles give no value and never enter the window.
            out.put(i, candle_is_valid(c) ? update(c) : std::nullopt);
        }
        // Periods above kMaxBatchPeriod skip the kernel and run update for every remaining candle.
        if (window_.capacity() > kMaxBatchPeriod) {
            for (; i < s.size; ++i) {
                const Candle c = s.candle(i);
                out.put(i, candle_is_valid(c) ? update(c) : std::nullopt);
            }
            return;
        }
        // The series ran out during warm-up.
        if (i == s.size) return;
        const std::size_t w = window_.capacity();
        // A chunk is at least 2048 candles and never shorter than the window.
        const std::size_t chunk = std::max<std::size_t>(2048, w);
        // The window before the first chunk, oldest first.
        std::vector<double> before_highs(w), before_lows(w), scratch(w + chunk), highest(chunk), lowest(chunk);
        for (std::size_t j = 0; j < w; ++j) {
            before_highs[j] = window_[j].high;
            before_lows[j] = window_[j].low;
        }
        // Counts accepted candles over all chunks; it decides how many pairs are replayed into
        // window_ at the end.
        std::size_t accepted = 0;
        run_kernel([&, i](auto lanes) OSTREL_KERNEL {
            constexpr std::size_t L = lanes_of<decltype(lanes)>;
            using Vec = typename Simd<L>::Vec;
            const auto col = out.value_column(0);
            CandleWindows<L> windows(w, chunk, before_highs.data(), before_lows.data());
            for (std::size_t j = i; j < s.size;) {
                const std::size_t end = std::min(s.size, j + chunk);
                // m is the number of accepted candles in [j, end); the highs, lows and closes are
                // packed for those candles only.
                const std::size_t m = windows.next(s, j, end, col);
                j = end;
                const double* closes = windows.closes();
                // Fills highest and lowest with each window's extremes for the m packed positions,
                // breaking ties toward the oldest entry.
                scan::window_extremes<scan::Ties::Oldest, L>(windows.highs(), windows.lows(), w, highest.data(),
                                                             lowest.data(), scratch.data(), m);
                std::size_t k = 0;
                for (; k + L <= m; k += L) {
                    Vec hh, ll, c;
                    vload(hh, highest.data() + k);
                    vload(ll, lowest.data() + k);
                    vload(c, closes + k);
                    const Vec span = hh - ll;
                    // Zero-span lanes compute a non-finite r, which the select below discards; the
                    // result overwrites highest in place.
                    const Vec r = (hh - c) * -100.0 / span;
                    vstore(highest.data() + k, span == 0.0 ? Vec{} - 50.0 : r);
                }
                // Scalar tail for the m mod L positions left over after the vector loop.
                for (; k < m; ++k) {
                    const double span = highest[k] - lowest[k];
                    highest[k] = span == 0.0 ? -50.0 : (highest[k] - closes[k]) * -100.0 / span;
                }
                // Each run maps a stretch of packed results back to the series step where it
                // starts.
                for (const ValidRun& r : windows.runs()) col.set(r.step, highest.data() + r.at, r.size);
                accepted += m;
            }
            // The window then holds the last w accepted pairs.
            const double* hs = windows.last_highs();
            const double* ls = windows.last_lows();
            // Replays the last min(w, accepted) pairs into window_, oldest first; with fewer than
            // w accepted, older entries stay in the ring.
            for (std::size_t j = w - std::min(w, accepted); j < w; ++j) window_.push({hs[j], ls[j]});
        });
    }

private:
    explicit WilliamsR(std::uint64_t n) : window_(n) {}

    RingWindow<HighLow> window_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(WilliamsR, ostrel::WilliamsR::create(p.count(0)))
