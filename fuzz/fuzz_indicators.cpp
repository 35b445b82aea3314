// The indicator library through `create_indicator`: a name from the catalogue (aliases too),
// parameters that include the extremes of every kind, and a stream of candles and feed records
// decoded from the input. Records other than candles are valid, as a build hands them over;
// candles are anything (NaN, infinities, zero and negative prices, rejected shapes).
//
// Findings besides crashes: the streaming path (`update` per step), the batch path (`run` over
// the whole series) and `run` over the series in two chunks disagreeing on any bit; named outputs
// that do not match the catalogue row.
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/fuzz_driver.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/core/registry.hpp"

namespace {

using namespace ostrel;
using ostrel::fuzz::check;

// Quiet NaN and positive infinity, used in the extremes table and also as the "no value" fill of
// the expected rows.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
// Caps the candles decoded from one input, which bounds the run time of the three indicator
// instances.
constexpr std::size_t MAX_STEPS = 400;

// The edges of every parameter kind and of the window limit.
constexpr double EXTREMES[] = {
    0.0, -0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 1e-20, 2.220446049250313e-16, 4.440892098500626e-16, 0.5, 0.999999,
    1.000000000000001, -1.0, -2147483648.0, 2147483647.0, 2147483648.0, 4294967295.0, 4294967296.0, 16777215.0,
    16777216.0, 16777217.0, 8388608.0, 1e15, 9.223372036854775e18, 1.8446744073709552e19, 1e300,
    std::numeric_limits<double>::max(), std::numeric_limits<double>::min(), 5e-324, Inf, -Inf, NaN, -1e300, 100.0,
    0.01, 1e-300, 33.0, 64.0, 1000.0,
};

// Reads the input front to back; past its end every read gives 0.
class Bytes {
public:
    // Borrows the input, so the bytes must outlive the reader.
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    std::uint8_t u8() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | u8() << 8); }
    // Reads eight bytes, and the first byte read lands in the lowest eight bits.
    std::uint64_t u64() {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= std::uint64_t{u8()} << (8 * i);
        return bits;
    }
    // Any bit pattern passes, so NaN payloads, subnormals and infinities all reach the indicators.
    double f64() { return std::bit_cast<double>(u64()); }
    // One byte picks an entry modulo the table size. With 40 entries, byte 41 picks the second
    // entry, -0.0.
    double extreme() { return EXTREMES[u8() % std::size(EXTREMES)]; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// One byte chooses the kind modulo 5, and the following bytes give the value. For example, 7
// selects kind 2, and a next byte of 96 then yields 96/64 = 1.5.
double parameter(Bytes& in) {
    switch (in.u8() % 5) {
        case 0: return in.extreme();
        case 1: return in.u8();                       // ordinary periods
        case 2: return in.u8() / 64.0;                // fractions and multipliers
        case 3: return static_cast<double>(in.u16());  // long windows
        default: return in.f64();
    }
}

// A price near `level`, or an extreme one.
double price(Bytes& in, double level) {
    // Bytes 0 to 239 step 0.05 around the level, centred on 120: byte 100 gives level − 1.0 and
    // byte 239 gives level + 5.95. Bytes 240 to 255 instead take the next byte as an extreme.
    const std::uint8_t b = in.u8();
    if (b >= 240) return in.extreme();
    return level + (static_cast<int>(b) - 120) * 0.05;
}

// Each feed whose flag is set holds one entry per step, indexed like candles. A feed whose flag is
// clear stays empty.
struct Series {
    std::vector<Candle> candles;
    std::vector<double> reference;
    std::vector<DerivativesTick> derivs;
    std::vector<OrderBook> books;
    std::vector<std::vector<TradePrint>> trades;
    std::vector<CrossSection> sections;
    bool has_reference = false, has_derivs = false, has_books = false, has_trades = false, has_sections = false;
};

DerivativesTick tick(Bytes& in, double level, std::int64_t ts) {
    DerivativesTick d;
    d.timestamp = ts;
    // A funding byte of 128 gives zero. Each size below is zero when its first byte is under 16,
    // and otherwise the next byte times 10.
    d.funding_rate = (static_cast<int>(in.u8()) - 128) * 1e-5;
    // std::max keeps 0.01 when the price is NaN, because the comparison with NaN is false.
    // Infinities pass through.
    d.mark_price = std::max(0.01, price(in, level));
    d.index_price = std::max(0.01, price(in, level));
    d.futures_price = std::max(0.01, price(in, level));
    for (double* v : {&d.open_interest, &d.long_size, &d.short_size, &d.taker_buy_volume, &d.taker_sell_volume,
                      &d.long_liquidation, &d.short_liquidation})
        *v = in.u8() < 16 ? 0.0 : in.u8() * 10.0;
    // A tick that fails validation is swapped for a fixed one with unit prices, so every
    // derivatives record that reaches the indicators is valid.
    if (!validate_derivatives_tick(d)) d = DerivativesTick{ts, 0.0, 1.0, 1.0, 1.0, 0, 0, 0, 0, 0, 0, 0};
    return d;
}

OrderBook book(Bytes& in, double level) {
    OrderBook b;
    // The best bid sits a cent below the level, at least 0.02, and the best ask sits one to eight
    // cents above the bid.
    double bid = std::max(0.02, level - 0.01), ask = bid + 0.01 * (1 + in.u8() % 8);
    // Each side gets one to four levels. Bids fall 0.1% per level, and asks rise 0.1% plus a cent.
    // A level's size is zero when its first byte is below 20.
    for (int n = 1 + in.u8() % 4, i = 0; i < n; ++i) {
        b.bids.push_back({bid, in.u8() < 20 ? 0.0 : in.u8() * 1.0});
        bid = bid * 0.999;
    }
    for (int n = 1 + in.u8() % 4, i = 0; i < n; ++i) {
        b.asks.push_back({ask, in.u8() < 20 ? 0.0 : in.u8() * 1.0});
        ask = ask * 1.001 + 0.01;
    }
    // A rejected book becomes a one-level book at 1.0 / 1.01.
    if (!validate_order_book(b)) b = OrderBook{{{1.0, 1.0}}, {{1.01, 1.0}}};
    return b;
}

std::vector<TradePrint> trades(Bytes& in, double level, std::int64_t ts) {
    std::vector<TradePrint> out;
    // Zero to three prints, stamped ts, ts+1 and so on. Prints failing validation are dropped, so
    // a step may carry none.
    for (int n = in.u8() % 4, i = 0; i < n; ++i) {
        TradePrint t{std::max(0.01, price(in, level)), in.u8() < 20 ? 0.0 : in.u8() * 0.5,
                     in.u8() & 1 ? Side::Buy : Side::Sell, ts + i};
        if (validate_trade(t)) out.push_back(t);
    }
    return out;
}

CrossSection section(Bytes& in, std::int64_t ts) {
    CrossSection s;
    s.timestamp = ts;
    // One to five members. A change byte of 128 is zero, and flag bits 0 and 1 set new high and
    // new low.
    for (int n = 1 + in.u8() % 5, i = 0; i < n; ++i) {
        CrossSectionMember m;
        m.change = (static_cast<int>(in.u8()) - 128) * 0.01;
        m.volume = in.u8() * 3.0;
        const std::uint8_t flags = in.u8();
        m.new_high = flags & 1;
        m.new_low = flags & 2;
        s.members.push_back(m);
    }
    return s;
}

Series decode_series(Bytes& in) {
    Series s;
    // The low five bits of the first byte switch the feeds on. The rest of the input is then read
    // step by step until it ends or MAX_STEPS candles exist.
    const std::uint8_t feeds = in.u8();
    s.has_reference = feeds & 1;
    s.has_derivs = feeds & 2;
    s.has_books = feeds & 4;
    s.has_trades = feeds & 8;
    s.has_sections = feeds & 16;
    std::int64_t ts = 1700000000000;
    double level = 100.0;
    while (!in.empty() && s.candles.size() < MAX_STEPS) {
        const std::uint8_t gap = in.u8();
        // Gap 255 reads a raw 64-bit timestamp, and 250 to 254 go back an hour. Otherwise the
        // clock moves forward 1 to 30 hours: gap 31 gives 31 % 30 = 1, so two hours.
        ts = gap == 255 ? static_cast<std::int64_t>(in.u64()) : gap >= 250 ? ts - 3600000 : ts + 3600000 * (1 + gap % 30);
        const std::uint8_t move = in.u8();
        // Moves of 250 and up jump the level to an extreme; other moves walk it by 0.02 per unit
        // away from 125. A non-finite level, or one of magnitude 1e12 or more, is reset to 100 so
        // the walk recovers.
        if (move >= 250) level = in.extreme();
        else if (std::isfinite(level) && std::abs(level) < 1e12) level += (static_cast<int>(move) - 125) * 0.02;
        else level = 100.0;
        Candle c;
        c.ts = ts;
        c.open = price(in, level);
        c.close = price(in, level);
        const double spread = in.u8() * 0.01;
        const std::uint8_t shape = in.u8();
        // Mostly well formed bars; the rest take their highs and lows as they come.
        c.high = shape < 200 ? std::max(c.open, c.close) + spread : price(in, level);
        c.low = shape < 200 ? std::min(c.open, c.close) - spread : price(in, level);
        const std::uint8_t vol = in.u8();
        // Volume bytes below 10 give zero, bytes of 250 and up give an extreme, and the rest give
        // their own value.
        c.volume = vol >= 250 ? in.extreme() : vol < 10 ? 0.0 : vol * 1.0;
        s.candles.push_back(c);
        // Feed records use a level kept finite and inside (0.02, 1e12), so an extreme candle level
        // does not spoil them.
        const double anchor = std::isfinite(level) && level > 0.02 && level < 1e12 ? level : 100.0;
        if (s.has_reference) {
            const std::uint8_t r = in.u8();
            s.reference.push_back(r >= 250 ? in.extreme() : anchor * 0.5 + (static_cast<int>(r) - 120) * 0.03);
        }
        if (s.has_derivs) s.derivs.push_back(tick(in, anchor, ts));
        if (s.has_books) s.books.push_back(book(in, anchor));
        if (s.has_trades) s.trades.push_back(trades(in, anchor, ts));
        if (s.has_sections) s.sections.push_back(section(in, ts));
    }
    return s;
}

// Keeps the candle columns together with the view that was taken from them.
struct Columns {
    CandleColumns candles;
    SeriesView view;
};

// The steps [from, to) of the series as a batch reads them.
Columns columns_of(const Series& s, std::size_t from, std::size_t to) {
    Columns c;
    c.candles = CandleColumns(std::span(s.candles).subspan(from, to - from));
    c.view = c.candles.view();
    // Each feed pointer is offset by from, so step 0 of the view is step from of the series.
    if (s.has_reference) c.view.reference = s.reference.data() + from;
    if (s.has_derivs) c.view.derivs = s.derivs.data() + from;
    if (s.has_books) c.view.books = s.books.data() + from;
    if (s.has_trades) c.view.trades = s.trades.data() + from;
    if (s.has_sections) c.view.sections = s.sections.data() + from;
    return c;
}

// Any two NaNs match, whatever their payloads. Other values match only bit for bit, so 0.0 and
// −0.0 differ.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

[[noreturn]] void mismatch(std::string_view name, std::span<const double> params, const char* path, std::size_t step,
                           std::size_t column, double expected, double got) {
    std::string p;
    // Parameters are joined with commas through to_string, which prints six decimals, so 1e-20
    // shows as 0.000000. The two values are printed with 17 significant digits.
    for (double v : params) p += (p.empty() ? "" : ",") + std::to_string(v);
    std::fprintf(stderr, "%.*s(%s): %s differs at step %zu column %zu: %.17g vs %.17g\n", static_cast<int>(name.size()),
                 name.data(), p.c_str(), path, step, column, expected, got);
    ostrel::fuzz::finding("streaming and batch paths disagree");
}

}  // namespace

// Input layout: two bytes pick the indicator, one byte the parameter count, then come the
// parameters, a chunking byte and the series.
void fuzz_one(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const auto rows = catalogue();
    const auto aliases = catalogue_aliases();
    // Names and aliases share one index. With 10 rows and 3 aliases, a value of 12 picks
    // aliases[2].
    const std::size_t pick = in.u16() % (rows.size() + aliases.size());
    const std::string_view name = pick < rows.size() ? rows[pick].name : aliases[pick - rows.size()].name;
    const CatalogueEntry* entry = find_creatable(name);
    check(entry != nullptr, "a catalogue name that creates nothing");

    std::vector<double> params;
    // The count ranges from zero to two more than the row's parameter count, so missing and
    // surplus parameters are tried too.
    for (std::size_t n = in.u8() % (entry->params.size() + 2), i = 0; i < n; ++i) params.push_back(parameter(in));
    const std::uint8_t chunking = in.u8();
    const Series series = decode_series(in);

    auto made = create_indicator(name, params);
    // Rejected parameters end the run, provided the error carries a message.
    if (!made) {
        check(!made.error().display().empty(), "a creation failure without a message");
        return;
    }
    // Each path gets its own instance, since each keeps its own state. Creation must also repeat
    // for the same name and parameters.
    auto again = create_indicator(name, params);
    auto chunked = create_indicator(name, params);
    check(again.has_value() && chunked.has_value(), "a creation that succeeds only once");
    Indicator& stream = **made;
    Indicator& batch = **again;
    Indicator& parts = **chunked;
    (void)stream.warmup_period();
    const std::size_t width = stream.output_count();
    check(width == entry->outputs.size(), "an output count that is not the catalogue row's");
    check(stream.input_kind() == entry->input, "an input kind that is not the catalogue row's");

    const std::size_t n = series.candles.size();
    // Row 0 holds the primary value, and rows 1 to width hold the outputs. Steps where update
    // yields nothing stay NaN, so run must write NaN there too.
    std::vector<std::vector<double>> expected(1 + width, std::vector<double>(n, NaN));
    const Columns whole = columns_of(series, 0, n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::optional<double> v = stream.update(whole.view.step(i));
        if (!v) continue;
        expected[0][i] = *v;
        const std::span<const double> outs = stream.last_outputs();
        const NamedOutputs named = stream.extra_outputs();
        // Positional and named outputs must both have the catalogue row's width, with names in the
        // row's order.
        check(outs.size() == width && named.size() == width, "named outputs of another count");
        for (std::size_t j = 0; j < width; ++j) {
            check(named[j].first == entry->outputs[j] && same(named[j].second, outs[j]), "named outputs that differ");
            expected[1 + j][i] = outs[j];
        }
        // When there are outputs, the primary value must equal the first output bit for bit.
        if (width > 0 && !same(*v, outs[0])) mismatch(name, params, "the primary value and first output", i, 0, outs[0], *v);
    }

    // Pre-filled with −1, so any cell that run never writes fails against the expected NaN or
    // value.
    std::vector<std::vector<double>> got(1 + width, std::vector<double>(n, -1.0));
    std::vector<double*> targets;
    for (auto& col : got) targets.push_back(col.data());
    batch.run(whole.view, targets);
    for (std::size_t j = 0; j <= width; ++j)
        for (std::size_t i = 0; i < n; ++i)
            if (!same(expected[j][i], got[j][i])) mismatch(name, params, "run", i, j, expected[j][i], got[j][i]);

    // Two chunks, some columns left out, as a live stream's push of several steps runs them.
    const std::size_t cut = n == 0 ? 0 : chunking % (n + 1);
    std::vector<std::vector<double>> part(1 + width, std::vector<double>(n, -1.0));
    std::vector<double*> first, second;
    for (std::size_t j = 0; j <= width; ++j) {
        // Row 0 is always written. Row j is written only when bit j % 8 of chunking is set, so row
        // 8 reuses bit 0. A null target asks run to leave that row out.
        const bool keep = j == 0 || ((chunking >> (j % 8)) & 1);
        first.push_back(keep ? part[j].data() : nullptr);
        second.push_back(keep ? part[j].data() + cut : nullptr);
    }
    const Columns head = columns_of(series, 0, cut), tail = columns_of(series, cut, n);
    // The same instance runs both chunks in order, so the state it carries across the cut must
    // reproduce one pass.
    parts.run(head.view, first);
    parts.run(tail.view, second);
    for (std::size_t j = 0; j <= width; ++j) {
        // Rows left out still hold −1 and are not compared.
        if (!first[j]) continue;
        for (std::size_t i = 0; i < n; ++i)
            if (!same(expected[j][i], part[j][i])) mismatch(name, params, "run in two chunks", i, j, expected[j][i], part[j][i]);
    }
}
