/*
 * Historical volatility: closes become log returns, the last N returns feed a moment window, and
 * once that window is full its sample variance is passed to the annualiser. There are no other
 * state or ordering rules beyond that one pipeline.
 */
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/log_return_source.hpp"
#include "indicators/blocks/sample_variance.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"
#include "indicators/rolling/anchored_moments.hpp"
#include "indicators/volatility/annualiser.hpp"

namespace ostrel {
namespace {

// Annualised sample deviation of the last N log returns, in percent.
class HistoricalVolatility {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<HistoricalVolatility, CoreError> create(std::uint64_t period,
                                                                  std::uint64_t periods_per_year) {
        // A sample deviation needs at least two returns to measure any spread.
        if (period < 2)
            return std::unexpected(CoreError::invalid_period("historical volatility period must be >= 2"));
        if (auto e = period_error(period)) return std::unexpected(*e);
        return HistoricalVolatility(period, periods_per_year);
    }

    std::optional<double> update(double x) {
        const std::optional<double> r = returns_.push(x);
        // An input that yields no return does not enter the window.
        if (!r) return std::nullopt;
        window_.push(*r);
        if (!window_.full()) return std::nullopt;
        // Each value reads the window's current N returns, so it is available on every step once
        // the window is full.
        return annualise_(sample_variance(window_));
    }

    // This is one input more than the N returns the window must hold.
    std::size_t warmup_period() const { return window_.period() + 1; }

private:
    HistoricalVolatility(std::size_t period, std::uint64_t periods_per_year)
        : window_(period), annualise_(periods_per_year) {}

    LogReturnSource returns_;
    AnchoredMoments window_;
    Annualiser annualise_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(HistoricalVolatility, ostrel::HistoricalVolatility::create(p.count(0), p.count(1)))
