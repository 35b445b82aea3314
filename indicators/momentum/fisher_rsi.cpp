/*
 * Maps Wilder's RSI of the close from 0–100 onto −1 to 1 and applies the Fisher transform, giving
 * no value while the RSI warms up.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/wilder_rsi.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"

namespace ostrel {
namespace {

// The Fisher transform of the RSI rescaled to (−1, 1), clamped short of ±1 so the logarithm
// stays finite.
class FisherRsi {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<FisherRsi, CoreError> create(std::uint64_t n) {
        if (auto e = period_error(n)) return std::unexpected(*e);
        return FisherRsi(n);
    }

    std::optional<double> update(double x) {
        const auto rsi = rsi_.push(x);
        if (!rsi) return std::nullopt;
        // The clamp bounds the output to about ±3.80: an RSI of 100 gives 0.5·ln(1.999/0.001) ≈
        // 3.80, and an RSI of 75 gives v = 0.5 and 0.5·ln 3 ≈ 0.549.
        const double v = std::clamp((*rsi - 50.0) / 50.0, -0.999, 0.999);
        return 0.5 * std::log((1.0 + v) / (1.0 - v));
    }

    std::size_t warmup_period() const { return rsi_.warmup_period(); }

private:
    explicit FisherRsi(std::uint64_t n) : rsi_(n) {}

    WilderRsi rsi_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(FisherRsi, ostrel::FisherRsi::create(p.count(0)))
