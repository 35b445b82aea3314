// Reading throughput on ~50 MB of candles: the JSON reader building its document from an
// array of candle objects; then whole "push_batch" and "build_batch" commands read into
// candles, as objects and as arrays, through the text path and through the document path.
// Times are the CPU time of the reading thread, best of seven rounds.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <string>

#include "store/documents/batch_text.hpp"
#include "store/documents/input_documents.hpp"
#include "store/json/json_reader.hpp"
#include "store/store.hpp"

using namespace ostrel::store;

namespace {

std::string candle_text(std::size_t target_bytes, bool arrays) {
  std::mt19937_64 rng(42);
  std::uniform_int_distribution<int> cents(-200, 200);
  std::uniform_int_distribution<int> volume(0, 999999);
  std::string text = "[";
  text.reserve(target_bytes + 256);
  long long ts = 1700000000000;
  long long close = 1000000;  // hundredths
  char buf[256];
  const char* format = arrays ? "%s[%lld,%lld.%02lld,%lld.%02lld,%lld.%02lld,%lld.%02lld,%d.%d]"
                              : "%s{\"ts\":%lld,\"open\":%lld.%02lld,\"high\":%lld.%02lld,"
                                "\"low\":%lld.%02lld,\"close\":%lld.%02lld,\"volume\":%d.%d}";
  while (text.size() < target_bytes) {
    const long long open = close;
    close = std::max(100LL, close + cents(rng));
    const long long high = std::max(open, close) + cents(rng) / 4 + 50;
    const long long low = std::min(open, close) - cents(rng) / 4 - 50;
    const int n = std::snprintf(buf, sizeof buf, format, text.size() > 1 ? "," : "", ts, open / 100, open % 100,
                                high / 100, high % 100, low / 100, low % 100, close / 100, close % 100,
                                volume(rng), volume(rng) % 10);
    text.append(buf, static_cast<std::size_t>(n));
    ts += 60000;
  }
  text += ']';
  return text;
}

// CPU time of this thread: other jobs on a shared machine do not count.
double cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Best of seven rounds; `run` returns the number of candles read (0 on failure).
void measure(const char* what, const std::string& text, const std::function<std::size_t()>& run) {
  double best = 1e300;
  std::size_t candles = 0;
  for (int round = 0; round < 7; ++round) {
    const double t0 = cpu_seconds();
    candles = run();
    best = std::min(best, cpu_seconds() - t0);
    if (candles == 0) {
      std::printf("%s: failed\n", what);
      return;
    }
  }
  std::printf("%-44s %6.1f ms, %5.0f MB/s (%zu bytes, %zu candles)\n", what, best * 1e3,
              static_cast<double>(text.size()) / 1e6 / best, text.size(), candles);
}

}  // namespace

int main() {
  const char* spec = R"({"universe":["A"],"features":[{"kind":"price","field":"close"}]})";
  for (const bool arrays : {false, true}) {
    const std::string list = candle_text(50u << 20, arrays);
    const char* form = arrays ? "arrays" : "objects";
    std::printf("candles as %s\n", form);
    if (!arrays)
      measure("  document of the candle array", list, [&] {
        const auto result = json::parse(list);
        return result.error ? 0 : result.document.root()->size();
      });
    measure("  document + conversion (read_candles)", list, [&] {
      const auto result = json::parse(list);
      if (result.error) return std::size_t{0};
      const auto candles = read_candles(*result.document.root());
      return candles ? candles->size() : 0;
    });

    const std::string push = R"({"cmd":"push_batch","symbol":"A","candles":)" + list + "}";
    measure("  push_batch through Store::command", push, [&] {
      auto store = Store::from_spec_text(spec);
      if (!store || !store->command(push)) return std::size_t{0};
      return store->series().begin()->second.candles.size();
    });
    const std::string build = R"({"cmd":"build_batch","data":{"A":)" + list + "}}";
    measure("  build_batch read (text path)", build, [&] {
      const auto cmd = read_batch_command(build);
      return cmd ? cmd->data->begin()->second.candles.size() : 0;
    });
    const std::string generic = R"({"cmd":"build_batch","x":0,"data":{"A":)" + list + "}}";
    measure("  build_batch read (document path)", generic, [&] {
      const auto result = json::parse(generic);
      if (result.error) return std::size_t{0};
      const auto data = read_series_map(*result.document.root()->find("data"));
      return data ? data->begin()->second.candles.size() : 0;
    });
  }
  return 0;
}
