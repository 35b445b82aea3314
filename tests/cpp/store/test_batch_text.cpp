// Batch commands read straight from their text against the document path.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <string>
#include <vector>

#include "store/documents/batch_text.hpp"
#include "store/documents/input_documents.hpp"
#include "store/store.hpp"

using namespace ostrel;
using namespace ostrel::store;

namespace {

// Spec with symbols A and B, a close-price feature and an Sma of period 2; every Store in these
// tests starts from it, so the plain and generic forms of a command run against the same plan.
const char* SPEC = R"({"universe":["A","B"],"features":[{"kind":"price","field":"close"},{"kind":"indicator","name":"Sma","params":[2]}]})";

// Returns the command's answer text, or "error: " followed by the error's text, so successes and
// failures compare as plain strings with EXPECT_EQ.
std::string run(Store& store, std::string_view cmd) {
    auto r = store.command(cmd);
    return r ? *r : "error: " + r.error().text();
}

// The same command with a leading unknown key, which the plain shape refuses.
std::string generic_form(std::string_view cmd) { return "{\"unread\":0," + std::string(cmd.substr(1)); }

// Compares two candle lists on bit patterns rather than with ==, so 0.0 against -0.0 counts as a
// difference and the text path must reproduce every rounding of the document path exactly.
bool same_bits(const std::vector<Candle>& a, const std::vector<Candle>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Candle &x = a[i], &y = b[i];
        if (x.ts != y.ts) return false;
        // Pointer-to-member loop over the five double fields; ts is an integer and is compared
        // directly above.
        for (auto m : {&Candle::open, &Candle::high, &Candle::low, &Candle::close, &Candle::volume})
            if (std::bit_cast<std::uint64_t>(x.*m) != std::bit_cast<std::uint64_t>(y.*m)) return false;
    }
    return true;
}

// Both paths over one candle list: the text path takes it only when the documents agree.
void compare_paths(const std::string& list, bool plain) {
    // Wraps the list in a push_batch command so read_batch_command sees the whole text as the
    // store would receive it.
    const auto fast = read_batch_command(R"({"cmd":"push_batch","symbol":"A","candles":)" + list + "}");
    // The text path must accept exactly the cases marked plain and refuse all others; a refusal
    // ends the check below, since only an accepted list has candles to compare.
    ASSERT_EQ(fast.has_value(), plain) << list;
    const json::ParseResult parsed = json::parse(list);
    if (!fast) return;
    ASSERT_FALSE(parsed.error) << list;
    // The document path's reading of the same list is the reference: it must succeed whenever the
    // text path did, and give the same bits.
    const auto dom = read_candles(*parsed.document.root());
    ASSERT_TRUE(dom) << list;
    EXPECT_TRUE(same_bits(*fast->candles, *dom)) << list;
}

}  // namespace

TEST(BatchText, CandleListsTakeTheTextPathOnlyInThePlainShape) {
    // Accepted cases mix array and object candles, any key order, whitespace, exponents, -0 as a
    // price and integers too large for i64 in price fields. Refused cases include ts spelled -0 or
    // 1.0 or past the i64 range, wrong element counts, null or string values, trailing commas,
    // leading zeros, a bare trailing dot, missing, extra, duplicate or escaped keys, an unclosed
    // list and elements that are not candles.
    const std::pair<const char*, bool> cases[] = {
        {"[]", true},
        {" [ ] ", true},
        {R"([{"ts":1,"open":1,"high":2,"low":0.5,"close":1.5,"volume":10}])", true},
        {R"([{"volume":10,"close":1.5,"low":0.5,"high":2,"open":1,"ts":-1}])", true},
        {"[[1,1,2,0.5,1.5,10],[2,1e2,2E-3,-0,0.1e1,12345678901234567890123]]", true},
        {" [ [ 1 , 1 , 2 , 0.5 , 1.5 , 10 ] ,\n\t{ \"ts\" : 2 , \"open\" : 1 , \"high\" : 2 , \"low\" : 0.5 , "
         "\"close\" : 1.5 , \"volume\" : 1e400 } ] ",
         false},  // 1e400 is out of range
        {"[[9223372036854775807,1,1,1,1,1],[-9223372036854775808,1,1,1,1,1]]", true},
        {"[[1,0.1,0.30000000000000004,123.456789012345,1e-320,18446744073709551615]]", true},
        {"[[9223372036854775808,1,2,0.5,1.5,1]]", false},
        {"[[-0,1,2,0.5,1.5,1]]", false},
        {"[[1.0,1,2,0.5,1.5,1]]", false},
        {"[[1,1,2,0.5,1.5]]", false},
        {"[[1,1,2,0.5,1.5,1,7]]", false},
        {"[[1,1,2,0.5,1.5,null]]", false},
        {"[[1,1,2,0.5,1.5,\"1\"]]", false},
        {"[[1,1,2,0.5,1.5,1],]", false},
        {"[[1,1,2,0.5,1.5,01]]", false},
        {"[[1,1,2,0.5,1.5,1.]]", false},
        {R"([{"ts":1,"open":1,"high":2,"low":0.5,"close":1.5}])", false},
        {R"([{"ts":1,"open":1,"high":2,"low":0.5,"close":1.5,"volume":1,"x":0}])", false},
        {R"([{"ts":1,"open":1,"high":2,"low":0.5,"close":1.5,"close":1}])", false},
        {R"([{"ts":1,"open":1,"high":2,"low":0.5,"close":1.5,"vol\u0075me":1}])", false},
        {R"([{"ts":1,"open":1,"high":2,"low":0.5,"close":1.5,"volume":1})", false},
        {"[1]", false},
        {"{}", false},
    };
    // Each case goes through compare_paths on its own; no store is involved in this test.
    for (const auto& [list, plain] : cases) compare_paths(list, plain);
}

// Array candles among enough text for the block reading of compact candles (64 bytes and the
// number scan's reach): odd numbers and spacings in one candle of many, read as the document
// path reads them, or refused where it fails, with the same answer from the store.
TEST(BatchText, ArrayCandlesWithOddNumbersReadAsTheDocumentsReadThem) {
    // A plain 57-character candle with a 13-digit ts; five of these around the odd one make a list
    // long enough to span several 64-byte blocks.
    const std::string usual = "[1700000000000,10000.25,10001.5,9999.75,10000.5,123456.7]";
    // Each entry is one odd candle and whether the text path should take it. Taken: signed zeros
    // in prices, i64 extremes as ts with out-of-range integers in price fields, digits past double
    // precision, exponents including 1e-400, and loose whitespace. Refused: ts as -0, 1.0 or past
    // i64, malformed numbers, wrong counts, 1e400, stray characters, a nested array, a mismatched
    // bracket and a string.
    const std::pair<const char*, bool> odd[] = {
        {"[1,-0.0,0.0,-0.5,0,0]", true},
        {"[-9223372036854775808,1,1,1,1,-9223372036854775809]", true},
        {"[9223372036854775807,1234567890123456789,12345678901234567890,18446744073709551616,1,1]", true},
        {"[1,9007199254740993.0,1234567890123456.1,12345678901234567.5,0.000000000000000001,1]", true},
        {"[1,0.1234567890123456789,1234567890.123456789,-12345678.87654321,1,1]", true},
        {"[1,1e5,1E-3,-2.5e+2,1e-400,1]", true},
        {"[ 1 , 2 ,\n3,\t4\r, 5 ,6 ]", true},
        {"[1,2,3,4,5,6 ]", true},
        {"[-0,1,1,1,1,1]", false},
        {"[1.0,1,1,1,1,1]", false},
        {"[9223372036854775808,1,1,1,1,1]", false},
        {"[1,01,1,1,1,1]", false},
        {"[1,-01,1,1,1,1]", false},
        {"[1,1.,1,1,1,1]", false},
        {"[1,.5,1,1,1,1]", false},
        {"[1,1.2.3,1,1,1,1]", false},
        {"[1,1-2,1,1,1,1]", false},
        {"[1,--1,1,1,1,1]", false},
        {"[1,-,1,1,1,1]", false},
        {"[1,,1,1,1,1]", false},
        {"[1,1,1,1,1]", false},
        {"[1,1,1,1,1,1,1]", false},
        {"[1,1,1,1,1,1e400]", false},
        {"[1,1,1,1,1,1x]", false},
        {"[1,1,1,1,1,[1]]", false},
        {"[1,1,1,1,1,1}", false},
        {"[1,1,1,1,1,\"1\"]", false},
    };
    for (const auto& [candle, plain] : odd) {
        for (const int place : {0, 3}) {  // first, or among others
            std::string list = "[";
            // Builds six comma-separated candles, the odd one at index place and the usual one
            // everywhere else.
            for (int k = 0; k < 6; ++k) list += (k ? "," : "") + (k == place ? std::string(candle) : usual);
            list += "]";
            compare_paths(list, plain);
            // The same list as both symbols' data in build_batch checks the data-map route of the
            // text path as well as push_batch.
            const std::string cmd = R"({"cmd":"build_batch","data":{"A":)" + list + R"(,"B":)" + list + "}}";
            EXPECT_EQ(read_batch_command(cmd).has_value(), plain) << cmd;
            // Two fresh stores, so store a (plain text) and store b (generic form) answer from
            // identical state.
            auto a = Store::from_spec_text(SPEC), b = Store::from_spec_text(SPEC);
            ASSERT_TRUE(a && b);
            const json::ParseResult parsed = json::parse(cmd);
            // When the command is not valid JSON, store a must give the reader's parse error
            // verbatim; otherwise its answer must equal store b's answer to the generic form,
            // which the text path refuses.
            EXPECT_EQ(run(*a, cmd), parsed.error ? "error: parse: " + parsed.error->text() : run(*b, generic_form(cmd)))
                << cmd;
        }
    }
    // Cut anywhere, the text path refuses what the reader refuses, and the store answers with
    // the reader's error and position.
    std::string list = "[";
    // Four usual candles, which the full push_batch command below wraps.
    for (int k = 0; k < 4; ++k) list += (k ? "," : "") + usual;
    list += "]";
    const std::string whole = R"({"cmd":"push_batch","symbol":"A","candles":)" + list + "}";
    // Every proper prefix, from one byte short down to the lone opening brace; each is
    // unterminated JSON, which the ASSERT below confirms before the store's message is compared.
    for (std::size_t size = whole.size() - 1; size > 0; --size) {
        const std::string cut = whole.substr(0, size);
        EXPECT_FALSE(read_batch_command(cut)) << cut;
        auto store = Store::from_spec_text(SPEC);
        ASSERT_TRUE(store);
        const json::ParseResult parsed = json::parse(cut);
        ASSERT_TRUE(parsed.error) << cut;
        // The store must report exactly the reader's parse message, including its line and column.
        EXPECT_EQ(run(*store, cut), "error: parse: " + parsed.error->text()) << cut;
    }
}

TEST(BatchText, RandomSpellingsReadAsTheDocumentsReadThem) {
    // Fixed seed, so the 3000 rounds are the same on every run and a failing list can be
    // reproduced.
    std::mt19937_64 rng(11);
    // Returns one number spelling; with integer set only the first two kinds are drawn, so ts
    // always gets a plain decimal integer while price fields get all six kinds.
    const auto number = [&](bool integer) {
        // Spellings at the edges: signed zero, large and tiny magnitudes, an integer past the u64
        // range, one past 2^53, and an uppercase exponent with a plus sign.
        static const char* specials[] = {"0", "-0", "1e308", "4.9e-324", "2.2250738585072011e-308",
                                         "18446744073709551616", "0.1", "9007199254740993", "1E+2"};
        char buf[64];
        switch (rng() % (integer ? 2 : 6)) {
            // A random i64 shifted right by 0 to 63 bits gives both signs and every width from
            // full 64-bit down to 0 or -1.
            case 0: return std::to_string(static_cast<std::int64_t>(rng()) >> (rng() % 64));
            // Integers from -1000000 to 999999.
            case 1: return std::to_string(static_cast<std::int64_t>(rng() % 2000000) - 1000000);
            case 2: return std::string(specials[rng() % std::size(specials)]);
            case 3:
                // An integer below 1e8 scaled by 2 to the power 0 down to -29, printed with 0 to
                // 11 fixed decimals, so the text often rounds the binary value.
                std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(rng() % 12), std::ldexp(double(rng() % 100000000), -static_cast<int>(rng() % 30)));
                return std::string(buf);
            case 4:
                // The mask clears the sign bit and the lowest exponent bit, so the exponent never
                // reaches all ones and the value is finite and non-negative; %.17g prints enough
                // digits to round-trip it.
                std::snprintf(buf, sizeof buf, "%.17g", std::bit_cast<double>(rng() & 0x7fefffffffffffffULL));
                return std::string(buf);
            default: {
                // A one-digit integer part, a fraction made of two unsigned 64-bit numbers (up to
                // 40 digits) and an exponent from -30 to 29, so the mantissa holds more digits
                // than a double keeps.
                std::string digits = (rng() & 1) ? "-" : "";
                digits += std::to_string(rng() % 10);
                digits += "." + std::to_string(rng()) + std::to_string(rng());
                return digits + "e" + std::to_string(static_cast<int>(rng() % 60) - 30);
            }
        }
    };
    // Key names in the order of the array form, so values[f] fits either spelling.
    const char* names[] = {"ts", "open", "high", "low", "close", "volume"};
    // Each round builds a list of 0 to 7 candles in two spellings: list for the text path and
    // tables as the reference.
    for (int round = 0; round < 3000; ++round) {
        std::string list = "[", tables = "[";
        const int n = static_cast<int>(rng() % 8);
        for (int k = 0; k < n; ++k) {
            std::string values[6];
            for (int f = 0; f < 6; ++f) values[f] = number(f == 0);
            std::string candle;
            // Half the candles are arrays, half objects with shuffled keys and ", " separators.
            if (rng() & 1) {
                candle = "[";
                for (int f = 0; f < 6; ++f) candle += (f ? "," : "") + values[f];
                candle += "]";
            } else {
                int order[6] = {0, 1, 2, 3, 4, 5};
                std::shuffle(order, order + 6, rng);
                candle = "{";
                for (int f = 0; f < 6; ++f) candle += std::string(f ? ", " : "") + "\"" + names[order[f]] + "\":" + values[order[f]];
                candle += "}";
            }
            // The same candle with an unknown key goes through the field tables.
            std::string table_form = "{\"x\":null";
            // Fixed key order after the leading unknown key; the values are the same strings as in
            // the candle itself.
            for (int f = 0; f < 6; ++f) table_form += std::string(",\"") + names[f] + "\":" + values[f];
            table_form += "}";
            list += (k ? "," : "") + candle;
            tables += (k ? "," : "") + table_form;
        }
        list += "]";
        tables += "]";
        const json::ParseResult parsed = json::parse(tables);
        // nullopt when the tables text fails to parse; otherwise whatever read_candles returns,
        // value or error.
        const auto by_tables = parsed.error ? std::nullopt : std::optional(read_candles(*parsed.document.root()));
        // The text path must take the list exactly when the document path can read the table form,
        // whose only difference is the leading unknown key.
        const bool readable = by_tables && by_tables->has_value();
        compare_paths(list, readable);
        if (readable) {
            // Read again to compare against the table reading too, not only the DOM reading of
            // list done inside compare_paths.
            const auto fast = read_batch_command(R"({"cmd":"push_batch","symbol":"A","candles":)" + list + "}");
            EXPECT_TRUE(same_bits(*fast->candles, **by_tables)) << list;
        }
    }
}

TEST(BatchText, CommandsAnswerAsTheDocumentPathDoes) {
    // One object candle and one array candle, so every command below also mixes the two forms.
    const std::string c1 = R"({"ts":1,"open":1,"high":2,"low":0.5,"close":1.5,"volume":10})";
    const std::string c2 = R"([2,1.5,2.5,1,2,11])";
    const std::string list = "[" + c1 + "," + c2 + "]";
    // True cases must be taken by the text path: any key order, an empty list, build_batch with
    // data lists or {"candles":...} objects, a format string, a duplicate data key or an extra
    // symbol key. False cases fall outside the plain shape: repeated or escaped symbols, missing
    // members, short candles, objects with extra keys or none, data not a map, a non-string
    // format, and other or differently cased commands.
    const std::pair<std::string, bool> cases[] = {
        {R"({"cmd":"push_batch","symbol":"A","candles":)" + list + "}", true},
        {R"({"candles":)" + list + R"(,"symbol":"B","cmd":"push_batch"})", true},
        {R"({"cmd":"push_batch","symbol":"A","candles":[]})", true},
        {R"({"cmd":"push_batch","symbol":"A","symbol":"B","candles":[]})", false},
        {R"({"cmd":"push_batch","symbol":"\u0041","candles":[]})", false},
        {R"({"cmd":"push_batch","candles":[]})", false},
        {R"({"cmd":"push_batch","symbol":"A"})", false},
        {R"({"cmd":"push_batch","symbol":"A","candles":[[1,2]]})", false},
        {R"({"cmd":"build_batch","data":{"A":)" + list + R"(,"B":[]}})", true},
        {R"({"cmd":"build_batch","data":{"A":)" + list + R"(},"format":"csv"})", true},
        {R"({"cmd":"build_batch","data":{"A":)" + list + R"(},"format":"json","symbol":"Z"})", true},
        {R"({"cmd":"build_batch","data":{"A":)" + list + R"(},"format":"parquet"})", true},
        {R"({"cmd":"build_batch","data":{"A":[],"A":)" + list + "}}", true},
        {R"({"cmd":"build_batch","data":{"A":{"candles":)" + list + "}}}", true},
        {R"({"cmd":"build_batch","data":{"A":{ "candles" : [] } ,"B":[]}})", true},
        {R"({"cmd":"build_batch","data":{"A":{"candles":[],"reference":null}}})", false},
        {R"({"cmd":"build_batch","data":{"A":{}}})", false},
        {R"({"cmd":"build_batch","data":{"A":{"candles":[[1,1,1,1,1]]}}})", false},
        {R"({"cmd":"build_batch","data":{"A":[[1,1,1,1,1]]}})", false},
        {R"({"cmd":"build_batch","data":[]})", false},
        {R"({"cmd":"build_batch","data":{}})", true},
        {R"({"cmd":"build_batch","data":{"A":[]},"format":5})", false},
        {R"({"cmd":"build_batch"})", false},
        {R"({"cmd":"push","symbol":"A","candles":[]})", false},
        {R"({"cmd":"Push_batch","symbol":"A","candles":[]})", false},
    };
    // Each case runs on two fresh stores.
    for (const auto& [cmd, plain] : cases) {
        EXPECT_EQ(read_batch_command(cmd).has_value(), plain) << cmd;
        auto a = Store::from_spec_text(SPEC), b = Store::from_spec_text(SPEC);
        ASSERT_TRUE(a && b);
        // Whether the text path takes or refuses the command, the plain command and its generic
        // form must give the same answer.
        EXPECT_EQ(run(*a, cmd), run(*b, generic_form(cmd))) << cmd;
        // A build afterwards compares stored state too, so answers that match while the stored
        // candles differ would still fail.
        EXPECT_EQ(run(*a, R"({"cmd":"build"})"), run(*b, R"({"cmd":"build"})")) << cmd;
    }
    // Syntax errors keep the reader's positions.
    Store store = *Store::from_spec_text(SPEC);
    // Trailing text, an unclosed object and a trailing comma inside a build_batch list; each
    // answer carries the reader's message and column.
    EXPECT_EQ(run(store, R"({"cmd":"push_batch","symbol":"A","candles":[]} x)"),
              "error: parse: trailing characters at line 1 column 48");
    EXPECT_EQ(run(store, R"({"cmd":"push_batch","symbol":"A","candles":[])"),
              "error: parse: EOF while parsing an object at line 1 column 45");
    EXPECT_EQ(run(store, R"({"cmd":"build_batch","data":{"A":[[1,1,1,1,1,1],]}})"),
              "error: parse: trailing comma at line 1 column 49");
}
