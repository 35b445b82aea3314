#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <vector>

#include "indicators/blocks/true_range.hpp"
#include "indicators/core/period.hpp"
#include "indicators/core/valid_candles.hpp"

namespace ostrel {

// Average true range with Wilder smoothing: the mean of the first N true ranges, then
// atr = (atr·(N − 1) + TR)·(1/N) with one fused multiply-add. A constant true range
// reproduces itself exactly: a seed of equal ranges is that range, and a range equal to
// the average leaves it untouched (the division and the rounded 1/N would drift by an ulp).
class WilderAtr {
public:
    static constexpr InputKind input = InputKind::Candle;

    static std::expected<WilderAtr, CoreError> create(std::uint64_t period) {
        if (auto e = period_error(period)) return std::unexpected(*e);
        return WilderAtr(period);
    }

    // 1 ≤ period ≤ MAX_PERIOD, checked by the caller.
    explicit WilderAtr(std::uint64_t period)
        : period_(period),
          n_minus_one_(static_cast<double>(period) - 1.0),
          inv_n_(1.0 / static_cast<double>(period)) {}

    // Takes one true range; a non-finite range is ignored. Returns the average once seeded.
    std::optional<double> push(double tr) {
        if (!std::isfinite(tr)) return std::nullopt;
        if (seeded_) [[likely]] {
            if (tr != atr_) atr_ = std::fma(atr_, n_minus_one_, tr) * inv_n_;
        } else if (!seed(tr)) {
            return std::nullopt;
        }
        return atr_;
    }

    // The true range of the candle against the previous one, then its average.
    std::optional<double> update(const Candle& c) { return push(range_.push(c.high, c.low, c.close)); }

    std::size_t warmup_period() const { return period_; }
    std::uint64_t period() const { return period_; }
    bool seeded() const { return seeded_; }
    // Meaningful once seeded.
    double value() const { return atr_; }

    // Steps until seeded; then blocks of as many candles as a vector holds: their validity
    // and true ranges a vector at a time, the average step by step. A block with an invalid
    // candle takes the steps one by one.
    void run_batch(const SeriesView& s, BatchOutput<0>& out) {
        std::size_t i = 0;
        for (; i < s.size && !seeded_; ++i) {
            const Candle c = s.candle(i);
            out.put(i, candle_is_valid(c) ? update(c) : std::nullopt);
        }
        if (i == s.size) return;
        run_kernel([&, i](auto lanes) OSTREL_KERNEL {
            constexpr std::size_t L = lanes_of<decltype(lanes)>;
            using Vec = typename Simd<L>::Vec;
            using Mask = typename Simd<L>::Mask;
            constexpr double nan = std::numeric_limits<double>::quiet_NaN();
            const auto col = out.value_column(0);
            const double n_minus_one = n_minus_one_, inv_n = inv_n_;
            double atr = atr_;
            TrueRange range = range_;
            auto average = [&](std::size_t j, double tr) OSTREL_KERNEL {
                if (!std::isfinite(tr)) [[unlikely]] {
                    col.set(j, nan);
                    return;
                }
                if (tr != atr) atr = std::fma(atr, n_minus_one, tr) * inv_n;
                col.set(j, atr);
            };
            auto step = [&](std::size_t k) OSTREL_KERNEL {
                if (candle_is_valid(s.candle(k))) average(k, range.push(s.high[k], s.low[k], s.close[k]));
                else col.set(k, nan);
            };
            // Whether the previous close is the close of the step before j (then the closes
            // before a block are one load).
            bool follows = false;
            std::size_t j = i;
            for (; j + L <= s.size; j += L) {
                if (!follows || !all_valid<L>(s, j)) [[unlikely]] {
                    for (std::size_t k = j; k < j + L; ++k) step(k);
                    follows = candle_is_valid(s.candle(j + L - 1));
                    continue;
                }
                // Valid candles give no NaN operand: the widest range is b > a ? b : a, as
                // TrueRange takes it.
                Vec h, l, before;
                vload(h, s.high + j);
                vload(l, s.low + j);
                vload(before, s.close + j - 1);
                Vec tr = h - l;
                const Vec up = (Vec)((Mask)(h - before) & 0x7fffffffffffffff);
                tr = up > tr ? up : tr;
                const Vec down = (Vec)((Mask)(l - before) & 0x7fffffffffffffff);
                tr = down > tr ? down : tr;
                for (std::size_t k = 0; k < L; ++k) average(j + k, tr[k]);
                range.set_previous_close(s.close[j + L - 1]);
            }
            for (; j < s.size; ++j) step(j);
            range_ = range;
            atr_ = atr;
        });
    }

private:
    [[gnu::noinline]] bool seed(double tr) {
        if (seed_count_ == 0) seed_first_ = tr;
        else if (tr != seed_first_) seed_flat_ = false;
        seed_sum_ += tr;
        if (++seed_count_ < period_) return false;
        atr_ = seed_flat_ ? seed_first_ : seed_sum_ / static_cast<double>(period_);
        seeded_ = true;
        return true;
    }

    TrueRange range_;
    std::uint64_t period_;
    double n_minus_one_;
    double inv_n_;
    double seed_sum_ = 0.0;
    std::uint64_t seed_count_ = 0;
    bool seeded_ = false;
    bool seed_flat_ = true;
    double seed_first_ = 0.0;
    double atr_ = 0.0;
};

}  // namespace ostrel
