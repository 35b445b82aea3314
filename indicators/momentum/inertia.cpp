/*
 * Feeds each candle's close into a relative-volatility stage and fits a least-squares line over
 * its last M outputs, returning the line's value at the newest point. The regression window
 * receives only the volatility values that exist, so its own warm-up starts after the volatility
 * stage's.
 */
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/regression_window.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"
#include "indicators/momentum/rvi_volatility.hpp"

namespace ostrel {
namespace {

// Inertia: the least-squares line of the last M relative-volatility values, at the newest.
class Inertia {
public:
    static constexpr InputKind input = InputKind::Candle;

    static std::expected<Inertia, CoreError> create(std::uint64_t n, std::uint64_t m) {
        auto rvi = RviVolatility::create(n);
        if (!rvi) return std::unexpected(rvi.error());
        if (m < 2) return std::unexpected(CoreError::invalid_period("linear regression needs period >= 2"));
        if (auto e = period_error(m)) return std::unexpected(*e);
        return Inertia(*rvi, m);
    }

    std::optional<double> update(const Candle& c) {
        const auto rvi = rvi_.update(c.close);
        // The short-circuit keeps line_ from receiving any input before rvi_ has a value.
        if (!rvi || !line_.push(*rvi) || !line_.full()) return std::nullopt;
        return line_.end_value();
    }

    // The first volatility value is also the regression window's first entry, so one step is
    // subtracted; for example, an RVI warm-up of 14 with M = 20 gives 33.
    std::size_t warmup_period() const { return rvi_.warmup_period() + line_.period() - 1; }

private:
    Inertia(RviVolatility rvi, std::uint64_t m) : rvi_(rvi), line_(m) {}

    RviVolatility rvi_;
    RegressionWindow line_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(Inertia, ostrel::Inertia::create(p.count(0), p.count(1)))
