#include "store/engine/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "indicators/core/number_text.hpp"

namespace ostrel::store {

std::string key_number_text(double v) {
    if (std::isfinite(v) && v == std::trunc(v)) {
        if (v >= 9223372036854775808.0) return "9223372036854775807";
        if (v <= -9223372036854775808.0) return "-9223372036854775808";
        return std::to_string(static_cast<std::int64_t>(v));
    }
    return shortest_positional(v);
}

namespace {

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline void put_pair(char* p, std::uint32_t v) { std::memcpy(p, digit_pairs + 2 * v, 2); }

// Exactly eight digits, leading zeros kept.
inline void put_eight(char* p, std::uint32_t v) {
    const std::uint32_t hi = v / 10000, lo = v % 10000;
    put_pair(p, hi / 100);
    put_pair(p + 2, hi % 100);
    put_pair(p + 4, lo / 100);
    put_pair(p + 6, lo % 100);
}

inline int digit_count(std::uint64_t v) {
    int n = 1;
    for (;;) {
        if (v < 10) return n;
        if (v < 100) return n + 1;
        if (v < 1000) return n + 2;
        if (v < 10000) return n + 3;
        v /= 10000;
        n += 4;
    }
}

inline char* put_uint(char* p, std::uint64_t v) {
    const int n = digit_count(v);
    char* q = p + n;
    while (v >= 100) {
        q -= 2;
        put_pair(q, static_cast<std::uint32_t>(v % 100));
        v /= 100;
    }
    if (v >= 10) put_pair(q - 2, static_cast<std::uint32_t>(v));
    else q[-1] = static_cast<char>('0' + v);
    return p + n;
}

char* put_text(char* out, const std::string& text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// The general path: rounding through the library and shortest round-trip digits.
char* write_general(char* out, double v) {
    const double q = v / 1e-8;
    if (!std::isfinite(q)) return put_text(out, shortest_positional(v));  // already whole
    const double w = std::round(q) * 1e-8;
    if (!std::isfinite(w)) return out;
    // Whole values below 2^53: the shortest round-trip text is the integer itself.
    if (std::fabs(w) < 9007199254740992.0 && w == std::trunc(w)) {
        if (std::signbit(w)) *out++ = '-';
        return put_uint(out, static_cast<std::uint64_t>(std::fabs(w)));
    }
    if (std::fabs(w) < 1e15) {
        // Fixed form is the shortest positional text while the value has at most 17
        // significant digits before any exponent; 32 bytes hold every such text.
        auto [end, ec] = std::to_chars(out, out + 32, w, std::chars_format::fixed);
        if (ec == std::errc{}) return end;
    }
    return put_text(out, shortest_positional(w));
}

}  // namespace

char* write_number_text(char* out, double v) {
    if (!std::isfinite(v)) return out;
    const double q = v / 1e-8;
    // Below 2^26 in magnitude the spacing of doubles is under 1e-8, so at most one decimal of
    // eight places reads back as w = round(q) * 1e-8, and no shorter decimal can. Writing
    // the integer round(q) with the point eight places in is then exact once that decimal
    // is shown to read back as w: it reads as n / 1e8 (both exact doubles, one rounding).
    if (std::fabs(q) < 6.7e15) {
        const auto t = static_cast<std::int64_t>(q);
        const double frac = q - static_cast<double>(t);  // exact
        const std::int64_t n = t + (frac >= 0.5) - (frac <= -0.5);
        const double r = static_cast<double>(n);
        if (r / 1e8 == r * 1e-8) {
            if (n < 0 || (n == 0 && std::signbit(v))) *out++ = '-';
            const std::uint64_t m = static_cast<std::uint64_t>(n < 0 ? -n : n);
            out = put_uint(out, m / 100000000);
            const auto fraction = static_cast<std::uint32_t>(m % 100000000);
            if (fraction == 0) return out;
            *out = '.';
            put_eight(out + 1, fraction);
            char* end = out + 9;
            while (end[-1] == '0') --end;
            return end;
        }
    }
    return write_general(out, v);
}

bool append_number_text(std::string& out, double v) {
    char buf[max_number_text];
    char* end = write_number_text(buf, v);
    if (end == buf) return false;
    out.append(buf, end);
    return true;
}

}  // namespace ostrel::store
