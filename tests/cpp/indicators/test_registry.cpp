/*
 * Checks the indicator catalogue and the registry that builds indicators from it. The catalogue is
 * compared row by row with a tab-separated reference file, with the factory declarations found by
 * scanning the indicators source tree, and with indicators built from trial parameters. The
 * registry tests pin the input-class codes, the exact text of creation errors, per-kind parameter
 * conversion, the positional number text used in those messages, independence of created
 * instances, aliases, and which message a count that truncates to zero produces. Small local
 * helpers join lists, parse kind lists and split table lines for these comparisons.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <ranges>
#include <sstream>
#include <string>
#include <vector>

#include "indicators/core/catalogue.hpp"
#include "indicators/core/number_text.hpp"
#include "indicators/core/registry.hpp"
#include "tests/cpp/support/indicator_support.hpp"
#include "tests/cpp/support/trial_params.hpp"

using namespace ostrel;
using namespace ostrel::testing;

namespace {

// Joins the text of each item with commas, the form the reference table uses for its list columns.
// An empty range gives an empty string. `text` maps one item to something that can be appended to
// a std::string.
template <class Range, class Text>
std::string joined(const Range& items, Text text) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += ',';
        out += text(item);
    }
    return out;
}

// Turns a comma-separated kind list such as "count,float" into ParamKind values, so the conversion
// cases can be written as short text. Any word other than count, float or int32 maps to UInt32,
// and that is how "uint32" is read in the cases.
std::vector<ParamKind> kinds(std::string_view list) {
    std::vector<ParamKind> out;
    // Each piece of the split is a subrange of characters. It is viewed as a string_view over
    // those same characters so it can be compared with the kind words.
    for (const std::string_view k : std::views::split(list, ',') | std::views::transform([](auto r) {
             return std::string_view(r.begin(), r.end());
         }))
        out.push_back(k == "count" ? ParamKind::Count : k == "float" ? ParamKind::Float
                      : k == "int32" ? ParamKind::Int32 : ParamKind::UInt32);
    return out;
}

// Splits a line at `sep` and keeps empty fields, including one between two adjacent separators.
std::vector<std::string> split(const std::string& line, char sep) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, sep)) out.push_back(field);
    // std::getline yields no field after a trailing separator, so "a\tb\t" would give only two
    // fields. The empty last field is added back so that a row whose last column is empty still
    // counts five. An empty line gives no fields.
    if (!line.empty() && line.back() == sep) out.emplace_back();
    return out;
}

}  // namespace

// Reads the reference table in order: data row i of the file must describe catalogue entry i.
TEST(Catalogue, MatchesTheReferenceTable) {
    std::ifstream in(std::string(OSTREL_TEST_DATA_DIR) + "/catalogue.tsv");
    // Without the file the test stops here rather than passing over zero rows.
    ASSERT_TRUE(in) << "missing tests/data/catalogue.tsv";
    std::string line;
    std::getline(in, line);  // header
    std::size_t row = 0;
    // find_entry's result is compared by address with elements of `table` below. That check passes
    // only if `table` refers to the same storage that find_entry searches.
    const auto table = catalogue();
    while (std::getline(in, line)) {
        auto f = split(line, '\t');
        // The five columns are name, parameter kinds, input kind, outputs and family. ASSERT stops
        // at a malformed row, so f[4] is never read out of range.
        ASSERT_EQ(f.size(), 5u) << line;
        // Guards the index: a file with more rows than the catalogue fails here instead of reading
        // past the end of `table`.
        ASSERT_LT(row, table.size());
        const CatalogueEntry& e = table[row++];
        EXPECT_EQ(e.name, f[0]);
        // Parameter kinds are rendered by param_kind_name and joined with commas before comparing
        // with the second column.
        EXPECT_EQ(joined(e.params, param_kind_name), f[1]) << f[0];
        EXPECT_EQ(input_kind_name(e.input), f[2]) << f[0];
        // Outputs are already text, so the identity lambda passes each one through unchanged.
        EXPECT_EQ(joined(e.outputs, [](std::string_view o) { return o; }), f[3]) << f[0];
        EXPECT_EQ(e.family, f[4]) << f[0];
        // Lookup by name must land on this very entry. A duplicated name would resolve to only one
        // of its rows, so the other row fails here.
        EXPECT_EQ(find_entry(f[0]), &e);
    }
    // Both counts are pinned: the file must hold exactly 495 data rows and the catalogue exactly
    // 495 entries, so neither side can grow alone.
    EXPECT_EQ(row, 495u);
    EXPECT_EQ(table.size(), 495u);
}

// A row's family is the folder under indicators/ that holds its member's factory.
TEST(Catalogue, EachMemberLivesInItsFamilyFolder) {
    namespace fs = std::filesystem;
    // Scans source text, not built code, so a factory counts wherever its declaration line appears
    // in a .cpp file below this root.
    const fs::path root = fs::path(OSTREL_SOURCE_DIR) / "indicators";
    // Maps each factory name to the first path component under indicators/. std::less<> enables
    // heterogeneous lookup, so find can take the entry's name without building a std::string.
    std::map<std::string, std::string, std::less<>> folder_of;
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(root)) {
        if (file.path().extension() != ".cpp") continue;
        // Only the first component below the root counts, however deep the file sits:
        // indicators/a/b/c.cpp gives "a".
        const std::string folder = fs::relative(file.path(), root).begin()->string();
        std::ifstream in(file.path());
        std::string line;
        while (std::getline(in, line)) {
            constexpr std::string_view head = "OSTREL_FACTORY(";
            // Only lines that begin with the macro at column 0 are read. An indented or otherwise
            // prefixed use is not seen.
            if (!line.starts_with(head)) continue;
            // The name is the text between the opening parenthesis and the first comma on the
            // line, so "OSTREL_FACTORY(Sma, ..." gives "Sma".
            const std::string name = line.substr(head.size(), line.find(',') - head.size());
            // emplace keeps the first folder and returns false for a repeated name, which flags a
            // name declared twice anywhere in the tree.
            EXPECT_TRUE(folder_of.emplace(name, folder).second) << name << " has two factories";
        }
    }
    for (const CatalogueEntry& e : catalogue()) {
        const auto found = folder_of.find(e.name);
        // Every catalogue row needs a factory. ASSERT stops before `found` (end()) is
        // dereferenced.
        ASSERT_NE(found, folder_of.end()) << e.name << " has no factory";
        EXPECT_EQ(found->second, e.family) << e.name;
    }
    // Every entry was found above, so equal sizes mean no factory exists without a catalogue row.
    EXPECT_EQ(folder_of.size(), catalogue().size());
}

// Every built member is created with valid parameters and agrees with its row.
TEST(Catalogue, BuiltMembersAgreeWithTheirRows) {
    // Aliases are built too. find_creatable resolves them to their target rows.
    std::vector<std::string_view> names;
    for (const CatalogueEntry& e : catalogue()) names.push_back(e.name);
    for (const CatalogueAlias& a : catalogue_aliases()) names.push_back(a.name);
    for (std::string_view name : names) {
        const CatalogueEntry* e = find_creatable(name);
        ASSERT_NE(e, nullptr) << name;
        // Trial parameters are looked up by the name itself, so each alias needs its own entry in
        // the support table as well.
        const std::vector<double>* params = trial_params_for(name);
        ASSERT_NE(params, nullptr) << name << " has no trial parameters";
        auto made = create_indicator(name, *params);
        // On failure the error's display text is printed. ASSERT keeps the next lines from
        // dereferencing a failed result.
        ASSERT_TRUE(made) << made.error().display();
        // The built indicator's output count and input kind must match the row the name resolves
        // to, which for an alias is the target's row.
        EXPECT_EQ((*made)->output_count(), e->outputs.size()) << name;
        EXPECT_EQ((*made)->input_kind(), e->input) << name;
    }
}

// input_class returns a small code for each catalogue member and 255 for any name not found by
// exact spelling. Unknown names, the empty name, wrong case, a trailing space and aliases all give
// 255.
TEST(Registry, InputClasses) {
    const std::pair<const char*, int> cases[] = {
        {"Sma", 0},        {"PearsonCorrelation", 0}, {"Vpin", 1},        {"Microprice", 2},
        {"KylesLambda", 3}, {"FundingRate", 4},       {"AdvanceDecline", 5}, {"NoSuchThing", 255},
        {"Macd", 255},     {"Bollinger", 255},        {"", 255},          {"sma", 255},
        {"Sma ", 255},     {"EstimatedLeverageRatio", 0},
    };
    for (auto [name, code] : cases) EXPECT_EQ(input_class(name), code) << name;
}

// create_error gives "ok" on success and otherwise the full message, which is pinned here byte for
// byte.
TEST(Registry, CreationMessages) {
    // 16777217 is one above 16777216, which is accepted below, so these two cases bracket the
    // largest period.
    const double big = 16777217;
    // The cases show how parameters are read. Extra parameters are ignored ({20, 99}).
    // 20.0000000000000001 is the same double as 20. Finiteness is checked before wholeness, so NaN
    // and −Inf get their own message. 1e-7 is rejected as a fraction and printed positionally.
    // −0.0 is printed as "-0". 1e300 converts and fails only at the period limit.
    const struct {
        const char* name;
        std::vector<double> params;
        const char* expected;
    } cases[] = {
        {"sma", {20}, "unknown indicator type: sma"},
        {"NoSuchThing", {}, "unknown indicator type: NoSuchThing"},
        {"Sma", {}, "invalid parameters for indicator Sma: missing parameter #0"},
        {"Sma", {20, 99}, "ok"},
        {"Sma", {20.0000000000000001}, "ok"},
        {"Sma", {2.5}, "invalid parameters for indicator Sma: parameter #0 must be a positive integer, got 2.5"},
        {"Sma", {0}, "invalid parameters for indicator Sma: parameter #0 must be a positive integer, got 0"},
        {"Sma", {-3}, "invalid parameters for indicator Sma: parameter #0 must be a positive integer, got -3"},
        {"Sma", {-0.0}, "invalid parameters for indicator Sma: parameter #0 must be a positive integer, got -0"},
        {"Sma", {1e-7},
         "invalid parameters for indicator Sma: parameter #0 must be a positive integer, got 0.0000001"},
        {"Sma", {NaN}, "invalid parameters for indicator Sma: parameter #0 must be finite"},
        {"Sma", {-Inf}, "invalid parameters for indicator Sma: parameter #0 must be finite"},
        // Below the whole-number tolerance a count truncates to 0.
        {"Sma", {1e-20}, "invalid parameters for indicator Sma: period must be greater than zero"},
        {"Sma", {16777216}, "ok"},
        {"Sma", {big},
         "invalid parameters for indicator Sma: invalid period: period exceeds the maximum supported window "
         "length (see MAX_PERIOD)"},
        {"Sma", {1e300},
         "invalid parameters for indicator Sma: invalid period: period exceeds the maximum supported window "
         "length (see MAX_PERIOD)"},
    };
    for (const auto& c : cases) EXPECT_EQ(create_error(c.name, c.params), c.expected) << c.name;
}

// convert_parameters reads values by position against a kind list. On failure it returns only the
// detail text, without the indicator-name prefix.
TEST(Registry, ParameterKinds) {
    const struct {
        const char* kinds;
        std::vector<double> values;
        const char* expected;
    } cases[] = {
        {"count,float", {3}, "missing parameter #1"},
        {"count,float", {3, NaN}, "parameter #1 must be finite"},
        {"count,float", {3, -1e300}, "ok"},
        {"int32", {-2147483648.0}, "ok"},
        {"int32", {2147483647.0}, "ok"},
        {"int32", {2147483648.0}, "parameter #0 must be an i32, got 2147483648"},
        {"int32", {-2147483649.0}, "parameter #0 must be an i32, got -2147483649"},
        {"int32", {1.5}, "parameter #0 must be an i32, got 1.5"},
        {"int32", {Inf}, "parameter #0 must be finite"},
        {"uint32", {0}, "ok"},
        {"uint32", {-0.0}, "ok"},
        {"uint32", {4294967295.0}, "ok"},
        {"uint32", {4294967296.0}, "parameter #0 must be a u32, got 4294967296"},
        {"uint32", {-1}, "parameter #0 must be a u32, got -1"},
        {"count,count,uint32", {1, 2, 0.5}, "parameter #2 must be a u32, got 0.5"},
        // The first failing position stops the reading.
        {"count,count", {0, NaN}, "parameter #0 must be a positive integer, got 0"},
    };
    for (const auto& c : cases) {
        // Success and error text are folded into one string, so each row is a single comparison.
        auto r = convert_parameters(kinds(c.kinds), c.values);
        EXPECT_EQ(r ? std::string("ok") : r.error(), c.expected) << c.kinds;
    }
    // The accessors read each position back as its kind. A count of 1e300 saturates to UINT64_MAX
    // instead of failing, and a float keeps its sign and fraction.
    auto r = convert_parameters(kinds("count,float,int32,uint32"), std::vector<double>{1e300, -2.5, -7, 9});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->count(0), UINT64_MAX);
    EXPECT_EQ(r->real(1), -2.5);
    EXPECT_EQ(r->i32(2), -7);
    EXPECT_EQ(r->u32(3), 9u);
    // 2.2e-16 is near enough to a whole number to pass, and truncates to a count of 0. By
    // contrast, 1e-7 is rejected above, so a zero count reaches the member's own checks.
    auto tiny = convert_parameters(kinds("count"), std::vector<double>{2.2e-16});
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->count(0), 0u);
}

// shortest_positional prints the shortest digits that read back to the same double, never in
// exponent form. 0.30000000000000004 keeps its 17 digits, 1e21 is written out in full, and the
// smallest subnormal gets 323 zeros after the point before its 5. The largest double is its 17
// significant digits followed by 292 zeros.
TEST(Registry, NumberText) {
    const std::pair<double, std::string> cases[] = {
        {2.5, "2.5"}, {-3, "-3"}, {1e-7, "0.0000001"}, {-0.0, "-0"}, {0.1, "0.1"}, {100, "100"},
        {1e21, "1000000000000000000000"}, {0.30000000000000004, "0.30000000000000004"},
        {123.456, "123.456"}, {-0.00012, "-0.00012"}, {5e-324, "0." + std::string(323, '0') + "5"},
        {1.7976931348623157e308, "17976931348623157" + std::string(292, '0')},
    };
    for (auto [v, text] : cases) EXPECT_EQ(shortest_positional(v), text);
    // The shortest round-trip digits are padded with zeros rather than giving the double's exact
    // decimal value. For 2e300 those two differ, and the result is "2" followed by 300 zeros.
    EXPECT_EQ(shortest_positional(2e300), "2" + std::string(300, '0'));
}

// Two Sma(2) built from the same arguments must not share state.
TEST(Registry, CreatesIndependentIndicators) {
    auto a = create_indicator("Sma", std::vector<double>{2});
    auto b = create_indicator("Sma", std::vector<double>{2});
    ASSERT_TRUE(a && b);
    StepView s;
    s.candle.close = 1;
    // One close is fewer than the period of 2, so there is no value yet.
    EXPECT_FALSE((*a)->update(s));
    s.candle.close = 3;
    // Once the window is full the value is (1 + 3) / 2 = 2.
    EXPECT_EQ((*a)->update(s), 2.0);
    // b has seen only this one close, so feeding a did not advance b.
    EXPECT_FALSE((*b)->update(s));
    // A single-output member reports no extra outputs, and its warmup equals its period.
    EXPECT_TRUE((*a)->extra_outputs().empty());
    EXPECT_EQ((*a)->warmup_period(), 2u);
}

// An alias creates its target, and every message names the target.
TEST(Registry, Aliases) {
    // find_creatable resolves aliases to the target's row. find_entry looks up catalogue names
    // only.
    EXPECT_EQ(find_creatable("Macd"), find_entry("MacdIndicator"));
    EXPECT_EQ(find_creatable("Bollinger"), find_entry("BollingerBands"));
    EXPECT_EQ(find_creatable("Sma"), find_entry("Sma"));
    EXPECT_EQ(find_entry("Macd"), nullptr);
    // Exactly two aliases exist. Adding one also needs trial parameters for it, as the build test
    // above requires.
    EXPECT_EQ(catalogue_aliases().size(), 2u);
    // The message names the target, not the alias the caller used.
    for (auto [alias, target] : {std::pair{"Macd", "MacdIndicator"}, std::pair{"Bollinger", "BollingerBands"}})
        EXPECT_EQ(create_error(alias, {}), std::string("invalid parameters for indicator ") + target +
                                              ": missing parameter #0");
}

// A count below 2.2e-16 passes the whole-number test and converts to 0. Where a member states
// a minimum that 0 falls under, 0 gets that minimum's message; ZeroPeriod is left for lengths
// no stated minimum covers. `T` stands for 1e-20 in the parameter lists.
TEST(Registry, TruncatedZeroCountsReportTheMembersOwnMinimum) {
    // 1e-20 passes the whole-number test and truncates to a count of 0, so each row probes the
    // member's zero handling at one parameter position.
    constexpr double T = 1e-20;
    // The generic text for a length of 0 that no minimum stated by the member covers.
    const std::string zero = "period must be greater than zero";
    struct Row {
        const char* name;
        std::vector<double> params;
        std::string detail;  // after "invalid parameters for indicator {name}: "
    };
    // Each row puts T at one position while the other parameters hold passing values, so the
    // message comes from that position. Members with two lengths appear once per length.
    const std::vector<Row> rows = {
        // Momentum and moving averages.
        {"AdaptiveCci", {T}, "invalid period: adaptive CCI needs period >= 2"},
        {"Cfo", {T}, "invalid period: linear regression needs period >= 2"},
        {"Inertia", {T, 10}, "invalid period: RVI period must be >= 2"},
        {"Inertia", {5, T}, "invalid period: linear regression needs period >= 2"},
        {"Pmo", {T, 5}, "invalid period: PMO smoothing periods must be >= 2"},
        {"Pmo", {10, T}, "invalid period: PMO smoothing periods must be >= 2"},
        {"RviVolatility", {T}, "invalid period: RVI period must be >= 2"},
        // The power is a u32: its own range covers 0 itself as well.
        {"Jma", {7, 0, T}, "invalid period: JMA power must be in 1..=4"},
        {"Jma", {7, 0, 0}, "invalid period: JMA power must be in 1..=4"},
        // Bands, stops and trend.
        {"KaseDevStop", {T, 2}, "invalid period: Kase DevStop period must be >= 2"},
        {"LinRegChannel", {T, 2}, "invalid period: linear regression channel needs period >= 2"},
        {"StandardErrorBands", {T, 2}, "invalid period: standard error bands need period >= 3"},
        {"ProjectionBands", {T}, "invalid period: projection bands need period >= 2"},
        {"ProjectionOscillator", {T}, "invalid period: projection bands need period >= 2"},
        {"NewPriceLines", {T}, "invalid period: new price lines count must be >= 2"},
        {"Rwi", {T}, "invalid period: RWI requires period >= 2"},
        {"TtmSqueeze", {T, 2, 1.5}, "invalid period: TTM squeeze needs period >= 2 for the momentum regression"},
        {"CorrelationTrendIndicator", {T}, "invalid period: CTI needs period >= 2"},
        // Volatility.
        {"HistoricalVolatility", {T, 252}, "invalid period: historical volatility period must be >= 2"},
        {"YangZhangVolatility", {T, 252}, "invalid period: Yang-Zhang period must be >= 2"},
        {"BipowerVariation", {T}, "invalid period: bipower variation period must be >= 2"},
        {"JumpIndicator", {T, 2}, "invalid period: jump indicator needs period >= 2"},
        {"ChoppinessIndex", {T}, "invalid period: choppiness index needs period >= 2"},
        {"VolatilityCone", {T, 30}, "invalid period: volatility cone window and lookback must both be >= 2"},
        {"VolatilityCone", {10, T}, "invalid period: volatility cone window and lookback must both be >= 2"},
        {"VolatilityOfVolatility", {T, 10}, "invalid period: vol-of-vol windows must both be >= 2"},
        {"VolatilityOfVolatility", {5, T}, "invalid period: vol-of-vol windows must both be >= 2"},
        // Statistics.
        {"Skewness", {T}, "invalid period: skewness needs period >= 3"},
        {"Kurtosis", {T}, "invalid period: kurtosis needs period >= 4"},
        {"JarqueBera", {T}, "invalid period: Jarque-Bera needs period >= 4"},
        {"LinRegSlope", {T}, "invalid period: linear regression slope needs period >= 2"},
        {"LinRegAngle", {T}, "invalid period: linear regression slope needs period >= 2"},
        {"LinRegIntercept", {T}, "invalid period: linear regression intercept needs period >= 2"},
        {"LinearRegression", {T}, "invalid period: linear regression needs period >= 2"},
        {"Tsf", {T}, "invalid period: time series forecast needs period >= 2"},
        {"TsfOscillator", {T}, "invalid period: TSF oscillator needs period >= 2"},
        {"RSquared", {T}, "invalid period: R² needs period >= 2"},
        {"StandardError", {T}, "invalid period: standard error needs period >= 3"},
        {"DetrendedStdDev", {T}, "invalid period: detrended stddev needs period >= 2"},
        {"RollingMinMaxScaler", {T}, "invalid period: min-max scaler needs period >= 2"},
        {"Autocorrelation", {T, 2}, "invalid period: autocorrelation needs period > lag"},
        {"Autocorrelation", {20, T}, "invalid period: autocorrelation lag must be >= 1"},
        {"ShannonEntropy", {20, T}, "invalid period: Shannon entropy needs bins >= 2"},
        {"SampleEntropy", {T, 2, 0.2}, "invalid period: sample entropy needs period >= m + 2"},
        {"HurstExponent", {T, 4}, "invalid period: Hurst period must be >= 2 * chunks"},
        {"HurstExponent", {32, T}, "invalid period: Hurst chunks must be >= 2"},
        {"TrendLabel", {T}, "invalid period: trend label needs period >= 2"},
        {"RegimeLabel", {T, 20}, "invalid period: regime label needs vol_period >= 2"},
        {"RegimeLabel", {10, T}, "invalid period: regime label needs lookback >= 2"},
        {"TrendStrengthIndex", {T}, "invalid period: period must be >= 2 for a regression"},
        // Risk.
        {"SharpeRatio", {T, 0}, "invalid period: sharpe ratio needs period >= 2"},
        {"SortinoRatio", {T, 0}, "invalid period: sortino ratio needs period >= 2"},
        {"CalmarRatio", {T}, "invalid period: calmar ratio needs period >= 2"},
        {"SterlingRatio", {T}, "invalid period: sterling ratio needs period >= 2"},
        {"BurkeRatio", {T}, "invalid period: burke ratio needs period >= 2"},
        {"MartinRatio", {T}, "invalid period: martin ratio needs period >= 2"},
        {"TreynorRatio", {T, 0}, "invalid period: treynor ratio needs period >= 2"},
        {"InformationRatio", {T}, "invalid period: information ratio needs period >= 2"},
        {"M2Measure", {T, 0, 0.02}, "invalid period: m2 measure needs period >= 2"},
        {"UpsidePotentialRatio", {T, 0}, "invalid period: upside potential ratio needs period >= 2"},
        {"TailRatio", {T}, "invalid period: tail ratio needs period >= 2"},
        {"CommonSenseRatio", {T}, "invalid period: common sense ratio needs period >= 2"},
        {"ValueAtRisk", {T, 0.95}, "invalid period: value-at-risk needs period >= 2"},
        {"ConditionalValueAtRisk", {T, 0.95}, "invalid period: conditional value-at-risk needs period >= 2"},
        {"KRatio", {T}, "invalid period: k-ratio needs period >= 3"},
        // Pairs.
        {"Beta", {T}, "invalid period: beta needs period >= 2"},
        {"PairwiseBeta", {T}, "invalid period: pairwise beta needs period >= 2"},
        {"Alpha", {T, 0}, "invalid period: alpha needs period >= 2"},
        {"RollingCovariance", {T}, "invalid period: rolling covariance needs period >= 2"},
        {"RollingCorrelation", {T}, "invalid period: rolling correlation needs period >= 2"},
        {"PearsonCorrelation", {T}, "invalid period: pearson correlation needs period >= 2"},
        {"SpearmanCorrelation", {T}, "invalid period: spearman correlation needs period >= 2"},
        {"KendallTau", {T}, "invalid period: Kendall tau needs period >= 2"},
        {"DistanceSsd", {T}, "invalid period: distance SSD needs period >= 2"},
        {"BetaNeutralSpread", {T}, "invalid period: beta-neutral spread needs period >= 2"},
        {"PairSpreadZScore", {T, 10}, "invalid period: pair spread z-score needs beta_period >= 2"},
        {"PairSpreadZScore", {20, T}, "invalid period: pair spread z-score needs z_period >= 2"},
        {"SpreadBollingerBands", {T, 2}, "invalid period: spread bollinger bands needs period >= 2"},
        {"SpreadAr1Coefficient", {T}, "invalid period: AR(1) spread coefficient needs period >= 3"},
        {"OuHalfLife", {T}, "invalid period: OU half-life needs period >= 3"},
        {"SpreadHurst", {T}, "invalid period: spread Hurst needs period >= 8"},
        {"VarianceRatio", {T, 4}, "invalid period: variance ratio needs period >= q + 2"},
        {"VarianceRatio", {20, T}, "invalid period: variance ratio needs q >= 2"},
        {"Cointegration", {T, 2}, "invalid period: cointegration needs period >= 2*adf_lags + 4"},
        {"GrangerCausality", {T, 2}, "invalid period: granger causality needs period >= 3*lag + 2"},
        {"GrangerCausality", {20, T}, "invalid period: granger causality needs lag >= 1"},
        {"LeadLagCrossCorrelation", {T, 3}, "invalid period: lead-lag cross-correlation needs window >= 2"},
        {"LeadLagCrossCorrelation", {10, T}, "invalid period: lead-lag cross-correlation needs max_lag >= 1"},
        {"HasbrouckInformationShare", {T}, "invalid period: information share needs period >= 6"},
        // Microstructure, profile and chart patterns.
        {"RollMeasure", {T}, "invalid period: Roll measure needs period >= 3"},
        {"TradeSignAutocorrelation", {T}, "invalid period: trade-sign autocorrelation needs period >= 2"},
        {"KylesLambda", {T}, "invalid period: kyle's lambda needs window >= 2"},
        {"ProfileShape", {20, T}, "invalid period: profile shape needs bins >= 3"},
        {"DumplingTop", {T}, "invalid period: dumpling top needs period >= 5"},
        {"FryPanBottom", {T}, "invalid period: frying pan bottom needs period >= 5"},
        // No stated minimum covers these zeros: a window, bin count or smoothing length of 0.
        {"Sma", {T}, zero},
        {"MaxDrawdown", {T}, zero},
        {"ShannonEntropy", {T, 8}, zero},
        {"ProfileShape", {T, 10}, zero},
        {"Jma", {T, 0, 2}, zero},
        // Their own text gives 0 to ZeroPeriod: Frama's minimum names N = 1, and the periodogram
        // and the fast/slow pairs check for 0 before the ordering.
        {"Frama", {T}, zero},
        {"AutocorrelationPeriodogram", {T, 20}, zero},
        {"AutocorrelationPeriodogram", {8, T}, zero},
        {"Kvo", {10, T}, zero},
    };
    // Each row is checked through expect_creation with the detail text alone.
    for (const Row& r : rows) expect_creation({r.name, r.params}, r.detail);
}
