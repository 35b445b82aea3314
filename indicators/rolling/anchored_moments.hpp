/*
 * Keeps rolling first and second moments over a fixed-length window. It sums deviations from an
 * anchor instead of raw values, so the squares stay small when the data sit far from zero.
 * AnchoredMoments handles one series and AnchoredPairMoments two paired series with their cross
 * products. Each push evicts the oldest deviation and adds the new one. Every capacity pushes, the
 * anchor and sums are rebuilt around the window mean. FlatRun lets an all-equal window report its
 * exact mean and zero variance. Full copies a full AnchoredMoments into locals for batch kernels,
 * and store writes that state back.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "indicators/rolling/flat_run.hpp"
#include "indicators/rolling/ring_window.hpp"

namespace ostrel {

// Sums of deviations from an anchor value, re-anchored on the window mean every N pushes
// so that large offsets do not swamp the variance.
class AnchoredMoments {
public:
    explicit AnchoredMoments(std::size_t period) : window_(period) {}

    bool push(double x) {
        // A non-finite input returns before any state changes.
        if (!std::isfinite(x)) return false;
        // A value leaves only once the window is full, and by then the anchor is set. Each held
        // value was added against the current anchor, because reanchor re-adds them all, so
        // subtracting against it removes exactly that value's terms.
        if (auto old = window_.push(x)) {
            const double d = *old - *anchor_;
            s1_ -= d;
            s2_ -= d * d;
        }
        // The first accepted value becomes the anchor, so its own deviation is 0.
        if (!anchor_) anchor_ = x;
        const double d = x - *anchor_;
        s1_ += d;
        s2_ += d * d;
        flat_.push(x);
        // With period 4, the sums are rebuilt on pushes 4, 8, 12 and so on. The window is always
        // full at a rebuild.
        if (++pushes_since_reanchor_ >= window_.capacity()) reanchor();
        return true;
    }

    bool full() const { return window_.full(); }
    std::size_t size() const { return window_.size(); }
    std::size_t period() const { return window_.capacity(); }
    // Every held value equal: variance is exactly 0 and the mean that value.
    bool flat() const { return flat_.covers(window_.size()) && !window_.empty(); }

    // Statistics over the values held (the window is full in ordinary use).
    double mean() const {
        // A flat window returns the held value itself, so four copies of 0.1 give exactly 0.1
        // rather than the anchor plus a rounded s1/n.
        if (flat()) return flat_.value();
        // Worked example: anchor 100 and deviations 1, 2, 3 give s1 = 6, n = 3 and a mean of 102.
        // This needs a non-empty window, because a non-flat empty window dereferences an unset
        // anchor.
        return *anchor_ + s1_ / n();
    }
    double variance() const {
        if (flat()) return 0.0;
        const double m = s1_ / n();
        // This is the population variance E[d²] − E[d]², clamped at 0 against cancellation. With
        // deviations 1, 2, 3 it is 14/3 − 4 = 2/3.
        return std::max(0.0, s2_ / n() - m * m);
    }
    double stddev() const { return std::sqrt(variance()); }

    double anchor() const { return anchor_.value_or(0.0); }
    // A flat window reads 0 here, matching its exact zero variance.
    double s1() const { return flat() ? 0.0 : s1_; }
    double s2() const { return flat() ? 0.0 : s2_; }
    const RingWindow<double>& window() const { return window_; }

    // A full window's state held in locals by a batch kernel: the same steps as push on
    // finite inputs; `store` hands it back.
    class Full {
    public:
        void push(double x) { push<false>(x); }
        // push for an x known to differ from the last input, which ends any flat run.
        void push_changed(double x) { push<true>(x); }
        // The last input.
        double last() const { return flat_.value(); }
        // Full assumes a full window, so flat means the run spans all capacity values.
        bool flat() const { return flat_.covers(capacity_); }
        double anchor() const { return anchor_; }
        double s1() const { return s1_; }
        double s2() const { return s2_; }
        // This is the outer mean with the division by capacity instead of the current count.
        double mean() const { return flat() ? flat_.value() : anchor_ + s1_ / n_; }
        double variance() const {
            if (flat()) return 0.0;
            const double m = s1_ / n_;
            return std::max(0.0, s2_ / n_ - m * m);
        }

    private:
        friend class AnchoredMoments;
        template <bool Changed>
        void push(double x) {
            // The oldest slot is overwritten in place and head advances, just as the ring's push
            // does when full.
            const double old = slots_[head_];
            slots_[head_] = x;
            head_ = head_ + 1 == capacity_ ? 0 : head_ + 1;
            // The old value is removed against the current anchor before the new one is added, as
            // in the outer push.
            const double d_old = old - anchor_;
            s1_ -= d_old;
            s2_ -= d_old * d_old;
            const double d = x - anchor_;
            s1_ += d;
            s2_ += d * d;
            // restart sets the run to 1 without comparing, which holds only when x really differs
            // from the last input.
            if constexpr (Changed) flat_.restart(x);
            else flat_.push(x);
            // Counting continues from the outer object's pushes_since_reanchor_, so rebuilds fall
            // on the same pushes as one-at-a-time pushing.
            if (++pushes_ >= capacity_) [[unlikely]] reanchor();
        }

        // slots points into the ring's storage, so pushes write the window directly. Head, counts,
        // anchor, sums and run live only in this copy until store. The anchor is dereferenced, so
        // the window must already hold values.
        Full(const AnchoredMoments& m, double* slots)
            : slots_(slots),
              capacity_(m.window_.capacity()),
              head_(m.window_.head()),
              pushes_(m.pushes_since_reanchor_),
              anchor_(*m.anchor_),
              s1_(m.s1_),
              s2_(m.s2_),
              flat_(m.flat_),
              n_(static_cast<double>(m.window_.capacity())) {}

        void reanchor() {
            // This rebuild must give the same anchor and sums as the outer reanchor on the same
            // data.
            const Sums r = AnchoredMoments::reanchored(slots_, capacity_, head_);
            anchor_ = r.anchor;
            s1_ = r.s1;
            s2_ = r.s2;
            pushes_ = 0;
        }

        double* slots_;
        std::size_t capacity_;
        std::size_t head_;
        std::size_t pushes_;
        double anchor_;
        double s1_;
        double s2_;
        FlatRun flat_;
        double n_;
    };

    // Of a full window.
    Full full_state() { return Full(*this, window_.slots()); }
    // The slot values were already written through slots_, so only head goes back to the ring. The
    // counter, anchor, sums and run are copied back, and plain push can then resume.
    void store(const Full& f) {
        window_.set_head(f.head_);
        pushes_since_reanchor_ = f.pushes_;
        anchor_ = f.anchor_;
        s1_ = f.s1_;
        s2_ = f.s2_;
        flat_ = f.flat_;
    }

private:
    // This is the current count, which is below capacity only while the window fills.
    double n() const { return static_cast<double>(window_.size()); }

    struct Sums {
        double anchor, s1, s2;
    };
    // reanchor() of a full ring, oldest first from `head`.
    [[gnu::noinline]] static Sums reanchored(const double* slots, std::size_t capacity, std::size_t head) {
        double total = 0.0;
        // The sum runs oldest first, from head to the end and then from the start to head. That is
        // the ring's for_each order, so the anchor matches the outer reanchor's bit for bit.
        for (std::size_t i = head; i < capacity; ++i) total = total + slots[i];
        for (std::size_t i = 0; i < head; ++i) total = total + slots[i];
        const double a = total / static_cast<double>(capacity);
        // The deviations are recomputed against the new mean. s1 keeps its rounding residue
        // instead of being forced to 0.
        double s1 = 0.0, s2 = 0.0;
        auto add = [&](double v) {
            const double d = v - a;
            s1 += d;
            s2 += d * d;
        };
        for (std::size_t i = head; i < capacity; ++i) add(slots[i]);
        for (std::size_t i = 0; i < head; ++i) add(slots[i]);
        return {a, s1, s2};
    }

    void reanchor() {
        // This is called only after capacity pushes, so n() equals capacity and is never 0.
        const double a = window_.fold(0.0, [](double acc, double v) { return acc + v; }) / n();
        anchor_ = a;
        s1_ = 0.0;
        s2_ = 0.0;
        // Every held value is re-added against the new anchor, so s1 is near 0 and s2 is n times
        // the variance.
        window_.for_each([&](double v) {
            const double d = v - a;
            s1_ += d;
            s2_ += d * d;
        });
        pushes_since_reanchor_ = 0;
    }

    RingWindow<double> window_;
    // Empty until the first accepted push.
    std::optional<double> anchor_;
    double s1_ = 0.0;
    double s2_ = 0.0;
    std::size_t pushes_since_reanchor_ = 0;
    FlatRun flat_;
};

// Two series pushed together; each is anchored on its own first value.
class AnchoredPairMoments {
public:
    explicit AnchoredPairMoments(std::size_t period) : window_(period) {}

    bool push(double x, double y) {
        // A pair is dropped whole if either value is non-finite, which keeps the series aligned.
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        // Eviction happens only when the window is full, after both anchors exist.
        if (auto old = window_.push({x, y})) remove(*old);
        // Both anchors come from the first accepted pair, each from its own series.
        if (!ax_) {
            ax_ = x;
            ay_ = y;
        }
        add({x, y});
        flat_x_.push(x);
        flat_y_.push(y);
        if (++pushes_since_reanchor_ >= window_.capacity()) reanchor();
        return true;
    }

    bool full() const { return window_.full(); }
    std::size_t size() const { return window_.size(); }
    std::size_t period() const { return window_.capacity(); }
    bool flat_x() const { return !window_.empty() && flat_x_.covers(window_.size()); }
    bool flat_y() const { return !window_.empty() && flat_y_.covers(window_.size()); }

    double mean_x() const { return flat_x() ? flat_x_.value() : *ax_ + sx_ / n(); }
    double mean_y() const { return flat_y() ? flat_y_.value() : *ay_ + sy_ / n(); }
    // A flat series reports exactly 0. Otherwise the value is E[d²] − E[d]², clamped at 0.
    double variance_x() const { return flat_x() ? 0.0 : std::max(0.0, sxx_ / n() - sq(sx_ / n())); }
    double variance_y() const { return flat_y() ? 0.0 : std::max(0.0, syy_ / n() - sq(sy_ / n())); }
    // Covariance is E[dx·dy] − E[dx]E[dy], left unclamped because it may be negative. If either
    // series is flat, the result is exactly 0, whatever residue sxy holds.
    double covariance() const {
        if (flat_x() || flat_y()) return 0.0;
        return sxy_ / n() - (sx_ / n()) * (sy_ / n());
    }

    // Raw sums of deviations from the anchors, for members that combine them their own way.
    double anchor_x() const { return ax_.value_or(0.0); }
    double anchor_y() const { return ay_.value_or(0.0); }
    // A raw sum reads 0 when its series is flat, matching the zero variance. sxy needs both series
    // to vary.
    double sx() const { return flat_x() ? 0.0 : sx_; }
    double sy() const { return flat_y() ? 0.0 : sy_; }
    double sxx() const { return flat_x() ? 0.0 : sxx_; }
    double syy() const { return flat_y() ? 0.0 : syy_; }
    double sxy() const { return flat_x() || flat_y() ? 0.0 : sxy_; }
    const RingWindow<std::pair<double, double>>& window() const { return window_; }

private:
    static double sq(double v) { return v * v; }
    double n() const { return static_cast<double>(window_.size()); }

    // add and remove use the same anchors, so a pair's terms cancel exactly on removal until the
    // next rebuild.
    void add(std::pair<double, double> v) {
        const double dx = v.first - *ax_;
        const double dy = v.second - *ay_;
        sx_ += dx;
        sy_ += dy;
        sxx_ += dx * dx;
        syy_ += dy * dy;
        sxy_ += dx * dy;
    }
    void remove(std::pair<double, double> v) {
        const double dx = v.first - *ax_;
        const double dy = v.second - *ay_;
        sx_ -= dx;
        sy_ -= dy;
        sxx_ -= dx * dx;
        syy_ -= dy * dy;
        sxy_ -= dx * dy;
    }

    // Both anchors become the window means, and all five sums are re-added from the stored pairs.
    // This runs only with a full window, so n() is the capacity.
    void reanchor() {
        double tx = 0.0, ty = 0.0;
        window_.for_each([&](const std::pair<double, double>& v) {
            tx += v.first;
            ty += v.second;
        });
        ax_ = tx / n();
        ay_ = ty / n();
        sx_ = sy_ = sxx_ = syy_ = sxy_ = 0.0;
        window_.for_each([&](const std::pair<double, double>& v) { add(v); });
        pushes_since_reanchor_ = 0;
    }

    RingWindow<std::pair<double, double>> window_;
    std::optional<double> ax_, ay_;
    double sx_ = 0.0, sy_ = 0.0, sxx_ = 0.0, syy_ = 0.0, sxy_ = 0.0;
    std::size_t pushes_since_reanchor_ = 0;
    FlatRun flat_x_, flat_y_;
};

}  // namespace ostrel
