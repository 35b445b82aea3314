/*
 * Builds the gator oscillator on top of an Alligator, which supplies three smoothed lines for each
 * candle. The oscillator reports the two absolute gaps between neighbouring lines and negates the
 * lower one so that it sits beneath the axis. Parameter checks and warm-up are left to the
 * Alligator.
 */
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <utility>

#include "indicators/blocks/alligator.hpp"
#include "indicators/core/catalogue.hpp"

namespace ostrel {
namespace {

// Gator oscillator: the gap between jaw and teeth above the axis, the gap between teeth and
// lips below it.
class GatorOscillator {
public:
    static constexpr InputKind input = InputKind::Candle;

    static std::expected<GatorOscillator, CoreError> create(std::uint64_t jaw, std::uint64_t teeth,
                                                            std::uint64_t lips) {
        auto lines = Alligator::create(jaw, teeth, lips);
        // Any error from the Alligator is returned unchanged.
        if (!lines) return std::unexpected(lines.error());
        return GatorOscillator(std::move(*lines));
    }

    // upper, lower.
    std::optional<std::array<double, 2>> update(const Candle& c) {
        const auto l = lines_.update(c);
        if (!l) return std::nullopt;
        // The lines are indexed jaw, teeth, lips. With jaw 10, teeth 8 and lips 9, the result is
        // {2, −1}.
        return std::array<double, 2>{std::fabs((*l)[0] - (*l)[1]), -std::fabs((*l)[1] - (*l)[2])};
    }

    std::size_t warmup_period() const { return lines_.warmup_period(); }

private:
    explicit GatorOscillator(Alligator lines) : lines_(std::move(lines)) {}
    Alligator lines_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(GatorOscillator, ostrel::GatorOscillator::create(p.count(0), p.count(1), p.count(2)))
