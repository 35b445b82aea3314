/*
 * Computes a MACD whose two lines are volume-weighted averages of the close: every candle feeds
 * both averages, their difference goes into an exponential signal line, and the signal line
 * produces the MACD outputs. create validates all three periods before building either average.
 */
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/macd_core.hpp"
#include "indicators/blocks/vwma.hpp"
#include "indicators/core/catalogue.hpp"

namespace ostrel {
namespace {

// MACD of volume-weighted averages: Vwma(fast) − Vwma(slow) with an exponential signal.
// Over zero volumes each average is the plain mean of its closes (Vwma's own fallback).
class VolumeWeightedMacd {
public:
    static constexpr InputKind input = InputKind::Candle;

    static std::expected<VolumeWeightedMacd, CoreError> create(std::uint64_t fast, std::uint64_t slow,
                                                               std::uint64_t signal) {
        // Rejects the periods through convergence_error before any Vwma is created.
        if (auto e = convergence_error(FAST_SLOW_MESSAGE, fast, slow, signal)) return std::unexpected(*e);
        return VolumeWeightedMacd(*Vwma::create(fast), *Vwma::create(slow), signal);
    }

    std::optional<MacdOutputs> update(const Candle& c) {
        // Both averages take every candle, even when one is not ready yet, so they stay aligned on
        // the same candles.
        const auto fast = fast_.push(c.close, c.volume);
        const auto slow = slow_.push(c.close, c.volume);
        if (!fast || !slow) return std::nullopt;
        // The signal line receives the difference only once both averages have values.
        return signal_.push(*fast - *slow);
    }

    std::size_t warmup_period() const {
        // The slow average's warm-up plus signal − 1 more differences; for example, a slow warm-up
        // of 26 with signal 9 gives 34.
        return slow_.warmup_period() + static_cast<std::size_t>(signal_.period()) - 1;
    }

private:
    VolumeWeightedMacd(Vwma fast, Vwma slow, std::uint64_t signal) : fast_(fast), slow_(slow), signal_(signal) {}
    Vwma fast_;
    Vwma slow_;
    SignalLine signal_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(VolumeWeightedMacd, ostrel::VolumeWeightedMacd::create(p.count(0), p.count(1), p.count(2)))
