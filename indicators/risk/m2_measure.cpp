/*
 * Feeds each close into a fixed-length moment window and, once it is full, scales the
 * excess_per_deviation result by the benchmark deviation and adds back the risk-free rate. create
 * checks the period and both parameters before the private constructor runs, so update can rely on
 * a finite risk_free and a non-negative benchmark_sd.
 */
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"
#include "indicators/risk/excess_ratio.hpp"

namespace ostrel {
namespace {

// The Sharpe ratio rescaled to a benchmark's volatility and shifted back by the risk-free rate.
class M2Measure {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<M2Measure, CoreError> create(std::uint64_t period, double risk_free, double benchmark_sd) {
        if (period < 2) return std::unexpected(CoreError::invalid_period("m2 measure needs period >= 2"));
        if (auto e = period_error(period)) return std::unexpected(*e);
        // The negated form also rejects NaN for benchmark_sd. A benchmark_sd of 0 is accepted, and
        // then every computed ratio comes out as risk_free.
        if (!std::isfinite(risk_free) || !(std::isfinite(benchmark_sd) && benchmark_sd >= 0.0))
            return std::unexpected(CoreError::invalid_parameter(
                "risk_free must be finite and benchmark_stddev finite and non-negative"));
        return M2Measure(period, risk_free, benchmark_sd);
    }

    std::optional<double> update(double r) {
        // push returns false for a non-finite input and changes nothing. Such an input, and any
        // push before the window fills, yields no value.
        if (!moments_.push(r) || !moments_.full()) return std::nullopt;
        const auto sharpe = excess_per_deviation(moments_, risk_free_);
        // An empty excess_per_deviation result is reported as 0, not as risk_free.
        if (!sharpe) return 0.0;
        // Example: a ratio of 0.5, benchmark_sd 0.02 and risk_free 0.001 give 0.5 * 0.02 + 0.001 =
        // 0.011.
        return *sharpe * benchmark_sd_ + risk_free_;
    }

    std::size_t warmup_period() const { return moments_.period(); }

private:
    M2Measure(std::size_t n, double risk_free, double benchmark_sd)
        : moments_(n), risk_free_(risk_free), benchmark_sd_(benchmark_sd) {}

    AnchoredMoments moments_;
    double risk_free_;
    double benchmark_sd_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(M2Measure, ostrel::M2Measure::create(p.count(0), p.real(1), p.real(2)))
