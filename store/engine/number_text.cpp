#include "store/engine/number_text.hpp"

#include <algorithm>
#include <bit>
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

char* write_general_w(char* out, double w);

// The general path: rounding through the library and shortest round-trip digits.
char* write_general(char* out, double v) {
    const double q = v / 1e-8;
    if (!std::isfinite(q)) return put_text(out, shortest_positional(v));  // already whole
    const double w = std::round(q) * 1e-8;
    if (!std::isfinite(w)) return out;
    return write_general_w(out, w);
}

// The text of w, already rounded to eight decimals.
char* write_general_w(char* out, double w) {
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

constexpr std::uint64_t powers_of_ten[19] = {
    1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL, 100000000ULL,
    1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL, 10000000000000ULL,
    100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL,
    1000000000000000000ULL};

// Shortest positional text of w, 1/16 <= |w| < 2^26, when no decimal of eight places reads
// back as w: exact integer arithmetic on the interval of reals that read as w. With p
// decimals the candidates are the integers N in [lo * 10^p, hi * 10^p] (in units of
// 2^(e-2), where w = m * 2^e); 17 significant digits always have one, fewer may too.
char* write_long_fraction(char* out, double w) {
    using u128 = unsigned __int128;
    const auto bits = std::bit_cast<std::uint64_t>(w);
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
    const int e = static_cast<int>(bits >> 52 & 0x7FF) - 1075;
    const unsigned shift = static_cast<unsigned>(2 - e);  // 29 to 58 in this range
    const bool even = (m & 1) == 0;                       // ties read as the even neighbour
    const u128 lo = 4 * m - (m == std::uint64_t{1} << 52 ? 1 : 2), hi = 4 * m + 2;
    const u128 mask = (u128{1} << shift) - 1;
    // [first, last] of the candidates with p decimals; empty when first > last.
    const auto candidates = [&](int p, u128& first, u128& last) {
        const u128 a = lo * powers_of_ten[p], b = hi * powers_of_ten[p];
        first = (a >> shift) + ((a & mask) != 0 || !even);
        last = (b >> shift) - ((b & mask) == 0 && !even);
        return first <= last;
    };
    const double magnitude = std::fabs(w);
    const auto whole = static_cast<std::uint64_t>(magnitude);
    const int int_digits = whole ? digit_count(whole) : magnitude >= 0.1 ? 0 : -1;
    int p = 17 - int_digits;
    u128 first, last;
    if (!candidates(p, first, last)) return write_general_w(out, w);  // not reached
    for (u128 f, l; p > 9 && candidates(p - 1, f, l); first = f, last = l) --p;
    // The candidate nearest w, ties to even.
    const u128 x = u128{4 * m} * powers_of_ten[p];
    u128 n = x >> shift;
    const u128 rest = x & mask, half = u128{1} << (shift - 1);
    if (rest > half || (rest == half && (n & 1))) ++n;
    n = std::clamp(n, first, last);
    if (std::signbit(w)) *out++ = '-';
    out = put_uint(out, whole);
    *out++ = '.';
    auto fraction = static_cast<std::uint64_t>(n - u128{whole} * powers_of_ten[p]);
    int i = p;
    for (; i >= 2; i -= 2, fraction /= 100) put_pair(out + i - 2, static_cast<std::uint32_t>(fraction % 100));
    if (i == 1) out[0] = static_cast<char>('0' + fraction);
    return out + p;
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
        const double w = r * 1e-8;
        if (std::fabs(w) >= 0.0625) return write_long_fraction(out, w);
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
