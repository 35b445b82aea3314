/*
 * Computes a rolling Pearson correlation between the last N finite closes and their positions 0 …
 * N−1, so a steady rise gives +1 and a steady fall −1. The positions' spread depends only on N and
 * is computed once.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"
#include "indicators/rolling/flat_run.hpp"
#include "indicators/rolling/ring_window.hpp"

namespace ostrel {
namespace {

// Pearson correlation of the last N closes with their index, oldest first.
class CorrelationTrendIndicator {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<CorrelationTrendIndicator, CoreError> create(std::uint64_t n) {
        // This runs before period_error, so 0 and 1 both report this message rather than
        // ZeroPeriod.
        if (n < 2) return std::unexpected(CoreError::invalid_period("CTI needs period >= 2"));
        if (auto e = period_error(n)) return std::unexpected(*e);
        return CorrelationTrendIndicator(n);
    }

    std::optional<double> update(double x) {
        if (!std::isfinite(x)) return std::nullopt;
        window_.push(x);
        flat_.push(x);
        if (!window_.full()) return std::nullopt;
        // Equal closes have no correlation; the mean's rounding would fake a perfect one.
        if (flat_.covers(n_)) return 0.0;
        const double mean = window_.fold(0.0, [](double a, double v) { return a + v; }) /
                            static_cast<double>(n_);
        // Positions are centred on mid: for closes 1, 2, 3 the deviations are −1, 0, 1 against −1,
        // 0, 1, so sxy = 2, sxx = 2 and, with syy_ = 2, the result is 2 / √4 = 1.
        const double mid = (static_cast<double>(n_) - 1.0) / 2.0;
        double sxy = 0.0, sxx = 0.0, i = 0.0;
        window_.for_each([&](double v) {
            const double d = v - mean;
            sxy += d * (i - mid);
            sxx += d * d;
            i += 1.0;
        });
        const double den = std::sqrt(sxx * syy_);
        // This also catches a NaN product.
        if (!(den > 0.0)) return 0.0;
        // The clamp keeps rounding from pushing the ratio past ±1.
        return std::clamp(sxy / den, -1.0, 1.0);
    }
    std::size_t warmup_period() const { return n_; }

private:
    explicit CorrelationTrendIndicator(std::uint64_t n) : n_(n), window_(n) {
        const double m = static_cast<double>(n);
        const double sum_i = m * (m - 1.0) / 2.0;
        const double sum_ii = (2.0 * m - 1.0) * m * (m - 1.0) / 6.0;
        // Sum of squared deviations of 0 … N−1 from their mean; for N = 3 it is 5 − 9/3 = 2.
        syy_ = sum_ii - sum_i * sum_i / m;
    }
    std::size_t n_;
    RingWindow<double> window_;
    FlatRun flat_;
    double syy_ = 0.0;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(CorrelationTrendIndicator, ostrel::CorrelationTrendIndicator::create(p.count(0)))
