/*
 * Streams closes through a MacdCore built from the fast, slow and signal periods and reports only
 * index 2 of its output, the histogram. create passes on any error from MacdCore::create
 * unchanged. update gives nothing until the core yields its first full output.
 */
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/macd_core.hpp"
#include "indicators/core/catalogue.hpp"

namespace ostrel {
namespace {

// The histogram alone: macd minus its signal.
class MacdHistogram {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<MacdHistogram, CoreError> create(std::uint64_t fast, std::uint64_t slow,
                                                          std::uint64_t signal) {
        auto core = MacdCore::create(fast, slow, signal);
        // The core's error is forwarded as is, so a bad period reads the same as for the full
        // MACD.
        if (!core) return std::unexpected(core.error());
        return MacdHistogram(*core);
    }

    std::optional<double> update(double x) {
        const auto out = core_.push(x);
        if (!out) return std::nullopt;
        // Index 2 is the histogram; the MACD and signal values at 0 and 1 are dropped.
        return (*out)[2];
    }

    std::size_t warmup_period() const { return core_.warmup_period(); }

private:
    explicit MacdHistogram(MacdCore core) : core_(core) {}
    MacdCore core_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(MacdHistogram, ostrel::MacdHistogram::create(p.count(0), p.count(1), p.count(2)))
