#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "indicators/rolling/flat_run.hpp"
#include "indicators/rolling/ring_window.hpp"

namespace ostrel {

// Windowed sum with periodic exact recomputation. It also knows when every value it holds
// is zero (the sum is then exactly 0) or equal (the mean is then exactly that value), so
// degenerate windows never report leftover rounding residue.
class RunningSum {
public:
    // `resum_factor` is 16 for the simple and weighted averages and 1 elsewhere.
    explicit RunningSum(std::size_t period, std::size_t resum_factor = 1)
        : window_(period), resum_every_(period * resum_factor) {}

    // Returns false (and changes nothing) for a non-finite input.
    bool push(double x) {
        if (!std::isfinite(x)) return false;
        if (auto old = window_.push(x)) {
            sum_ = x + (sum_ - *old);
            nonzero_ -= static_cast<std::size_t>(*old != 0.0);
        } else {
            sum_ = x + sum_;
        }
        nonzero_ += static_cast<std::size_t>(x != 0.0);
        flat_.push(x);
        if (++pushes_since_resum_ >= resum_every_) resum();
        return true;
    }

    double sum() const { return nonzero_ == 0 ? 0.0 : sum_; }
    bool all_zero() const { return nonzero_ == 0; }
    bool full() const { return window_.full(); }
    std::size_t size() const { return window_.size(); }
    std::size_t period() const { return window_.capacity(); }
    bool flat() const { return !window_.empty() && flat_.covers(window_.size()); }
    // Mean of a full window.
    double mean() const { return flat() ? flat_.value() : sum() / static_cast<double>(window_.capacity()); }
    const RingWindow<double>& window() const { return window_; }
    std::size_t pushes_since_resum() const { return pushes_since_resum_; }

    // A full window's state held in locals by a batch kernel: the same steps as push on
    // finite inputs; `store` hands it back. Without `Zeros` the count of non-zero values is
    // not kept per step but recounted once on store, for members that never ask all_zero
    // (a flat window already covers an all-zero one for mean()).
    template <bool Zeros = true>
    class Full {
    public:
        void push(double x) { push<false>(x); }
        // push for an x known to differ from the last input, which ends any flat run.
        void push_changed(double x) { push<true>(x); }
        // The last input (NaN before any).
        double last() const { return flat_.value(); }
        // push_changed of x[0] … x[m − 1], handing each step's raw_sum() to emit(t, sum) (a
        // step that re-adds the window is handed its running sum first, then the exact one), for
        // inputs that continue the series the window holds: x[−capacity] … x[−1] are its
        // values, oldest first. The old values are then read from x itself rather than from
        // the ring, which is brought up to date once at the end.
        template <class Emit>
        [[gnu::always_inline]] void push_changed_run(const double* x, std::size_t m, Emit&& emit) {
            double sum = sum_;
            for (std::size_t k = 0; k < m;) {
                const std::size_t stop = std::min(m, k + (resum_every_ - pushes_));
                for (std::size_t t = k; t < stop; ++t) {
                    sum = x[t] + (sum - x[t - capacity_]);
                    emit(t, sum);
                }
                pushes_ += stop - k;
                k = stop;
                if (pushes_ >= resum_every_) {
                    // The ring's fold, oldest first, over the window ending at x[k − 1].
                    double acc = 0.0;
                    for (const double* v = x + k - capacity_; v != x + k; ++v) acc = acc + *v;
                    sum = acc;
                    emit(k - 1, sum);  // in place of the running one
                    pushes_ = 0;
                }
            }
            sum_ = sum;
            if (m == 0) return;
            if constexpr (Zeros)
                for (std::size_t t = 0; t < m; ++t) nonzero_ = nonzero_ - nonzero(x[t - capacity_]) + nonzero(x[t]);
            for (std::size_t t = m > capacity_ ? m - capacity_ : 0; t < m; ++t) slots_[(head_ + t) % capacity_] = x[t];
            head_ = (head_ + m) % capacity_;
            flat_.restart(x[m - 1]);
        }
        double sum() const
            requires Zeros
        {
            return nonzero_ == 0 ? 0.0 : sum_;
        }
        bool all_zero() const
            requires Zeros
        {
            return nonzero_ == 0;
        }
        bool flat() const { return flat_.covers(capacity_); }
        // The running sum as kept; mean() is flat() ? the last value : sum / period.
        double raw_sum() const { return sum_; }
        double mean() const {
            if (flat()) return flat_.value();
            // Not flat, so some value is not zero.
            if constexpr (Zeros) return sum() / n_;
            else return sum_ / n_;
        }

    private:
        friend class RunningSum;
        // v != 0 on the bits, which compilers turn into fewer instructions.
        static std::size_t nonzero(double v) { return (std::bit_cast<std::uint64_t>(v) << 1) != 0; }

        template <bool Changed>
        void push(double x) {
            const double old = slots_[head_];
            slots_[head_] = x;
            head_ = head_ + 1 == capacity_ ? 0 : head_ + 1;
            sum_ = x + (sum_ - old);
            if constexpr (Zeros) nonzero_ = nonzero_ - nonzero(old) + nonzero(x);
            if constexpr (Changed) flat_.restart(x);
            else flat_.push(x);
            if (++pushes_ >= resum_every_) [[unlikely]] {
                sum_ = fold_sum(slots_, capacity_, head_);
                pushes_ = 0;
            }
        }

        Full(const RunningSum& s, double* slots)
            : slots_(slots),
              capacity_(s.window_.capacity()),
              head_(s.window_.head()),
              resum_every_(s.resum_every_),
              pushes_(s.pushes_since_resum_),
              nonzero_(s.nonzero_),
              flat_(s.flat_),
              sum_(s.sum_),
              n_(static_cast<double>(s.window_.capacity())) {}

        double* slots_;
        std::size_t capacity_;
        std::size_t head_;
        std::size_t resum_every_;
        std::size_t pushes_;
        std::size_t nonzero_;
        FlatRun flat_;
        double sum_;
        double n_;
    };

    // Of a full window.
    template <bool Zeros = true>
    Full<Zeros> full_state() {
        return Full<Zeros>(*this, window_.slots());
    }
    template <bool Zeros>
    void store(const Full<Zeros>& f) {
        window_.set_head(f.head_);
        pushes_since_resum_ = f.pushes_;
        flat_ = f.flat_;
        sum_ = f.sum_;
        if constexpr (Zeros) {
            nonzero_ = f.nonzero_;
        } else {
            nonzero_ = 0;
            for (std::size_t i = 0; i < f.capacity_; ++i) nonzero_ += static_cast<std::size_t>(f.slots_[i] != 0.0);
        }
    }

private:
    // The plain sum of a full ring oldest first, as the window's fold adds it.
    [[gnu::noinline]] static double fold_sum(const double* slots, std::size_t capacity, std::size_t head) {
        double acc = 0.0;
        for (std::size_t i = head; i < capacity; ++i) acc = acc + slots[i];
        for (std::size_t i = 0; i < head; ++i) acc = acc + slots[i];
        return acc;
    }

    [[gnu::noinline]] void resum() {
        sum_ = window_.fold(0.0, [](double acc, double v) { return acc + v; });
        pushes_since_resum_ = 0;
    }

    RingWindow<double> window_;
    double sum_ = 0.0;  // apart from flat_'s value: packed together, kernels shuffle them every step
    std::size_t resum_every_;
    std::size_t pushes_since_resum_ = 0;
    std::size_t nonzero_ = 0;
    FlatRun flat_;
};

}  // namespace ostrel
