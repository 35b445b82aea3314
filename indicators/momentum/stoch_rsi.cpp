/*
 * Feeds each close to a Wilder RSI and each RSI value into a SlidingExtremes of its last K values.
 * It reports where the current RSI sits between the lowest and highest of them. Nothing is
 * returned until the RSI has values and the window holds K of them.
 */
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/sliding_extremes.hpp"
#include "indicators/blocks/wilder_rsi.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"

namespace ostrel {
namespace {

// Where the RSI stands within its range over the last K values, in percent; 50 when the
// RSI did not move.
class StochRsi {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<StochRsi, CoreError> create(std::uint64_t n, std::uint64_t k) {
        if (auto e = period_error(n, k)) return std::unexpected(*e);
        return StochRsi(n, k);
    }

    std::optional<double> update(double x) {
        const auto rsi = rsi_.push(x);
        if (!rsi) return std::nullopt;
        range_.push(*rsi);
        // The range is taken only over a full window of K RSI values.
        if (!range_.full()) return std::nullopt;
        const double lo = range_.lowest();
        const double span = range_.highest() - lo;
        // RSI 60 in a window from 40 to 80 gives 100·20/40 = 50; a zero span, which would divide
        // by zero, gives 50.
        return span == 0.0 ? 50.0 : 100.0 * (*rsi - lo) / span;
    }

    // For example, n 14 and k 14 give 28.
    std::size_t warmup_period() const { return static_cast<std::size_t>(rsi_.period() + range_.period()); }

private:
    StochRsi(std::uint64_t n, std::uint64_t k) : rsi_(n), range_(k) {}

    WilderRsi rsi_;
    SlidingExtremes range_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(StochRsi, ostrel::StochRsi::create(p.count(0), p.count(1)))
