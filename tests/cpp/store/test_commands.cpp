/*
 * Checks the store's text command interface and spec reading against exact answer strings. Helpers
 * build a Store from spec text and send each command string through Store::command, turning a
 * failure into "error: " plus its text, so successes and failures compare as strings. Cases cover
 * the command envelope, reader errors with line and column, the array forms of step feeds and
 * specs, the nesting limit, push and build output in JSON and CSV, feed consistency checks, and
 * the per-indicator feed requirements that assemble_feeds enforces. Most tests use a fresh Store;
 * Envelope runs all its cases in order on one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/engine/feeds.hpp"
#include "store/store.hpp"

using namespace ostrel::store;

namespace {

// One symbol and one close-price feature, enough for a Store to accept commands.
const char* MINIMAL = R"({"universe":["A"],"features":[{"kind":"price","field":"close"}]})";

// Returns "ok" when the spec text builds a Store, otherwise the error text without the "error: "
// prefix that run adds.
std::string spec_error(std::string_view text) {
    auto s = Store::from_spec_text(text);
    return s ? std::string("ok") : s.error().text();
}

std::string run(Store& store, std::string_view cmd) {
    auto r = store.command(cmd);
    return r ? *r : "error: " + r.error().text();
}

// Builds a Store from the given spec, MINIMAL by default, and reports the error text through
// EXPECT if building fails.
Store make(std::string_view spec = MINIMAL) {
    auto s = Store::from_spec_text(spec);
    EXPECT_TRUE(s) << s.error().text();
    return std::move(*s);
}

}  // namespace

TEST(Commands, Envelope) {
    // One store for every case; the only case that changes its spec, the successful set_spec,
    // comes last.
    Store store = make();
    // Unknown keys and trailing whitespace are ignored, a repeated "cmd" takes its last value, cmd
    // must be a string and matches case exactly, and a non-string build format still gives the
    // JSON table. Errors inside a command body carry the reader's message without line and column,
    // unlike syntax errors in the text itself. A repeated "universe" inside set_spec is accepted
    // here, while standalone spec text refuses it as a duplicate field.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"cmd":"version"})", R"({"version":"0.2.0"})"},
        {"{\"cmd\":\"version\",\"x\":[1,{}]} \t\r\n", R"({"version":"0.2.0"})"},
        {R"({"cmd":"VERSION"})", "error: bad spec: unknown cmd: VERSION"},
        {R"({"cmd":"push","cmd":"version"})", R"({"version":"0.2.0"})"},
        {"[]", "error: bad spec: missing \"cmd\""},
        {"{}", "error: bad spec: missing \"cmd\""},
        {R"({"cmd":1})", "error: bad spec: missing \"cmd\""},
        {R"({"cmd":null})", "error: bad spec: missing \"cmd\""},
        {"x", "error: parse: expected value at line 1 column 1"},
        {R"({"cmd":"version"} x)", "error: parse: trailing characters at line 1 column 19"},
        {R"({"cmd":"push","candle":{}})", "error: bad spec: missing string field \"symbol\""},
        {R"({"cmd":"push","symbol":5,"candle":{}})", "error: bad spec: missing string field \"symbol\""},
        {R"({"cmd":"push","symbol":"A"})", "error: bad spec: missing field \"candle\""},
        {R"({"cmd":"push","symbol":"A","candle":{"ts":1,"open":1,"high":2,"low":0.5,"close":1.5}})",
         "error: parse: missing field `volume`"},
        {R"({"cmd":"push","symbol":"A","candle":{"ts":1.0,"open":1,"high":2,"low":0.5,"close":1.5,"volume":1}})",
         "error: parse: invalid type: floating point `1.0`, expected i64"},
        {R"({"cmd":"push","symbol":"A","candle":[9223372036854775808,1,2,0.5,1.5,1]})",
         "error: parse: invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"cmd":"push","symbol":"A","candle":[1,1,2]})",
         "error: parse: invalid length 3, expected struct CandleInput with 6 elements"},
        {R"({"cmd":"push","symbol":"A","candle":[1,1,2,0.5,1.5,1,7]})",
         "error: parse: invalid length 7, expected fewer elements in array"},
        {R"({"cmd":"push","symbol":"A","candle":[1,1,2,0.5,1.5,1],"feeds":{"trades":[{"price":1,"size":1,"side":"BUY"}]}})",
         "error: parse: unknown variant `BUY`, expected one of `buy`, `sell`"},
        {R"({"cmd":"push_batch","symbol":"A","candles":5})", "error: parse: invalid type: integer `5`, expected a sequence"},
        {R"({"cmd":"build_batch"})", "error: bad spec: missing field \"data\""},
        {R"({"cmd":"build_batch","data":[]})", "error: parse: invalid type: sequence, expected a map"},
        {R"({"cmd":"build_batch","data":{"A":{}}})",
         "error: parse: data did not match any variant of untagged enum SymbolInputDoc"},
        {R"({"cmd":"build","format":"CSV"})", "error: output: unsupported format over FFI: CSV"},
        {R"({"cmd":"build","format":3})", R"({"columns":["price.close"],"index":[],"data":[],"rows":0})"},
        {R"({"cmd":"set_spec"})", "error: bad spec: missing field \"spec\""},
        {R"({"cmd":"set_spec","spec":{"universe":["A"],"features":[]}})", "error: bad spec: features is empty"},
        {R"({"cmd":"set_spec","spec":{"universe":["A"],"features":[{"kind":"price","field":"close"}],"output":{"csv":null,"json":null}}})",
         "error: parse: invalid value: map, expected map with a single key"},
        {R"({"cmd":"set_spec","spec":{"universe":["A"],"features":[{"kind":"price","field":"close"}],"output":{"csv":1}}})",
         "error: parse: invalid type: integer `1`, expected unit"},
        {R"({"cmd":"set_spec","spec":{"universe":["A"],"features":[{"kind":"price","field":"close"}],"warmup":null}})",
         "error: parse: invalid type: null, expected string or map"},
        {R"({"cmd":"set_spec","spec":{"universe":["A"],"universe":["B"],"features":[{"kind":"price","field":"close"}]}})",
         R"({"ok":true})"},
    };
    for (const auto& [cmd, expected] : cases) EXPECT_EQ(run(store, cmd), expected) << cmd;
}

// Escape errors carry the reader's position through both readings of a text.
TEST(Commands, HexEscapeErrors) {
    Store store = make();
    // Covers a high surrogate at the string's end, a low surrogate alone, a high surrogate
    // followed by a non-surrogate escape, and a non-hex digit.
    const std::pair<const char*, const char*> cases[] = {
        {R"(["\uD800"])", "parse: unexpected end of hex escape at line 1 column 9"},
        {R"(["\uDC00"])", "parse: lone leading surrogate in hex escape at line 1 column 8"},
        {R"(["\uD800\u0041"])", "parse: lone leading surrogate in hex escape at line 1 column 14"},
        {R"(["\u12G4"])", "parse: invalid escape at line 1 column 7"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(run(store, text), std::string("error: ") + expected) << text;
        // spec_error reads the same text as a spec, a separate reading from run's command path;
        // both must give the same message and column.
        EXPECT_EQ(spec_error(text), expected) << text;
    }
}

// Every member of the step feeds is optional without a default, so the array form holds all five.
TEST(Commands, StepFeedsArrayForm) {
    // Lengths 0, 1, 4 and 6 are refused with the expected count; only five elements, with nulls
    // and an empty list, are accepted.
    const std::pair<const char*, const char*> cases[] = {
        {"[100.5]", "error: parse: invalid length 1, expected struct StepFeeds with 5 elements"},
        {"[]", "error: parse: invalid length 0, expected struct StepFeeds with 5 elements"},
        {"[100.5,null,null,[]]", "error: parse: invalid length 4, expected struct StepFeeds with 5 elements"},
        {"[100.5,null,null,[],null,1]", "error: parse: invalid length 6, expected fewer elements in array"},
        {"[100.5,null,null,[],null]", R"({"ok":true})"},
    };
    for (const auto& [feeds, expected] : cases) {
        // Fresh store per case, so the series count below reflects this push alone.
        Store store = make();
        const std::string cmd = std::string(R"({"cmd":"push","symbol":"A","candle":[7,1,2,0.5,1.5,1],"feeds":)") +
                                feeds + "}";
        EXPECT_EQ(run(store, cmd), expected) << feeds;
        // Expected answers starting with 'e' are errors, which must leave no symbol stored; an
        // accepted push stores one.
        EXPECT_EQ(store.series().size(), expected[0] == 'e' ? 0u : 1u) << feeds;
    }
    Store store = make();
    // Pushes the accepted five-element form again to see where each position lands.
    run(store, R"({"cmd":"push","symbol":"A","candle":[7,1,2,0.5,1.5,1],"feeds":[100.5,null,null,[],null]})");
    const SymbolSeries& a = store.series().at("A");
    ASSERT_TRUE(a.reference && a.trades);
    // The reference entry takes its ts from the candle (7) and its close from the first element
    // (100.5).
    EXPECT_EQ(a.reference->at(0).ts, 7);
    EXPECT_EQ(a.reference->at(0).close, 100.5);
    // The empty list in the fourth position becomes one empty trades entry for the single candle.
    EXPECT_TRUE(a.trades->at(0).empty());
    // The null positions leave the other three feeds absent.
    EXPECT_FALSE(a.derivs || a.books || a.sections);
}

TEST(Commands, NestingBudget) {
    Store store = make();
    // 127 nested arrays parse, shown by the error coming from the envelope check rather than the
    // reader.
    const std::string ok = std::string(127, '[') + std::string(127, ']');
    EXPECT_EQ(run(store, ok), "error: bad spec: missing \"cmd\"");
    const std::string deep = std::string(128, '[') + std::string(128, ']');
    // One level more trips the reader's recursion limit; rfind(prefix, 0) == 0 checks only the
    // message start, so the column is not pinned.
    EXPECT_EQ(run(store, deep).rfind("error: parse: recursion limit exceeded at line 1 column ", 0), 0u);
}

TEST(Commands, SpecReadingFromText) {
    // Spec-text errors carry line and column, unlike errors inside a command body. The empty
    // string fails at column 0; semantic checks such as an empty universe, a zero horizon or
    // window, or an unknown indicator come without a position; null is accepted for window and
    // scaling but not for warmup; and a three-element array spec is accepted while a one-element
    // one is refused.
    const std::pair<const char*, const char*> cases[] = {
        {MINIMAL, "ok"},
        {"", "parse: EOF while parsing a value at line 1 column 0"},
        {R"({"universe":[],"features":[]})", "bad spec: universe is empty"},
        // A missing field is noticed on the closing brace; a feature's own fields only once the
        // whole feature is read, on the byte after it.
        {R"({"universe":["A"]})", "parse: missing field `features` at line 1 column 18"},
        {R"({"universe":["A"] })", "parse: missing field `features` at line 1 column 19"},
        {"{\"universe\":[\"A\"]\n}", "parse: missing field `features` at line 2 column 1"},
        {R"({"universe":["A"],"features":[{"kind":"price"}]})", "parse: missing field `field` at line 1 column 47"},
        {R"({"universe":["A"],"features":[{"kind":"price"},{"kind":"price","field":"close"}]})",
         "parse: missing field `field` at line 1 column 47"},
        {R"({"universe":["A"],"features":[{"kind":"price","field":"close"}],"labels":[{"kind":"triple_barrier","horizon":1,"up":1}]})",
         "parse: missing field `down` at line 1 column 119"},
        {R"({"universe":["A"],"universe":["B"],"features":[]})", "parse: duplicate field `universe` at line 1 column 28"},
        {R"({"universe":["A"],"features":[{"kind":"price","field":"close"}],"warmup":null})",
         "parse: expected value at line 1 column 74"},
        {R"({"universe":["A"],"features":[{"kind":"price","field":"close"}],"output":"xml"})",
         "parse: unknown variant `xml`, expected one of `json`, `csv`, `arrow`, `parquet` at line 1 column 78"},
        {R"({"universe":["A"],"features":[{"kind":"price","field":"close"}],"labels":[{"kind":"forward_return","horizon":-1}]})",
         "parse: invalid value: integer `-1`, expected usize at line 1 column 112"},
        {R"({"universe":["A"],"features":[{"kind":"price","field":"close"}],"labels":[{"kind":"forward_return","horizon":1.5}]})",
         "parse: invalid type: floating point `1.5`, expected usize at line 1 column 113"},
        {R"({"universe":["A"],"features":[{"name":"Sma"}]})", "parse: missing field `kind` at line 1 column 44"},
        {R"({"universe":["A"],"features":[{"kind":"indicator","name":"NoSuchThing"}]})",
         "unknown indicator: NoSuchThing: unknown indicator type: NoSuchThing"},
        {R"({"universe":["A"],"features":[{"kind":"price","field":"close"}],"labels":[{"kind":"forward_return","horizon":0}]})",
         "bad spec: label horizon must be > 0"},
        {R"({"universe":["A"],"features":[{"kind":"price","field":"close"}],"window":0})", "bad spec: window must be > 0"},
        {R"({"universe":["A"],"features":[{"kind":"price","field":"close"}],"window":null,"scaling":null})", "ok"},
        {R"({"universe":["A"],"features":[{"kind":"price","field":"close"}],"output":{"parquet":null}})", "ok"},
        {R"([["A"],null,[["price","open"]]])", "ok"},
        {R"([["A"]])", "parse: invalid length 1, expected struct FeatureSpec with 8 elements at line 1 column 6"},
        // A type error early in the text wins over a syntax error later in it.
        {R"({"universe":5,"features":[})", "parse: invalid type: integer `5`, expected a sequence at line 1 column 13"},
        {R"({"universe":["A"],"features":[{"kind":"price","field":"close"})",
         "parse: EOF while parsing a list at line 1 column 62"},
    };
    // Each text is read on its own through spec_error; no store persists between cases.
    for (const auto& [text, expected] : cases) EXPECT_EQ(spec_error(text), expected) << text;
}

TEST(Commands, PushAndBuild) {
    // An Sma of period 2, the close price, and a one-step forward return as label.
    Store store = make(R"({"universe":["A"],"features":[{"kind":"indicator","name":"Sma","params":[2]},
        {"kind":"price","field":"close"}],"labels":[{"kind":"forward_return","horizon":1}]})");
    // Symbols pushed out of order, including lowercase "a", each with candles at ts 1 to 3 and
    // closes 1, 2 and 4.
    for (const char* symbol : {"B", "A", "a", "AB"}) {
        const std::string cmd = std::string(R"({"cmd":"push_batch","symbol":")") + symbol +
                                R"(","candles":[[1,1,2,0.5,1,1],[2,2,3,1.5,2,1],[3,3,4,2.5,4,1]]})";
        EXPECT_EQ(run(store, cmd), R"({"ok":true})");
    }
    auto starts = [](const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; };
    const std::string built = run(store, R"({"cmd":"build"})");
    // The index lists symbols in byte order, A, AB, B, so lowercase "a" sorts after all of them;
    // the check stops partway into B's rows.
    EXPECT_PRED2(starts, built,
              R"J({"columns":["Sma(2)","price.close","fwd_return(1)"],"index":[{"symbol":"A","ts":1},{"symbol":"A","ts":2},)J"
              R"J({"symbol":"A","ts":3},{"symbol":"AB","ts":1},{"symbol":"AB","ts":2},{"symbol":"AB","ts":3},)J"
              R"J({"symbol":"B","ts":1},{"symbol":"B")J");
    // A's rows worked through: Sma(2) is null at ts 1, (1+2)/2 = 1.5 at ts 2 and (2+4)/2 = 3 at ts
    // 3; the forward return is (2-1)/1 = 1, then (4-2)/2 = 1, and null on the last row with no
    // next close.
    EXPECT_NE(built.find(R"("data":[[null,1,1],[1.5,2,1],[3,4,null],)"), std::string::npos) << built;
    // labels returns only the label column over the same index.
    EXPECT_PRED2(starts, run(store, R"({"cmd":"labels"})"), R"J({"columns":["fwd_return(1)"],"index":[{"symbol":"A","ts":1},)J");
    // CSV leads with symbol and ts and writes nulls as empty cells.
    EXPECT_PRED2(starts, run(store, R"({"cmd":"build","format":"csv"})"),
              "symbol,ts,Sma(2),price.close,fwd_return(1)\nA,1,,1,1\nA,2,1.5,2,1\nA,3,3,4,\nAB,1,");
    // A failed push changes nothing.
    EXPECT_EQ(run(store, R"({"cmd":"push","symbol":"A","candle":[4,1,1,1,1,1],"feeds":{"trades":5}})"),
              "error: parse: invalid type: integer `5`, expected a sequence");
    // The build after the failed push must be identical to the earlier one.
    EXPECT_EQ(run(store, R"({"cmd":"build"})"), built);
    // reset drops the stored candles but keeps the spec, so the columns remain with no rows.
    EXPECT_EQ(run(store, R"({"cmd":"reset"})"), R"({"ok":true})");
    EXPECT_EQ(run(store, R"({"cmd":"build"})"),
              R"J({"columns":["Sma(2)","price.close","fwd_return(1)"],"index":[],"data":[],"rows":0})J");
}

TEST(Commands, FeedChecks) {
    Store store = make(R"({"universe":["A"],"features":[{"kind":"price","field":"close"}]})");
    // The first push supplies a trades feed as an empty list and the second supplies none, leaving
    // one trades entry against two candles; neither push's answer is checked.
    run(store, R"({"cmd":"push","symbol":"BTC","candle":[1,1,1,1,1,1],"feeds":{"trades":[]}})");
    run(store, R"({"cmd":"push","symbol":"BTC","candle":[2,1,1,1,1,1]})");
    // The mismatch is reported at build, naming the symbol and both counts.
    EXPECT_EQ(run(store, R"({"cmd":"build"})"), "error: data: BTC: trades feed length 1 does not match 2 candles");
    // Bids given in rising price are refused for symbol X when build_batch checks the feed
    // entries.
    EXPECT_EQ(run(store,
                  R"({"cmd":"build_batch","data":{"X":{"candles":[[1,1,1,1,1,1]],"books":[{"bids":[[100,1],[101,1]],"asks":[[102,1]]}]}}})"),
              "error: data: X: malformed feed entry: invalid order book: bids must be strictly descending in price");
}

// Feed needs are checked by name.
TEST(Commands, FeedNeeds) {
    // A series with one candle and its trades member engaged; its other feeds stay empty.
    SymbolSeries with_trades;
    with_trades.candles = {ostrel::Candle{1, 1, 1, 1, 1, 1}};
    with_trades.trades.emplace(1);
    const std::vector<double> no_params;
    // Builds a Plan holding one evaluator for the named indicator with no parameters, runs
    // assemble_feeds on it, and returns "ok" or the error text.
    auto needs = [&](const char* name, const SymbolSeries& s) {
        Plan plan;
        plan.evaluators.push_back({name, &no_params, ostrel::find_creatable(name), true, {}});
        auto r = assemble_feeds("BTC", s, plan);
        return r ? std::string("ok") : r.error().text();
    };
    // The message names both trades and books even though trades is present.
    EXPECT_EQ(needs("KylesLambda", with_trades),
              "KylesLambda needs the trades and books feed, which this build does not supply");
    EXPECT_EQ(needs("Vpin", with_trades), "ok");
    // The same Vpin check fails on a series with no trades.
    EXPECT_EQ(needs("Vpin", SymbolSeries{}), "Vpin needs the trades feed, which this build does not supply");
    EXPECT_EQ(needs("Beta", with_trades), "Beta needs the reference feed, which this build does not supply");
    EXPECT_EQ(needs("FundingRate", with_trades), "FundingRate needs the derivs feed, which this build does not supply");
    EXPECT_EQ(needs("Microprice", with_trades), "Microprice needs the books feed, which this build does not supply");
    EXPECT_EQ(needs("AdvanceDecline", with_trades),
              "AdvanceDecline needs the sections feed, which this build does not supply");
    // With only trades present, these two also pass.
    EXPECT_EQ(needs("EstimatedLeverageRatio", with_trades), "ok");
    EXPECT_EQ(needs("Macd", with_trades), "ok");
    // An unknown name needs no feed.
    EXPECT_EQ(feed_need("NoSuchThing"), ostrel::FeedNeed::None);
}
