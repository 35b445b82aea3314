/*
 * Scores two bars that open at about the same price: a bearish bar, then a long bullish bar
 * opening near its own low.
 */
#include "indicators/blocks/candle_pattern.hpp"
#include "indicators/core/catalogue.hpp"

namespace ostrel::candlestick {
namespace {

double separating_lines(const Bars<2>& b) {
    const Bar& p = b[0];
    const Bar& x = b[1];
    // Both opens must lie within 5% of p's range, so a p.range() of 4 allows a gap of 0.2.
    if (!(p.range() > 0.0 && std::fabs(x.o - p.o) <= 0.05 * p.range() && long_body(x, 0.5))) return 0.0;
    return either_way(b, [](const Bars<2>& k) {
        return k[1].bullish() && k[1].o - k[1].l <= 0.05 * k[1].range() && k[0].bearish();
    });
}

}  // namespace
}  // namespace ostrel::candlestick

OSTREL_FACTORY(SeparatingLines, candlestick::CandlePattern<2, candlestick::separating_lines>::create())
