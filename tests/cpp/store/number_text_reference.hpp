// The frame number text as first written (division, library rounding, shortest digits),
// kept as the reference for the fast formatter; shared by a test and a bench.
#pragma once

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "indicators/core/number_text.hpp"

namespace ostrel::store::reference {

inline void append_positional(std::string& out, double w) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, w, std::chars_format::fixed);
    if (ec == std::errc{} && std::fabs(w) < 1e15) {
        out.append(buf, end);
        return;
    }
    out += shortest_positional(w);
}

inline bool append_number_text(std::string& out, double v) {
    if (!std::isfinite(v)) return false;
    const double q = v / 1e-8;
    if (!std::isfinite(q)) {
        out += shortest_positional(v);
        return true;
    }
    const double w = std::round(q) * 1e-8;
    if (!std::isfinite(w)) return false;
    append_positional(out, w);
    return true;
}

// Values that probe the formatter's boundaries: whole and half steps of 1e-8, the limits
// of its exact range, powers of ten and two, extremes and their neighbours.
inline std::vector<double> edge_values() {
    std::vector<double> base = {0.0,
                                1e-9,
                                5e-9,
                                1e-8,
                                1.5e-8,
                                0.1,
                                0.5,
                                1.0,
                                1e7,
                                67108864.0,  // 2^26
                                6.7e7,
                                9007199254740992.0 / 1e8,
                                90071992.54740992,
                                1e15,
                                9007199254740992.0,
                                1e16,
                                1e21,
                                1.8e300,
                                1.7976931348623157e308,
                                2.2250738585072014e-308,
                                4.9406564584124654e-324,
                                2.225073858507201e-308,
                                123.456789012345,
                                0.30000000000000004,
                                std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity()};
    for (int e = -12; e <= 22; ++e) base.push_back(std::pow(10.0, e));
    for (int e = -40; e <= 60; ++e) base.push_back(std::ldexp(1.0, e));
    for (std::int64_t k : {1LL, 3LL, 5LL, 7LL, 12345LL, 99999999LL, 100000001LL, 6710886399999999LL,
                           6699999999999999LL, 9007199254740991LL})
        for (double half : {0.0, 0.5})
            base.push_back((static_cast<double>(k) + half) * 1e-8);
    std::vector<double> out;
    for (double b : base) {
        double up = b, down = b;
        for (int i = 0; i < 4; ++i) {
            out.push_back(up);
            out.push_back(-up);
            up = std::nextafter(up, INFINITY);
            down = std::nextafter(down, -INFINITY);
            out.push_back(down);
            out.push_back(-down);
        }
    }
    return out;
}

// A stream of doubles of every kind: random bit patterns, steps of 1e-8 and their halves
// with a little noise, decimals of 1 to 17 digits at every magnitude around the fast range.
class RandomValues {
 public:
    explicit RandomValues(std::uint64_t seed) : rng_(seed) {}

    double next() {
        switch (rng_() % 6) {
            case 0: return std::bit_cast<double>(rng_());
            case 1: return steps(0.0);
            case 2: return steps(0.5);
            case 3: {
                double s = steps(static_cast<double>(rng_() % 1000) / 1000.0);
                return std::nextafter(s, (rng_() & 1) ? INFINITY : -INFINITY);
            }
            default: {
                // A decimal of up to 17 digits scaled by a power of ten from 1e-12 to 1e17.
                const int digits = 1 + static_cast<int>(rng_() % 17);
                std::uint64_t m = rng_() % pow10(digits);
                const int e = static_cast<int>(rng_() % 30) - 12 - digits;
                double v = static_cast<double>(m) * std::pow(10.0, e);
                return (rng_() & 1) ? -v : v;
            }
        }
    }

 private:
    static std::uint64_t pow10(int n) {
        std::uint64_t p = 1;
        while (n--) p *= 10;
        return p;
    }
    // k + offset steps of 1e-8 with k of random width up to 2^53.
    double steps(double offset) {
        const int bits = 1 + static_cast<int>(rng_() % 54);
        const double k = static_cast<double>(rng_() >> (64 - bits)) + offset;
        const double v = k * 1e-8;
        return (rng_() & 1) ? -v : v;
    }
    std::mt19937_64 rng_;
};

}  // namespace ostrel::store::reference
