/*
 * Feeds the midpoint of each candle's high and low into a fast and a slow simple average and
 * reports the pair once both have a value. create requires two nonzero periods with the fast one
 * strictly shorter, builds both averages and passes on any error either reports. The warmup is
 * that of the slow average.
 */
#include <array>
#include <expected>
#include <optional>

#include "indicators/blocks/sma.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/rolling/midpoint.hpp"

namespace ostrel {
namespace {

// Two simple averages of the bar midpoints, reported once the longer one is full.
class TdMovingAverage {
public:
    static constexpr InputKind input = InputKind::Candle;

    static std::expected<TdMovingAverage, CoreError> create(std::uint64_t st1, std::uint64_t st2) {
        if (st1 == 0 || st2 == 0) return std::unexpected(CoreError::zero_period());
        // Equal periods are refused too, since the two outputs would then be the same average.
        if (st1 >= st2)
            return std::unexpected(
                CoreError::invalid_period("TD moving average ST1 period must be strictly less than ST2"));
        auto fast = Sma::create(st1);
        if (!fast) return std::unexpected(fast.error());
        auto slow = Sma::create(st2);
        if (!slow) return std::unexpected(slow.error());
        return TdMovingAverage(*fast, *slow);
    }

    std::optional<std::array<double, 2>> update(const Candle& k) {
        const double mid = midpoint(k.high, k.low);
        const auto fast = st1_.update(mid);
        const auto slow = st2_.update(mid);
        // Both averages are updated before this check, so neither skips a midpoint while the other
        // is still warming up.
        if (!fast || !slow) return std::nullopt;
        return std::array<double, 2>{*fast, *slow};
    }

    std::size_t warmup_period() const { return st2_.warmup_period(); }

private:
    TdMovingAverage(Sma st1, Sma st2) : st1_(std::move(st1)), st2_(std::move(st2)) {}
    Sma st1_;
    Sma st2_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(TdMovingAverage, TdMovingAverage::create(p.count(0), p.count(1)))
