/*
 * Keeps the last period returns in a sorted window and, once it is full, reports tail_ratio over
 * them: the 95% quantile divided by the magnitude of the 5% quantile. A non-finite return is
 * dropped before it reaches the window.
 */
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"
#include "indicators/risk/tail_quantiles.hpp"

namespace ostrel {
namespace {

// Right tail over left tail: the 95% quantile over the magnitude of the 5% quantile.
class TailRatio {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<TailRatio, CoreError> create(std::uint64_t period) {
        if (period < 2) return std::unexpected(CoreError::invalid_period("tail ratio needs period >= 2"));
        if (auto e = period_error(period)) return std::unexpected(*e);
        return TailRatio(period);
    }

    std::optional<double> update(double r) {
        // Because the return is dropped here, a NaN neither fills the window nor evicts an older
        // value.
        if (!std::isfinite(r)) return std::nullopt;
        window_.push(r);
        if (!window_.full()) return std::nullopt;
        // tail_ratio has no value when the 5% quantile is exactly 0, and that case reports 0.
        return tail_ratio(window_).value_or(0.0);
    }

    std::size_t warmup_period() const { return window_.period(); }

private:
    explicit TailRatio(std::size_t n) : window_(n) {}

    SortedWindow window_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(TailRatio, ostrel::TailRatio::create(p.count(0)))
