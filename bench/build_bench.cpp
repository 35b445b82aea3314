// One build of 1,000,000 candles through the store: reading the command, evaluating the
// common indicator set, writing the frame; then the writers alone on a 15-column frame.
// Also times triple-barrier labels.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "indicators/core/registry.hpp"
#include "store/engine/build.hpp"
#include "store/engine/frame_writer.hpp"
#include "store/engine/labels.hpp"
#include "store/documents/batch_text.hpp"
#include "store/documents/feature_spec.hpp"
#include "store/documents/input_documents.hpp"
#include "store/json/json_reader.hpp"

using namespace ostrel;
using namespace ostrel::store;
using Clock = std::chrono::steady_clock;

namespace {

// Wall-clock seconds since t. It reads the steady clock, so a change to the system clock during a
// run cannot skew the reading, evaluating and writing stages it times.
double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// CPU time used by the calling thread alone. The writer rounds below use it so that time the core
// spends on other jobs is left out; the single build stages use wall time from seconds_since
// instead.
double cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string candles_json(std::size_t n) {
    // The fixed seed 5 makes every run produce the same walk, so timings from different runs
    // compare on identical candles.
    std::mt19937_64 rng(5);
    // Steps of 0.1 %: with 1 % a million steps wander to prices that round to zero at four
    // decimals, and the members would spend the run in their flat-window paths.
    std::normal_distribution<double> step(0.0, 0.001);
    std::string out = "[";
    double p = 100.0;
    char buf[256];
    for (std::size_t i = 0; i < n; ++i) {
        const double o = p;
        p *= 1.0 + step(rng);
        // High and low sit 0.2 % outside the larger and smaller of open and close, so every candle
        // keeps low <= open, close <= high. Example: o = 100 and p = 100.05 give high 100.05 *
        // 1.002 = 100.2501 and low 100 * 0.998 = 99.8.
        const double h = std::max(o, p) * 1.002, l = std::min(o, p) * 0.998;
        // Every object but the first gets a leading comma. Timestamps start at 1700000000000 and
        // step by 60000 per candle. Volume cycles through 1000 to 1096 with i % 97. Prices print
        // at four decimals, which is why the step size above matters.
        std::snprintf(buf, sizeof buf, "%s{\"ts\":%zu,\"open\":%.4f,\"high\":%.4f,\"low\":%.4f,\"close\":%.4f,\"volume\":%.1f}",
                      i ? "," : "", 1700000000000 + i * 60000, o, h, l, p, 1000.0 + static_cast<double>(i % 97));
        out += buf;
    }
    out += "]";
    return out;
}

void bench_triple_barrier(const char* what, const std::vector<Candle>& candles, std::uint64_t horizon) {
    std::vector<double> out(candles.size());
    const auto t = Clock::now();
    // Both barriers are 0.02, and the horizon comes from the caller. The output vector is sized to
    // one value per candle before timing starts, so allocation is not counted.
    label_values(TripleBarrierLabel{horizon, 0.02, 0.02}, ostrel::CandleColumns(candles).view(), out);
    std::printf("triple barrier, %s, %zu candles, horizon %llu: %.3f s\n", what, candles.size(),
                static_cast<unsigned long long>(horizon), seconds_since(t));
}

}  // namespace

int main(int argc, char** argv) {
    // The candle count comes from the first argument, or one million without one. std::stoul
    // throws on text that is not a number.
    const std::size_t n = argc > 1 ? std::stoul(argv[1]) : 1000000;
    const char* common[][2] = {{"Sma", "20"},           {"Ema", "20"},        {"Rsi", "14"},
                               {"BollingerBands", "20,2"}, {"Atr", "14"},     {"MacdIndicator", "12,26,9"},
                               {"Stochastic", "14,3,3"}, {"Cci", "20"},       {"Mfi", "14"},
                               {"WilliamsR", "14"}};
    std::string features;
    std::printf("features:");
    for (auto& f : common) {
        std::vector<double> params;
        // Splits the parameter text at commas: "12,26,9" yields 12, 26 and 9. On the last piece
        // find returns npos, so substr takes the rest and rest becomes empty, which ends the loop.
        for (std::string_view rest = f[1]; !rest.empty();) {
            const auto comma = rest.find(',');
            params.push_back(std::stod(std::string(rest.substr(0, comma))));
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        }
        if (!create_indicator(f[0], params)) continue;  // family not built yet
        std::printf(" %s(%s)", f[0], f[1]);
        // Entries are comma-joined, and the parameter text is pasted unchanged into the JSON
        // array, so "20,2" becomes [20,2].
        features += std::string(features.empty() ? "" : ",") + "{\"kind\":\"indicator\",\"name\":\"" + f[0] +
                    "\",\"params\":[" + f[1] + "]}";
    }
    std::printf("\n");
    auto spec = read_spec_text("{\"universe\":[\"A\"],\"features\":[" + features + "]}");
    // The comma operator prints the spec error and then returns 1 from main.
    if (!spec) return std::puts(spec.error().text().c_str()), 1;

    // The command's text as the store reads it: straight from the text in this plain shape.
    const std::string text = "{\"cmd\":\"build_batch\",\"data\":{\"A\":" + candles_json(n) + "}}";
    auto t = Clock::now();
    auto command = read_batch_command(text);
    const double reading = seconds_since(t);
    if (!command) return std::puts("the command did not read as a plain build_batch"), 1;
    // Later stages read the parsed series through this pointer into the command's own data.
    const SeriesMap* series = &*command->data;

    t = Clock::now();
    auto frame = build(*spec, *series);
    const double evaluating = seconds_since(t);
    if (!frame) return std::puts(frame.error().text().c_str()), 1;

    t = Clock::now();
    const std::string json_text = write_json(*frame);
    const double writing = seconds_since(t);

    // The total covers only the three timed stages, so the time candles_json spends generating the
    // text is not in it.
    const double total = reading + evaluating + writing;
    std::printf("%zu candles (%.1f MB of JSON): total %.3f s, %.0f candles/s\n", n, text.size() / 1e6, total,
                n / total);
    std::printf("  reading    %.3f s (%4.1f%%)\n", reading, 100 * reading / total);
    std::printf("  evaluating %.3f s (%4.1f%%)\n", evaluating, 100 * evaluating / total);
    std::printf("  writing    %.3f s (%4.1f%%, %.1f MB)\n", writing, 100 * writing / total, json_text.size() / 1e6);

    // The writers alone, best of three rounds of CPU time each (other jobs on a shared machine
    // do not count), on the frame widened to 15 columns by the candles' own fields.
    const auto& candles = series->begin()->second.candles;
    // The wide frame copies the built frame, then gets a buffer sized for the old values plus rows
    // values for each of the five fields. std::copy returns the end of the copied data, so `out`
    // starts right after it and each field's rows are appended one column after another.
    FeatureFrame wide = *frame;
    const auto fields = {&Candle::open, &Candle::high, &Candle::low, &Candle::close, &Candle::volume};
    wide.data = FrameValues(frame->data.size() + fields.size() * wide.rows);
    double* out = std::copy(frame->data.begin(), frame->data.end(), wide.data.begin());
    for (auto field : fields) {
        wide.columns.push_back("candle field");
        for (std::size_t r = 0; r < wide.rows; ++r) *out++ = candles[r].*field;
    }
    std::printf("frame: %zu rows, %zu columns\n", wide.rows, wide.columns.size());
    // Each writer runs three rounds, and the shortest CPU time is kept. The byte count is from the
    // last round, and MB/s divides it by that best time.
    for (const bool csv : {false, true}) {
        double best = 1e300;
        std::size_t bytes = 0;
        for (int round = 0; round < 3; ++round) {
            const double start = cpu_seconds();
            const std::string out = csv ? write_csv(wide) : write_json(wide);
            best = std::min(best, cpu_seconds() - start);
            bytes = out.size();
        }
        std::printf("  write_%s %.3f s, %.1f MB, %.0f MB/s\n", csv ? "csv " : "json", best, bytes / 1e6,
                    bytes / 1e6 / best);
    }

    bench_triple_barrier("random walk", candles, 1000);
    // A series whose price never moves off 100, with timestamp 0 and volume 1, timed beside the
    // random walk with the same horizon.
    std::vector<Candle> flat(n, Candle{0, 100, 100, 100, 100, 1});
    bench_triple_barrier("flat series", flat, 1000);
    return 0;
}
