/*
 * Converts parsed JSON values into the store's market-data inputs: candles, trade prints, order
 * books, derivatives ticks, cross-sections, per-step feeds and whole per-symbol series. Each
 * record type has a constexpr field table of key, two flags and reader. doc::read_struct walks a
 * table, and doc::read_seq and doc::read_optional wrap readers for lists and nullable members, so
 * tables nest by calling one another's readers. Candles first try a fast path that accepts only
 * the exact expected shapes and fall back to the table on anything else. The public functions read
 * with a default Ctx and turn a failed Status into its message string.
 */
#include "store/documents/input_documents.hpp"

#include "store/documents/convert.hpp"

namespace ostrel::store {

namespace {

using doc::Ctx;
using doc::Status;
using json::Value;

// Order matters: the side reader maps index 0 to Buy and any other index to Sell.
constexpr std::string_view side_names[] = {"buy", "sell"};

// Each of these three adapts a pointer to member into a table reader, so a scalar member needs no
// lambda; e.g. f64_field<Candle, &Candle::open> reads a number into the record's open.
template <class R, double R::*M>
Status f64_field(const Ctx& c, const Value& v, R& r) {
    return doc::read_f64(c, v, r.*M);
}
template <class R, std::int64_t R::*M>
Status i64_field(const Ctx& c, const Value& v, R& r) {
    return doc::read_i64(c, v, r.*M);
}
template <class R, bool R::*M>
Status bool_field(const Ctx& c, const Value& v, R& r) {
    return doc::read_bool(c, v, r.*M);
}

// Six required candle members; this table runs only after read_plain_candle has rejected the
// value, so it is what produces any error message for a candle.
constexpr auto candle_desc = doc::describe_struct<Candle, 6>(
    "struct CandleInput", {{{"ts", true, true, i64_field<Candle, &Candle::ts>},
                            {"open", true, true, f64_field<Candle, &Candle::open>},
                            {"high", true, true, f64_field<Candle, &Candle::high>},
                            {"low", true, true, f64_field<Candle, &Candle::low>},
                            {"close", true, true, f64_field<Candle, &Candle::close>},
                            {"volume", true, true, f64_field<Candle, &Candle::volume>}}});

// Plain candles skip the field tables: an object with exactly the six keys, each once, or an
// array of the six values. Anything else goes through the tables, which give any message.
bool read_plain_f64(const Value& v, double& out) {
    // Any JSON number becomes a double; integers beyond 2^53 can lose precision here. Strings,
    // null and other kinds return false so the table path can report them.
    switch (v.kind()) {
        case json::Kind::u64: out = static_cast<double>(v.as_u64()); return true;
        case json::Kind::i64: out = static_cast<double>(v.as_i64()); return true;
        case json::Kind::f64: out = v.as_f64(); return true;
        default: return false;
    }
}

// Timestamps must be integers: a signed one as is, an unsigned one only up to INT64_MAX, so 2^63
// or any fractional number falls through to the table path.
bool read_plain_ts(const Value& v, std::int64_t& out) {
    if (v.kind() == json::Kind::i64) out = v.as_i64();
    else if (v.kind() == json::Kind::u64 && v.as_u64() <= static_cast<std::uint64_t>(INT64_MAX))
        out = static_cast<std::int64_t>(v.as_u64());
    else return false;
    return true;
}

bool read_plain_candle(const Value& v, Candle& c) {
    // A value flagged incomplete always goes to the table reader.
    if (v.incomplete()) return false;
    // Array form: exactly six elements in the order ts, open, high, low, close, volume; e.g.
    // [1700, 1, 2, 0.5, 1.5, 10].
    if (v.is_array()) {
        const auto e = v.elements();
        return e.size() == 6 && read_plain_ts(e[0], c.ts) && read_plain_f64(e[1], c.open) &&
               read_plain_f64(e[2], c.high) && read_plain_f64(e[3], c.low) && read_plain_f64(e[4], c.close) &&
               read_plain_f64(e[5], c.volume);
    }
    if (!v.is_object() || v.size() != 6) return false;
    // One bit per key; with exactly six members, no repeat and no unknown key, all six bits end up
    // set, so every field was written.
    unsigned seen = 0;
    for (const json::Member m : v.members()) {
        const std::string_view key = m.key.as_string();
        int f = -1;
        bool ok = false;
        if (key == "ts") f = 0, ok = read_plain_ts(*m.value, c.ts);
        else if (key == "open") f = 1, ok = read_plain_f64(*m.value, c.open);
        else if (key == "high") f = 2, ok = read_plain_f64(*m.value, c.high);
        else if (key == "low") f = 3, ok = read_plain_f64(*m.value, c.low);
        else if (key == "close") f = 4, ok = read_plain_f64(*m.value, c.close);
        else if (key == "volume") f = 5, ok = read_plain_f64(*m.value, c.volume);
        // !ok is tested first, so an unknown key (f still -1) returns before the shift by -1 is
        // evaluated; a bit already set in seen means a repeated key.
        if (!ok || (seen >> f & 1)) return false;
        seen |= 1u << f;
    }
    return true;
}

Status read_candle_record(const Ctx& c, const Value& v, Candle& out) {
    // When the fast path gives up part way, out may already hold some fields; the table reader
    // then runs on that same record.
    if (read_plain_candle(v, out)) return std::nullopt;
    return doc::read_struct(c, v, candle_desc, out);
}

// Each element goes through the fast path first, then the candle table.
Status read_candle_list(const Ctx& c, const Value& v, std::vector<Candle>& out) {
    return doc::read_seq(c, v, out, read_candle_record);
}

constexpr auto trade_desc = doc::describe_struct<TradePrint, 4>(
    "struct TradePrint",
    {{{"price", true, true, f64_field<TradePrint, &TradePrint::price>},
      {"size", true, true, f64_field<TradePrint, &TradePrint::size>},
      {"side", true, true,
       [](const Ctx& c, const Value& v, TradePrint& r) -> Status {
           // read_enum yields the index of the matched name in side_names.
           std::uint8_t i = 0;
           if (auto e = doc::read_enum(c, v, side_names, i)) return e;
           r.side = i == 0 ? Side::Buy : Side::Sell;
           return std::nullopt;
       }},
      {"timestamp", false, false, i64_field<TradePrint, &TradePrint::timestamp>}}});

constexpr auto level_desc = doc::describe_struct<Level, 2>(
    "struct Level",
    {{{"price", true, true, f64_field<Level, &Level::price>}, {"size", true, true, f64_field<Level, &Level::size>}}});

Status read_level(const Ctx& c, const Value& v, Level& out) { return doc::read_struct(c, v, level_desc, out); }

// bids and asks are lists of price/size levels, each level read through level_desc.
constexpr auto book_desc = doc::describe_struct<OrderBook, 2>(
    "struct OrderBook",
    {{{"bids", true, true, [](const Ctx& c, const Value& v, OrderBook& r) { return doc::read_seq(c, v, r.bids, read_level); }},
      {"asks", true, true,
       [](const Ctx& c, const Value& v, OrderBook& r) { return doc::read_seq(c, v, r.asks, read_level); }}}});

using Tick = DerivativesTick;
constexpr auto tick_desc = doc::describe_struct<Tick, 12>(
    "struct DerivativesTick", {{{"funding_rate", true, true, f64_field<Tick, &Tick::funding_rate>},
                                {"mark_price", true, true, f64_field<Tick, &Tick::mark_price>},
                                {"index_price", true, true, f64_field<Tick, &Tick::index_price>},
                                {"futures_price", true, true, f64_field<Tick, &Tick::futures_price>},
                                {"open_interest", true, true, f64_field<Tick, &Tick::open_interest>},
                                {"long_size", true, true, f64_field<Tick, &Tick::long_size>},
                                {"short_size", true, true, f64_field<Tick, &Tick::short_size>},
                                {"taker_buy_volume", true, true, f64_field<Tick, &Tick::taker_buy_volume>},
                                {"taker_sell_volume", true, true, f64_field<Tick, &Tick::taker_sell_volume>},
                                {"long_liquidation", true, true, f64_field<Tick, &Tick::long_liquidation>},
                                {"short_liquidation", true, true, f64_field<Tick, &Tick::short_liquidation>},
                                {"timestamp", false, false, i64_field<Tick, &Tick::timestamp>}}});

using Member = CrossSectionMember;
constexpr auto member_desc = doc::describe_struct<Member, 4>(
    "struct CrossSectionMember", {{{"change", true, true, f64_field<Member, &Member::change>},
                                   {"volume", true, true, f64_field<Member, &Member::volume>},
                                   {"new_high", false, false, bool_field<Member, &Member::new_high>},
                                   {"new_low", false, false, bool_field<Member, &Member::new_low>}}});

Status read_member(const Ctx& c, const Value& v, Member& out) { return doc::read_struct(c, v, member_desc, out); }

constexpr auto section_desc = doc::describe_struct<CrossSection, 2>(
    "struct CrossSection",
    {{{"members", true, true,
       [](const Ctx& c, const Value& v, CrossSection& r) { return doc::read_seq(c, v, r.members, read_member); }},
      {"timestamp", false, false, i64_field<CrossSection, &CrossSection::timestamp>}}});

// Binds a constexpr table as a template argument, turning it into a plain reader function that
// read_seq and read_optional can take like read_level.
template <class T, auto& Desc>
Status read_record(const Ctx& c, const Value& v, T& out) {
    return doc::read_struct(c, v, Desc, out);
}

Status read_trade_list(const Ctx& c, const Value& v, std::vector<TradePrint>& out) {
    // Trade lists have no fast path: every print goes through trade_desc.
    return doc::read_seq(c, v, out, read_record<TradePrint, trade_desc>);
}

template <class T, class Read>
auto optional_of(Read read) {
    return [read](const Ctx& c, const Value& v, std::optional<T>& out) { return doc::read_optional(c, v, out, read); };
}

// Every member is optional yet has no default, so the array form must hold all five.
constexpr auto feeds_desc = doc::describe_struct<StepFeeds, 5>(
    "struct StepFeeds",
    {{{"reference", false, true,
       [](const Ctx& c, const Value& v, StepFeeds& r) { return doc::read_optional(c, v, r.reference, doc::read_f64); }},
      {"deriv", false, true,
       [](const Ctx& c, const Value& v, StepFeeds& r) {
           return doc::read_optional(c, v, r.deriv, read_record<Tick, tick_desc>);
       }},
      {"orderbook", false, true,
       [](const Ctx& c, const Value& v, StepFeeds& r) {
           return doc::read_optional(c, v, r.orderbook, read_record<OrderBook, book_desc>);
       }},
      {"trades", false, true,
       [](const Ctx& c, const Value& v, StepFeeds& r) { return doc::read_optional(c, v, r.trades, read_trade_list); }},
      {"cross_section", false, true,
       [](const Ctx& c, const Value& v, StepFeeds& r) {
           return doc::read_optional(c, v, r.cross_section, read_record<CrossSection, section_desc>);
       }}}});

template <class T, auto& Desc>
Status read_record_list(const Ctx& c, const Value& v, std::vector<T>& out) {
    return doc::read_seq(c, v, out, read_record<T, Desc>);
}

// Thin forwarder so each nullable list in the series table reads through one call shape with its
// own element reader.
template <class T, class Read>
Status read_optional_list(const Ctx& c, const Value& v, std::optional<std::vector<T>>& out, Read read) {
    return doc::read_optional(c, v, out, read);
}

constexpr auto series_desc = doc::describe_struct<SymbolSeries, 6>(
    "struct SeriesDoc",
    {{{"candles", true, true,
       [](const Ctx& c, const Value& v, SymbolSeries& r) { return read_candle_list(c, v, r.candles); }},
      {"reference", false, true,
       [](const Ctx& c, const Value& v, SymbolSeries& r) {
           return read_optional_list(c, v, r.reference, read_candle_list);
       }},
      {"derivs", false, true,
       [](const Ctx& c, const Value& v, SymbolSeries& r) {
           return read_optional_list(c, v, r.derivs, read_record_list<Tick, tick_desc>);
       }},
      {"books", false, true,
       [](const Ctx& c, const Value& v, SymbolSeries& r) {
           return read_optional_list(c, v, r.books, read_record_list<OrderBook, book_desc>);
       }},
      {"trades", false, true,
       [](const Ctx& c, const Value& v, SymbolSeries& r) {
           // Each element of trades is itself a trade list, so the member holds a list of lists of
           // TradePrint.
           return read_optional_list(c, v, r.trades, [](const Ctx& c2, const Value& v2, auto& out) {
               return doc::read_seq(c2, v2, out, read_trade_list);
           });
       }},
      {"sections", false, true,
       [](const Ctx& c, const Value& v, SymbolSeries& r) {
           return read_optional_list(c, v, r.sections, read_record_list<CrossSection, section_desc>);
       }}}});

// Keeps only the message of a failed Status; whatever the value held by then is discarded.
template <class T>
std::expected<T, std::string> finish(Status status, T value) {
    if (status) return std::unexpected(std::move(status->message));
    return value;
}

}  // namespace

std::expected<Candle, std::string> read_candle(const Value& v) {
    Candle c;
    return finish(read_candle_record(Ctx{}, v, c), c);
}

std::expected<std::vector<Candle>, std::string> read_candles(const Value& v) {
    std::vector<Candle> out;
    Status s = read_candle_list(Ctx{}, v, out);
    return finish(std::move(s), std::move(out));
}

std::expected<StepFeeds, std::string> read_step_feeds(const Value& v) {
    StepFeeds f;
    Status s = doc::read_struct(Ctx{}, v, feeds_desc, f);
    return finish(std::move(s), std::move(f));
}

std::expected<SymbolSeries, std::string> read_symbol_input(const Value& v) {
    SymbolSeries series;
    // First shape: a bare candle array; then the series document; the reasons are not reported.
    if (v.is_array() && !read_candle_list(Ctx{}, v, series.candles)) return series;
    // The reset matters: a failed candle-list attempt can leave candles partly filled, and the
    // series table may also be read from an array.
    series = SymbolSeries{};
    if (!doc::read_struct(Ctx{}, v, series_desc, series)) return series;
    return std::unexpected(std::string("data did not match any variant of untagged enum SymbolInputDoc"));
}

std::expected<SeriesMap, std::string> read_series_map(const Value& v) {
    // Only an object is a map; e.g. an array yields "invalid type: " followed by doc::describe's
    // wording of it.
    if (!v.is_object()) return std::unexpected("invalid type: " + doc::describe(v) + ", expected a map");
    // A repeated symbol key: the last occurrence wins, before anything is converted.
    std::map<std::string_view, const Value*> latest;
    // The string_view keys point into v's members, so latest is usable only while v lives;
    // std::map also sorts the symbols.
    for (const json::Member m : v.members()) latest.insert_or_assign(m.key.as_string(), m.value);
    SeriesMap out;
    // Symbols are converted in sorted key order, and the first one that fails ends the whole map
    // with that symbol's message.
    for (const auto& [symbol, value] : latest) {
        auto series = read_symbol_input(*value);
        if (!series) return std::unexpected(std::move(series.error()));
        out.emplace(std::string(symbol), std::move(*series));
    }
    return out;
}

}  // namespace ostrel::store
