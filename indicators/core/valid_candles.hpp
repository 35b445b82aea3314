#pragma once

#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "indicators/core/indicator.hpp"

namespace ostrel {

// The first candle in [from, to) that candle_is_valid rejects, or `to`, for a batch kernel
// with L lanes: its steps between such candles need no test each, and here L candles share
// each comparison. The vector test is candle_is_valid for prices whose range high − low does
// not overflow: a finite range makes high and low finite, and low ≤ open ≤ high and low ≤
// close ≤ high then make open and close finite too. A candle it rejects is checked again
// on its own.
// Whether the L candles from step i are all valid, one comparison for all: the test of
// candle_is_valid for prices whose range high − low does not overflow. A finite range makes
// high and low finite, and low ≤ open ≤ high and low ≤ close ≤ high then make open and close
// finite too. A block it rejects is checked again candle by candle.
template <std::size_t L>
[[gnu::always_inline]] inline bool all_valid(const SeriesView& s, std::size_t i) {
    using Vec = typename Simd<L>::Vec;
    constexpr double most = std::numeric_limits<double>::max();
    Vec o, h, l, c, v;
    vload(o, s.open + i);
    vload(h, s.high + i);
    vload(l, s.low + i);
    vload(c, s.close + i);
    vload(v, s.volume + i);
    return all_lanes(((l <= o) & (o <= h)) & ((l <= c) & (c <= h)) & ((h - l) <= most) & ((v >= 0.0) & (v <= most)));
}

// The first candle in [from, to) that candle_is_valid rejects, or `to`, for a batch kernel
// with L lanes, whose steps between such candles need no test each.
template <std::size_t L>
[[gnu::always_inline]] inline std::size_t first_invalid_candle(const SeriesView& s, std::size_t from,
                                                                std::size_t to) {
    std::size_t i = from;
    while (i + L <= to && all_valid<L>(s, i)) i += L;
    for (; i < to; ++i)
        if (!candle_is_valid(s.candle(i))) return i;
    return to;
}

// Calls run(a, b) for every stretch [a, b) of valid candles in [from, to), in order, and
// invalid(i) for every candle between them.
template <std::size_t L, class Run, class Invalid>
[[gnu::always_inline]] inline void for_valid_runs(const SeriesView& s, std::size_t from, std::size_t to, Run&& run,
                                                  Invalid&& invalid) {
    while (from < to) {
        const std::size_t end = first_invalid_candle<L>(s, from, to);
        if (end > from) run(from, end);
        if (end == to) break;
        invalid(end);
        from = end + 1;
    }
}

// A stretch of valid candles copied into a kernel's arrays: its first step, where its first
// value went, and its length.
struct ValidRun {
    std::size_t step;
    std::size_t at;
    std::size_t size;
};

// One column of the candles and where its valid values go.
struct Gather {
    const double* from;
    double* to;
};

// Copies the columns of the valid candles in [from, to) one after another into the arrays
// given, records their stretches in `runs`, sets NaN in `column` at every invalid candle,
// and returns how many were copied.
template <std::size_t L, class Column, std::size_t N>
[[gnu::always_inline]] inline std::size_t gather_valid(const SeriesView& s, std::size_t from, std::size_t to,
                                                       std::vector<ValidRun>& runs, const Column& column,
                                                       const Gather (&fields)[N]) {
    runs.clear();
    std::size_t m = 0;
    for_valid_runs<L>(
        s, from, to,
        [&](std::size_t a, std::size_t b) OSTREL_KERNEL {
            for (const Gather& g : fields) std::memcpy(g.to + m, g.from + a, (b - a) * sizeof(double));
            runs.push_back({a, m, b - a});
            m += b - a;
        },
        [&](std::size_t bad) OSTREL_KERNEL { column.set(bad, std::numeric_limits<double>::quiet_NaN()); });
    return m;
}

// The accepted candles of a series a chunk at a time, for kernels that read the highs and
// lows of every step's window of w candles. The window of the chunk's k-th accepted candle is
// highs()[k … k + w − 1] (itself last). While the candles are valid and consecutive the
// arrays are the series' own columns; otherwise the accepted ones are copied, after the
// window before them.
template <std::size_t L>
class CandleWindows {
public:
    // `highs` and `lows`: the w pairs before the first chunk, oldest first.
    CandleWindows(std::size_t w, std::size_t chunk, const double* highs, const double* lows)
        : w_(w), highs_(w + chunk), lows_(w + chunk), closes_(chunk) {
        std::memcpy(highs_.data(), highs, w * sizeof(double));
        std::memcpy(lows_.data(), lows, w * sizeof(double));
    }

    // Takes the candles [from, to) (at most `chunk`), calls invalid(i) for each invalid one,
    // and returns how many were accepted.
    template <class Invalid>
    [[gnu::always_inline]] std::size_t next(const SeriesView& s, std::size_t from, std::size_t to,
                                            Invalid&& invalid) {
        const std::size_t n = to - from;
        if (shift_) {
            // The copies' window moves on past the last chunk.
            std::memmove(highs_.data(), highs_.data() + shift_, w_ * sizeof(double));
            std::memmove(lows_.data(), lows_.data() + shift_, w_ * sizeof(double));
            shift_ = 0;
        }
        if (consecutive_ + 1 >= w_ && first_invalid_candle<L>(s, from, to) == to) {
            direct_ = true;
            high_ = s.high + from + 1 - w_;
            low_ = s.low + from + 1 - w_;
            close_ = s.close + from;
            runs_.assign(1, ValidRun{from, 0, n});
            consecutive_ += n;
            last_ = {s.high + to - w_, s.low + to - w_};
            return n;
        }
        if (direct_) {
            // The window before this chunk is the series' own.
            std::memcpy(highs_.data(), last_.first, w_ * sizeof(double));
            std::memcpy(lows_.data(), last_.second, w_ * sizeof(double));
            direct_ = false;
        }
        const std::size_t m = gather_valid<L>(
            s, from, to, runs_, invalid, {{s.high, highs_.data() + w_}, {s.low, lows_.data() + w_}, {s.close, closes_.data()}});
        consecutive_ = !runs_.empty() && runs_.back().step + runs_.back().size == to
                           ? (runs_.size() == 1 && runs_.back().step == from ? consecutive_ + m : runs_.back().size)
                           : 0;
        high_ = highs_.data() + 1;
        low_ = lows_.data() + 1;
        close_ = closes_.data();
        shift_ = m;
        return m;
    }

    const double* highs() const { return high_; }
    const double* lows() const { return low_; }
    const double* closes() const { return close_; }
    const std::vector<ValidRun>& runs() const { return runs_; }

    // The last w accepted pairs, oldest first.
    const double* last_highs() const { return direct_ ? last_.first : highs_.data() + shift_; }
    const double* last_lows() const { return direct_ ? last_.second : lows_.data() + shift_; }

private:
    std::size_t w_;
    std::vector<double> highs_, lows_, closes_;
    std::vector<ValidRun> runs_;
    const double* high_ = nullptr;
    const double* low_ = nullptr;
    const double* close_ = nullptr;
    std::size_t consecutive_ = 0;  // valid candles of the series right before the next chunk
    std::size_t shift_ = 0;        // accepted candles copied in the last chunk
    bool direct_ = false;
    std::pair<const double*, const double*> last_{};
};

}  // namespace ostrel
