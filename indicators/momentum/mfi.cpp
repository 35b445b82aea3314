#include <bit>
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>

#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"
#include "indicators/core/valid_candles.hpp"
#include "indicators/rolling/running_sum.hpp"

namespace ostrel {
namespace {

// Money flow index: the share of the last N candles' money flow (typical price × volume) that
// came on a rising typical price. The window sums know when they hold only zeros, so a
// quiet window takes the documented 100 or 50 instead of comparing residues.
class Mfi {
public:
    static constexpr InputKind input = InputKind::Candle;

    static std::expected<Mfi, CoreError> create(std::uint64_t n) {
        if (auto e = period_error(n)) return std::unexpected(*e);
        return Mfi(n);
    }

    std::optional<double> update(const Candle& c) {
        const double tp = (c.high + c.low + c.close) / 3.0;
        const double flow = tp * c.volume;
        if (!std::isfinite(flow)) return std::nullopt;
        if (!has_prev_) {
            prev_tp_ = tp;
            has_prev_ = true;
            return std::nullopt;
        }
        positive_.push(tp > prev_tp_ ? flow : 0.0);
        negative_.push(tp < prev_tp_ ? flow : 0.0);
        prev_tp_ = tp;
        if (!positive_.full()) return std::nullopt;
        const double p = positive_.sum();
        const double m = negative_.sum();
        if (m == 0.0) return p == 0.0 ? 50.0 : 100.0;
        // Negative prices can make the flows cancel; that reads as balanced, not as a 0/0.
        if (p + m == 0.0) return 50.0;
        return 100.0 * p / (p + m);
    }

    std::size_t warmup_period() const { return positive_.period() + 1; }

    void run_batch(const SeriesView& s, BatchOutput<0>& out) {
        std::size_t i = 0;
        for (; i < s.size && !positive_.full(); ++i) {
            const Candle c = s.candle(i);
            out.put(i, candle_is_valid(c) ? update(c) : std::nullopt);
        }
        if (i == s.size) return;
        run_kernel([&, i](auto lanes) OSTREL_KERNEL {
            constexpr std::size_t L = lanes_of<decltype(lanes)>;
            using Vec = typename Simd<L>::Vec;
            using Mask = typename Simd<L>::Mask;
            constexpr double nan = std::numeric_limits<double>::quiet_NaN();
            constexpr std::size_t chunk = 256;
            const auto col = out.value_column(0);
            auto positive = positive_.full_state(), negative = negative_.full_state();
            double prev = prev_tp_;
            // Per step of a chunk: the flows into either sum (NaN where the step is ignored),
            // then the two sums.
            double ups[chunk], downs[chunk], ps[chunk], ms[chunk];
            // The flow or +0, chosen by masking: the typical price rises or falls at random,
            // and a branch on it would be mispredicted every other step.
            auto flows = [&](std::size_t c, std::size_t at) OSTREL_KERNEL {
                if (!candle_is_valid(s.candle(at))) {
                    ups[c] = nan;
                    return;
                }
                const double tp = (s.high[at] + s.low[at] + s.close[at]) / 3.0;
                const double flow = tp * s.volume[at];
                if (!std::isfinite(flow)) {
                    ups[c] = nan;
                    return;
                }
                const auto bits = std::bit_cast<std::uint64_t>(flow);
                ups[c] = std::bit_cast<double>(bits & (std::uint64_t{0} - (tp > prev)));
                downs[c] = std::bit_cast<double>(bits & (std::uint64_t{0} - (tp < prev)));
                prev = tp;
            };
            // Lane 0 from the second vector, lane k from lane k − 1 of the first.
            Mask shift;
            shift[0] = L;
            for (std::size_t k = 1; k < L; ++k) shift[k] = static_cast<std::int64_t>(k - 1);
            for (std::size_t j = i; j < s.size; j += chunk) {
                const std::size_t m = std::min(chunk, s.size - j);
                std::size_t c = 0;
                for (; c + L <= m; c += L) {
                    const std::size_t at = j + c;
                    if (all_valid<L>(s, at)) [[likely]] {
                        Vec h, l, cl, v;
                        vload(h, s.high + at);
                        vload(l, s.low + at);
                        vload(cl, s.close + at);
                        vload(v, s.volume + at);
                        const Vec tp = (h + l + cl) / 3.0;
                        const Vec flow = tp * v;
                        if (all_lanes(flow - flow == 0.0)) [[likely]] {
                            const Vec before = __builtin_shuffle(tp, Vec{} + prev, shift);
                            vstore(ups + c, (Vec)((Mask)flow & (tp > before)));
                            vstore(downs + c, (Vec)((Mask)flow & (tp < before)));
                            prev = tp[L - 1];
                            continue;
                        }
                    }
                    for (std::size_t k = 0; k < L; ++k) flows(c + k, at + k);
                }
                for (; c < m; ++c) flows(c, j + c);
                for (c = 0; c < m; ++c) {
                    if (std::isnan(ups[c])) [[unlikely]] {
                        ps[c] = ms[c] = nan;
                        continue;
                    }
                    positive.push(ups[c]);
                    negative.push(downs[c]);
                    ps[c] = positive.sum();
                    ms[c] = negative.sum();
                }
                for (c = 0; c + L <= m; c += L) {
                    Vec p, mo;
                    vload(p, ps + c);
                    vload(mo, ms + c);
                    const Vec sum = p + mo;
                    const Vec fifty = Vec{} + 50.0;
                    const Vec balanced = sum == 0.0 ? fifty : 100.0 * p / sum;
                    col.set_lanes(j + c, mo == 0.0 ? (p == 0.0 ? fifty : Vec{} + 100.0) : balanced);
                }
                for (; c < m; ++c) {
                    const double p = ps[c], mo = ms[c];
                    col.set(j + c, mo == 0.0 ? (p == 0.0 ? 50.0 : 100.0) : p + mo == 0.0 ? 50.0 : 100.0 * p / (p + mo));
                }
            }
            positive_.store(positive);
            negative_.store(negative);
            prev_tp_ = prev;
        });
    }

private:
    explicit Mfi(std::uint64_t n) : positive_(n), negative_(n) {}

    RunningSum positive_;
    RunningSum negative_;
    double prev_tp_ = 0.0;
    bool has_prev_ = false;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(Mfi, ostrel::Mfi::create(p.count(0)))
