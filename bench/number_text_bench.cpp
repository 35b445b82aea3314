// Frame number text: the fast formatter against the reference on N doubles of every kind
// (argument, default 300,000,000), then ns per value of both on typical frame values.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "store/engine/number_text.hpp"
#include "tests/cpp/store/number_text_reference.hpp"

using namespace ostrel::store;
using Clock = std::chrono::steady_clock;

namespace {

// write_number_text returns the end of what it wrote into the stack buffer of max_number_text
// chars, so the string spans buf to that end.
std::string fast(double v) {
    char buf[max_number_text];
    return {buf, write_number_text(buf, v)};
}

// The reference formatter appends to an empty string, so the result is the text of v alone.
std::string slow(double v) {
    std::string out;
    reference::append_number_text(out, v);
    return out;
}

// CPU time of this thread: other jobs on a shared machine do not count.
double cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Best of five rounds of thread CPU time, divided by the value count to give nanoseconds per
// value.
template <class F>
double ns_per_value(const std::vector<double>& values, F f) {
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        std::size_t bytes = 0;
        const double t = cpu_seconds();
        for (double v : values) bytes += f(v);
        const double s = cpu_seconds() - t;
        // The summed byte count is tested so the formatter results have a visible use. It prints
        // only in the case of zero bytes.
        if (bytes == 0) std::puts("");
        best = std::min(best, s * 1e9 / static_cast<double>(values.size()));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    // Without an argument, 300 million random values are compared after the edge values.
    const unsigned long long n = argc > 1 ? std::stoull(argv[1]) : 300'000'000ULL;
    unsigned long long compared = 0, mismatches = 0;
    for (double v : reference::edge_values()) {
        ++compared;
        // Only the first ten mismatches are printed, but counting continues through every value.
        if (fast(v) != slow(v) && ++mismatches <= 10) std::printf("mismatch %a: %s vs %s\n", v, fast(v).c_str(), slow(v).c_str());
    }
    reference::RandomValues values(2026);
    const auto t = Clock::now();
    for (unsigned long long i = 0; i < n; ++i, ++compared) {
        const double v = values.next();
        char buf[max_number_text];
        // The fast side stays a string_view over the stack buffer, so no std::string is built for
        // it on each value of the long loop.
        const std::string_view a(buf, static_cast<std::size_t>(write_number_text(buf, v) - buf));
        std::string b;
        reference::append_number_text(b, v);
        if (a != b && ++mismatches <= 10) std::printf("mismatch %a: %s vs %s\n", v, std::string(a).c_str(), b.c_str());
    }
    // compared counts edge and random values together, so compared - n is the edge count. The time
    // covers only the random loop, since t was taken after the edge values.
    std::printf("compared %llu values (%llu edge values, %llu random) in %.1f s: %llu mismatches\n", compared,
                compared - n, n, std::chrono::duration<double>(Clock::now() - t).count(), mismatches);

    // Typical frame values: prices, oscillators, small ratios, whole counts, NaN warm-up.
    std::mt19937_64 rng(7);
    std::vector<double> typical(2'000'000);
    for (std::size_t i = 0; i < typical.size(); ++i) {
        const double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
        // Values cycle through five kinds by i % 5: prices 100 to 150, oscillators 0 to 100,
        // ratios within ±0.005, whole numbers below one million, and values up to 1e4. The fifth
        // kind is NaN where i % 50 == 4 (i = 4, 54, 104, …), which is one in ten of its slots.
        switch (i % 5) {
            case 0: typical[i] = 100.0 + 50.0 * u; break;
            case 1: typical[i] = 100.0 * u; break;
            case 2: typical[i] = (u - 0.5) * 0.01; break;
            case 3: typical[i] = std::floor(u * 1e6); break;
            default: typical[i] = i % 50 == 4 ? NAN : 1e4 * u; break;
        }
    }
    const double f = ns_per_value(typical, [](double v) {
        char buf[max_number_text];
        return static_cast<std::size_t>(write_number_text(buf, v) - buf);
    });
    std::string out;
    const double r = ns_per_value(typical, [&out](double v) {
        out.clear();
        reference::append_number_text(out, v);
        return out.size();
    });
    std::printf("typical frame values: fast %.1f ns, reference %.1f ns a value\n", f, r);
    // The exit status is nonzero when any edge or random value formatted differently.
    return mismatches == 0 ? 0 : 1;
}
