/*
 * Computes Keltner channels: an EMA of the close as the middle band, with bands k times Wilder's
 * ATR over M candles above and below it. create rejects a bad period among n and m and a bad
 * multiplier. Output starts only once both blocks yield.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/exp_smoother.hpp"
#include "indicators/blocks/wilder_atr.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"

namespace ostrel {
namespace {

// EMA(N) of the close ± k·ATR(M).
class Keltner {
public:
    static constexpr InputKind input = InputKind::Candle;

    static std::expected<Keltner, CoreError> create(std::uint64_t n, std::uint64_t m, double k) {
        if (auto e = period_error(n, m)) return std::unexpected(*e);
        if (auto e = multiplier_error(k)) return std::unexpected(*e);
        return Keltner(n, m, k);
    }

    // upper, middle, lower.
    std::optional<std::array<double, 3>> update(const Candle& c) {
        // Both blocks are fed on every candle, even while one is still warming, so they warm in
        // parallel and the warmup is the longer of the two.
        const auto middle = ema_.push(c.close);
        const auto atr = atr_.update(c);
        if (!middle || !atr) return std::nullopt;
        const double width = k_ * *atr;
        return std::array<double, 3>{*middle + width, *middle, *middle - width};
    }

    std::size_t warmup_period() const { return std::max<std::size_t>(ema_.period(), atr_.period()); }

private:
    Keltner(std::uint64_t n, std::uint64_t m, double k) : ema_(n), atr_(m), k_(k) {}

    ExpSmoother ema_;
    WilderAtr atr_;
    double k_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(Keltner, ostrel::Keltner::create(p.count(0), p.count(1), p.real(2)))
