/*
 * Computes a stochastic of the CCI: each candle goes to a CCI, each CCI value enters a sliding
 * window that tracks its lowest and highest, and once that window is full the newest CCI is placed
 * within that range as a percentage.
 */
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/sliding_extremes.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"
#include "indicators/momentum/cci.hpp"

namespace ostrel {
namespace {

// Where the CCI stands within the range of its last N values, in percent; 50 when flat.
class StochasticCci {
public:
    static constexpr InputKind input = InputKind::Candle;

    static std::expected<StochasticCci, CoreError> create(std::uint64_t n) {
        if (auto e = period_error(n)) return std::unexpected(*e);
        return StochasticCci(n);
    }

    std::optional<double> update(const Candle& c) {
        const auto cci = cci_.update(c);
        if (!cci) return std::nullopt;
        range_.push(*cci);
        // No output until the window holds N CCI values, so the range always spans a full window.
        if (!range_.full()) return std::nullopt;
        const double lo = range_.lowest();
        const double hi = range_.highest();
        // A flat window would divide by zero, so the midpoint is returned.
        if (hi == lo) return 50.0;
        // For example, lo −100, hi 200 and cci 50 give 100·150/300 = 50.
        return 100.0 * (*cci - lo) / (hi - lo);
    }

    // Reported as 2N − 1 candles; N = 14 gives 27.
    std::size_t warmup_period() const { return static_cast<std::size_t>(2 * range_.period() - 1); }

private:
    explicit StochasticCci(std::uint64_t n) : cci_(n), range_(n) {}

    Cci cci_;
    SlidingExtremes range_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(StochasticCci, ostrel::StochasticCci::create(p.count(0)))
