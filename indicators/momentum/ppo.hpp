/*
 * Computes the percentage price oscillator from an EmaSpread of fast and slow averages, returning
 * nothing until the spread yields a pair. The public constructor lets another indicator embed a
 * Ppo after doing its own checks.
 */
#pragma once

#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/macd_core.hpp"

namespace ostrel {

// Shared so PpoHistogram reports the same text when its periods fail the order check.
inline constexpr const char* PPO_ORDER_MESSAGE = "PPO fast period must be < slow period";

// Percentage price oscillator: 100·(EMA(fast) − EMA(slow))/EMA(slow), 0 when the slow
// average is 0.
class Ppo {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<Ppo, CoreError> create(std::uint64_t fast, std::uint64_t slow) {
        if (auto e = convergence_error(PPO_ORDER_MESSAGE, fast, slow)) return std::unexpected(*e);
        return Ppo(fast, slow);
    }

    // Periods validated by the caller.
    Ppo(std::uint64_t fast, std::uint64_t slow) : spread_(fast, slow) {}

    std::optional<double> update(double x) {
        const auto pair = spread_.push(x);
        if (!pair) return std::nullopt;
        // A zero slow average would divide by zero, so that step reads 0 whatever the fast value
        // is.
        if (pair->slow == 0.0) return 0.0;
        // For example, fast 102 and slow 100 give 2.
        return (pair->fast - pair->slow) * 100.0 / pair->slow;
    }

    std::size_t warmup_period() const { return spread_.warmup_period(); }

private:
    EmaSpread spread_;
};

}  // namespace ostrel
