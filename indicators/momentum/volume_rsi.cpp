/*
 * Computes Wilder's RSI over candle volume: each volume change is split into an up part and a down
 * part, each part is Wilder-smoothed, and the output is the up share of their sum in percent.
 * prev_ and has_prev_ carry the last volume between calls.
 */
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/wilder_smoother.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"

namespace ostrel {
namespace {

// Wilder's RSI applied to the candle volume.
class VolumeRsi {
public:
    static constexpr InputKind input = InputKind::Candle;

    static std::expected<VolumeRsi, CoreError> create(std::uint64_t n) {
        if (auto e = period_error(n)) return std::unexpected(*e);
        return VolumeRsi(n);
    }

    std::optional<double> update(const Candle& c) {
        const double v = c.volume;
        // The first candle only records its volume, because a change needs two of them.
        if (!has_prev_) {
            prev_ = v;
            has_prev_ = true;
            return std::nullopt;
        }
        // prev_ is updated before the smoothers run, so the next change is measured from this
        // candle even while no output is produced.
        const double d = v - prev_;
        prev_ = v;
        // Exactly one part is nonzero per step; an unchanged volume pushes 0 to both.
        const auto up = ups_.push(d > 0.0 ? d : 0.0);
        const auto down = downs_.push(d < 0.0 ? -d : 0.0);
        if (!up || !down) return std::nullopt;
        const double s = *up + *down;
        // Both parts smoothed to zero means no movement, so the neutral 50 is returned. For
        // example, up 3 and down 1 give 75.
        return s == 0.0 ? 50.0 : 100.0 * *up / s;
    }

    // N smoothed changes plus the first candle, which yields no change.
    std::size_t warmup_period() const { return static_cast<std::size_t>(ups_.period()) + 1; }

private:
    explicit VolumeRsi(std::uint64_t n) : ups_(n), downs_(n) {}

    WilderSmoother ups_;
    WilderSmoother downs_;
    double prev_ = 0.0;
    bool has_prev_ = false;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(VolumeRsi, ostrel::VolumeRsi::create(p.count(0)))
