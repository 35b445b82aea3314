/*
 * Serialises a store's spec and every held series into one byte string, so two states can be
 * compared by plain string equality. Fingerprint appends raw 8-byte integers and the bit patterns
 * of doubles. add_spec, add_candle and fingerprint feed it in a fixed field order. Length prefixes
 * on texts and sequences, plus presence flags on optionals, keep neighbouring fields from running
 * together. Doubles go in by bit pattern, so signed zeros and NaN payloads count as differences.
 */
#pragma once
// The state of a store (its spec and every held series) as bytes, to compare two states exactly.
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "store/store.hpp"

namespace ostrel::fuzz {

using namespace ostrel::store;

class Fingerprint {
public:
    // Writes the value in the host's in-memory byte order, so fingerprints compare only between
    // runs on the same byte order.
    void u64(std::uint64_t v) { out_.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void f64(double v) { u64(std::bit_cast<std::uint64_t>(v)); }
    // The length prefix keeps "ab","c" apart from "a","bc".
    void text(std::string_view s) {
        u64(s.size());
        out_.append(s);
    }
    // Writes a 0 or 1 presence flag, then the contents only when present.
    template <class T, class Each>
    void opt(const std::optional<T>& v, Each each) {
        u64(v.has_value());
        if (v) each(*v);
    }
    // Moves the buffer out, so each Fingerprint yields one result.
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

inline void add_candle(Fingerprint& f, const Candle& c) {
    f.u64(static_cast<std::uint64_t>(c.ts));
    for (double v : {c.open, c.high, c.low, c.close, c.volume}) f.f64(v);
}

inline void add_spec(Fingerprint& f, const FeatureSpec& spec) {
    f.u64(spec.universe.size());
    for (const auto& u : spec.universe) f.text(u);
    f.opt(spec.timeframe, [&](const std::string& t) { f.text(t); });
    f.u64(spec.features.size());
    for (const Feature& feature : spec.features) {
        // The variant index goes first, so alternatives with equal contents still differ.
        // Alternatives other than the three handled add only their index.
        f.u64(feature.index());
        if (const auto* i = std::get_if<IndicatorFeature>(&feature)) {
            f.text(i->name);
            f.u64(i->params.size());
            for (double p : i->params) f.f64(p);
            f.opt(i->field, [&](const std::string& t) { f.text(t); });
        } else if (const auto* p = std::get_if<PriceFeature>(&feature)) {
            f.u64(static_cast<std::uint64_t>(p->field));
        } else if (const auto* m = std::get_if<MicrostructureFeature>(&feature)) {
            f.text(m->metric);
            f.u64(m->params.size());
            for (double p : m->params) f.f64(p);
        }
    }
    f.u64(spec.labels.size());
    for (const Label& label : spec.labels) {
        // Labels follow the same scheme: index first, then the fields of the two known kinds.
        f.u64(label.index());
        if (const auto* r = std::get_if<ForwardReturnLabel>(&label)) {
            f.u64(r->horizon);
            f.u64(r->log);
        } else if (const auto* t = std::get_if<TripleBarrierLabel>(&label)) {
            f.u64(t->horizon);
            f.f64(t->up);
            f.f64(t->down);
        }
    }
    f.opt(spec.window, [&](std::uint64_t w) { f.u64(w); });
    f.u64(static_cast<std::uint64_t>(spec.output));
    f.opt(spec.scaling, [&](ScalingMode m) { f.u64(static_cast<std::uint64_t>(m)); });
    f.u64(static_cast<std::uint64_t>(spec.warmup));
}

inline std::string spec_fingerprint(const FeatureSpec& spec) {
    Fingerprint f;
    add_spec(f, spec);
    return f.take();
}

// Everything the store holds.
inline std::string fingerprint(const Store& store) {
    Fingerprint f;
    add_spec(f, store.spec());
    f.u64(store.series().size());
    // Series are written in the order series() yields them, each prefixed by its symbol.
    for (const auto& [symbol, s] : store.series()) {
        f.text(symbol);
        f.u64(s.candles.size());
        for (const Candle& c : s.candles) add_candle(f, c);
        f.opt(s.reference, [&](const std::vector<Candle>& r) {
            f.u64(r.size());
            for (const Candle& c : r) add_candle(f, c);
        });
        f.opt(s.derivs, [&](const std::vector<DerivativesTick>& d) {
            f.u64(d.size());
            for (const DerivativesTick& t : d) {
                f.u64(static_cast<std::uint64_t>(t.timestamp));
                for (double v : {t.funding_rate, t.mark_price, t.index_price, t.futures_price, t.open_interest,
                                 t.long_size, t.short_size, t.taker_buy_volume, t.taker_sell_volume,
                                 t.long_liquidation, t.short_liquidation})
                    f.f64(v);
            }
        });
        f.opt(s.books, [&](const std::vector<OrderBook>& books) {
            f.u64(books.size());
            for (const OrderBook& b : books)
                for (const auto* side : {&b.bids, &b.asks}) {
                    f.u64(side->size());
                    for (const Level& l : *side) {
                        f.f64(l.price);
                        f.f64(l.size);
                    }
                }
        });
        f.opt(s.trades, [&](const std::vector<std::vector<TradePrint>>& steps) {
            f.u64(steps.size());
            for (const auto& trades : steps) {
                f.u64(trades.size());
                for (const TradePrint& t : trades) {
                    f.f64(t.price);
                    f.f64(t.size);
                    f.u64(static_cast<std::uint64_t>(t.side));
                    f.u64(static_cast<std::uint64_t>(t.timestamp));
                }
            }
        });
        f.opt(s.sections, [&](const std::vector<CrossSection>& sections) {
            f.u64(sections.size());
            for (const CrossSection& c : sections) {
                f.u64(static_cast<std::uint64_t>(c.timestamp));
                f.u64(c.members.size());
                for (const CrossSectionMember& m : c.members) {
                    f.f64(m.change);
                    f.f64(m.volume);
                    // The four flags are packed into bits 0 to 3 of one word.
                    f.u64(m.new_high | m.new_low << 1 | m.above_ma << 2 | m.bullish << 3);
                }
            }
        });
    }
    return f.take();
}

}  // namespace ostrel::fuzz
