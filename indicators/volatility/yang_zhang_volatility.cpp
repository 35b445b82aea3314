/*
 * Estimates annualised Yang–Zhang variance from candles. For each candle after the first valid
 * one, it keeps three windows of equal length: overnight log moves from the previous close to the
 * open, open-to-close log moves, and Rogers–Satchell terms. Once the windows are full, their
 * sample variances and mean are blended with the fixed weight `k_` and passed to the annualiser.
 */
#include <algorithm>
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/log_return_source.hpp"
#include "indicators/blocks/sample_variance.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"
#include "indicators/rolling/anchored_moments.hpp"
#include "indicators/rolling/running_sum.hpp"
#include "indicators/volatility/annualiser.hpp"
#include "indicators/volatility/rogers_satchell_volatility.hpp"

namespace ostrel {
namespace {

// σ² = σ²(overnight) + k·σ²(open to close) + (1 − k)·mean Rogers–Satchell term, over N candles
// after the first, with k = 0.34/(1.34 + (N + 1)/(N − 1)).
class YangZhangVolatility {
public:
    static constexpr InputKind input = InputKind::Candle;

    static std::expected<YangZhangVolatility, CoreError> create(std::uint64_t period,
                                                                 std::uint64_t periods_per_year) {
        // This check runs before the shared period check because `k_` divides by N − 1, so N = 1
        // would divide by zero.
        if (period < 2) return std::unexpected(CoreError::invalid_period("Yang-Zhang period must be >= 2"));
        if (auto e = period_error(period)) return std::unexpected(*e);
        return YangZhangVolatility(period, periods_per_year);
    }

    std::optional<double> update(const Candle& c) {
        // The low is the smallest price of a valid candle: a positive low makes every log finite.
        if (!(c.low > 0.0)) return std::nullopt;
        // A candle rejected above never reaches this step, so the overnight move always starts
        // from the close of the last accepted candle.
        const std::optional<double> previous = previous_close_;
        previous_close_ = c.close;
        if (!previous) return std::nullopt;
        overnight_.push(log_ratio(c.open, *previous));
        open_close_.push(log_ratio(c.close, c.open));
        rs_.push(rogers_satchell_term(c));
        // All three windows are pushed in step, so once `rs_` is full the other two are full as
        // well.
        if (!rs_.full()) return std::nullopt;
        // The mean Rogers–Satchell term is clamped at zero before blending.
        const double rs_variance = std::max(0.0, rs_.sum() / n_);
        const double variance =
            sample_variance(overnight_) + k_ * sample_variance(open_close_) + (1.0 - k_) * rs_variance;
        return annualise_(variance);
    }

    // The extra candle is the first accepted one, which only stores its close.
    std::size_t warmup_period() const { return rs_.period() + 1; }

private:
    YangZhangVolatility(std::size_t period, std::uint64_t periods_per_year)
        : overnight_(period),
          open_close_(period),
          rs_(period),
          n_(static_cast<double>(period)),
          k_(0.34 / (1.34 + (n_ + 1.0) / (n_ - 1.0))),
          annualise_(periods_per_year) {}

    std::optional<double> previous_close_;
    AnchoredMoments overnight_;
    AnchoredMoments open_close_;
    RunningSum rs_;
    double n_;
    double k_;
    Annualiser annualise_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(YangZhangVolatility, ostrel::YangZhangVolatility::create(p.count(0), p.count(1)))
