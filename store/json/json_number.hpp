// The number grammar and its conversion, and the bytes that end a plain string, shared by the
// JSON reader and the readers that take documents straight from a command's text, so that both
// read every token alike.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

#include "store/json/json_reader.hpp"

namespace ostrel::store::json::detail {

// Bytes that end the fast scan of a string: quote, backslash, control bytes.
constexpr std::array<bool, 256> string_stop = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = true;
  t['"'] = true;
  t['\\'] = true;
  return t;
}();

// A number token as the reader reads it: u64 for a non-negative integer that fits, i64 for
// a negative one that fits, f64 otherwise ("-0" included).
struct NumberToken {
  Kind kind;
  std::uint64_t u;
  std::int64_t i;
  double f;
};

struct NumberError {
  ErrorCode code{};
  const char* at = nullptr;  // one past the byte that failed; null on success
};

namespace number_scan {

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

constexpr std::array<double, 23> exact_powers = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Called only when the correctly rounded value is not representable: decides
// whether the decimal is huge (overflow) or tiny (underflow to zero).
inline bool decimal_is_huge(const char* p, const char* end) noexcept {
  if (*p == '-') ++p;
  std::int64_t int_digits = 0;
  std::int64_t first_nonzero = -1;
  std::int64_t index = 0;
  for (; p != end && is_digit(*p); ++p, ++index, ++int_digits) {
    if (first_nonzero < 0 && *p != '0') first_nonzero = index;
  }
  if (p != end && *p == '.') {
    for (++p; p != end && is_digit(*p); ++p, ++index) {
      if (first_nonzero < 0 && *p != '0') first_nonzero = index;
    }
  }
  std::int64_t exponent = 0;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    for (; p != end; ++p) exponent = std::min<std::int64_t>(exponent * 10 + (*p - '0'), 1'000'000'000'000);
    if (negative) exponent = -exponent;
  }
  return first_nonzero >= 0 && int_digits - first_nonzero - 1 + exponent > 0;
}

[[gnu::always_inline]] inline std::uint64_t load8(const char* p) noexcept {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// How many of eight bytes (the first in the lowest bits) are ASCII digits before any other.
// Borrows and carries of the tests only run upward from a non-digit, past the first one.
[[gnu::always_inline]] inline int leading_digits(std::uint64_t v) noexcept {
  const std::uint64_t flags = ((v - 0x3030303030303030ULL) | (v + 0x4646464646464646ULL) | v) & 0x8080808080808080ULL;
  return flags ? std::countr_zero(flags) >> 3 : 8;
}

// The value of the first k (1 to 8) digits of eight bytes.
[[gnu::always_inline]] inline std::uint64_t digits_value(std::uint64_t v, int k) noexcept {
  v = (v - 0x3030303030303030ULL) << (8 * (8 - k));  // leading zero digits fill the low bytes
  v = v * 10 + (v >> 8);
  return (((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
          (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >> 32;
}

constexpr std::uint64_t powers_of_ten[17] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL,
                                             10000000ULL, 100000000ULL, 1000000000ULL, 10000000000ULL,
                                             100000000000ULL, 1000000000000ULL, 10000000000000ULL,
                                             100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL};

// The common token eight digits at a time: up to 16 integer digits, an optional fraction of
// up to 16 digits, at most 19 digits in all, no exponent, with 40 bytes of text left. Its
// result is the one the digit-by-digit scan computes; false leaves the token to that scan.
[[gnu::always_inline]] inline bool scan_short_number(const char*& p, const char* end, NumberToken& out) noexcept {
  if (end - p < 40) return false;
  const char* const begin = p;
  const bool negative = *p == '-';
  const char* q = p + negative;
  std::uint64_t chunk = load8(q);
  int digits = leading_digits(chunk);
  if (digits == 0 || (*q == '0' && digits > 1)) return false;
  std::uint64_t mantissa = digits_value(chunk, digits);
  if (digits == 8) {
    chunk = load8(q + 8);
    const int more = leading_digits(chunk);
    if (more == 8) return false;
    if (more) mantissa = mantissa * powers_of_ten[more] + digits_value(chunk, more);
    digits += more;
  }
  q += digits;
  if (*q != '.') {
    if (*q == 'e' || *q == 'E') return false;
    p = q;
    if (!negative) {
      out.kind = Kind::u64;
      out.u = mantissa;
    } else if (mantissa == 0) {
      out.kind = Kind::f64;
      out.f = -0.0;
    } else {
      out.kind = Kind::i64;
      out.i = -static_cast<std::int64_t>(mantissa);
    }
    return true;
  }
  chunk = load8(q + 1);
  int fraction = leading_digits(chunk);
  if (fraction == 0) return false;
  std::uint64_t tail = digits_value(chunk, fraction);
  if (fraction == 8) {
    chunk = load8(q + 9);
    const int more = leading_digits(chunk);
    if (more == 8) return false;
    if (more) tail = tail * powers_of_ten[more] + digits_value(chunk, more);
    fraction += more;
  }
  if (digits + fraction > 19) return false;
  q += 1 + fraction;
  if (*q == 'e' || *q == 'E') return false;
  mantissa = mantissa * powers_of_ten[fraction] + tail;
  double d;
  if (mantissa <= std::uint64_t{1} << 53) {
    d = static_cast<double>(mantissa) / exact_powers[static_cast<std::size_t>(fraction)];
    if (negative) d = -d;
  } else {
    std::from_chars(begin, q, d);  // at most 19 digits and no exponent: always in range
  }
  p = q;
  out.kind = Kind::f64;
  out.f = d;
  return true;
}

}  // namespace number_scan

// Reads the number token at `p` (a '-' or a digit) and moves `p` past it.
inline NumberError scan_number(const char*& p, const char* end, NumberToken& out) noexcept {
  using namespace number_scan;
  if (scan_short_number(p, end, out)) return {};
  const auto fail_at = [](ErrorCode code, const char* at) { return NumberError{code, at}; };
  const char* begin = p;
  const bool negative = *p == '-';
  if (negative && ++p == end) return fail_at(ErrorCode::eof_while_parsing_value, end);

  // Up to 19 significant digits fit the mantissa exactly.
  std::uint64_t mantissa = 0;
  int digits = 0;
  bool exact = true;  // every digit is in mantissa
  if (*p == '0') {
    ++p;
    if (p != end && is_digit(*p)) return fail_at(ErrorCode::invalid_number, p + 1);
  } else if (is_digit(*p)) {
    for (; p != end && is_digit(*p); ++p) {
      if (digits < 19) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
        ++digits;
      } else {
        exact = false;
        digits = std::min(digits + 1, 21);  // only 20 matters below
      }
    }
  } else {
    return fail_at(ErrorCode::invalid_number, p + 1);
  }
  const int int_digits = digits;

  std::int64_t exponent = 0;
  bool is_float = false;
  if (p != end && *p == '.') {
    is_float = true;
    if (++p == end) return fail_at(ErrorCode::eof_while_parsing_value, end);
    if (!is_digit(*p)) return fail_at(ErrorCode::invalid_number, p + 1);
    for (; p != end && is_digit(*p); ++p) {
      if (mantissa == 0 && *p == '0') {
        --exponent;  // leading zeros of a fraction cost no mantissa digit
      } else if (digits < 19) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
        ++digits;
        --exponent;
      } else {
        exact = false;
      }
    }
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    is_float = true;
    if (++p == end) return fail_at(ErrorCode::eof_while_parsing_value, end);
    bool exp_negative = false;
    if (*p == '+' || *p == '-') {
      exp_negative = *p == '-';
      if (++p == end) return fail_at(ErrorCode::eof_while_parsing_value, end);
    }
    if (!is_digit(*p)) return fail_at(ErrorCode::invalid_number, p + 1);
    std::int64_t e = 0;
    for (; p != end && is_digit(*p); ++p) e = std::min<std::int64_t>(e * 10 + (*p - '0'), 1'000'000'000);
    exponent += exp_negative ? -e : e;
  }

  if (!is_float) {
    if (exact || int_digits == 20) {
      std::uint64_t value = mantissa;
      bool fits = exact;
      if (!exact) {
        // The 20th digit: fits when mantissa * 10 + d <= 2^64 - 1.
        constexpr std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() / 10;
        const auto d = static_cast<std::uint64_t>(p[-1] - '0');
        fits = mantissa < limit || (mantissa == limit && d <= 5);
        value = mantissa * 10 + d;
      }
      if (fits && !negative) {
        out.kind = Kind::u64;
        out.u = value;
        return {};
      }
      // "-0" reads as the float negative zero, like any other number that is not a
      // representable negative integer.
      if (fits && value == 0) {
        out.kind = Kind::f64;
        out.f = -0.0;
        return {};
      }
      if (fits && value <= std::uint64_t{1} << 63) {
        out.kind = Kind::i64;
        out.i = static_cast<std::int64_t>(~value + 1);
        return {};
      }
    }
  } else if (exact && mantissa <= std::uint64_t{1} << 53 && exponent >= -22 && exponent <= 22) {
    // Both operands are exact doubles, so one operation rounds correctly.
    double d = static_cast<double>(mantissa);
    d = exponent < 0 ? d / exact_powers[static_cast<std::size_t>(-exponent)]
                     : d * exact_powers[static_cast<std::size_t>(exponent)];
    out.kind = Kind::f64;
    out.f = negative ? -d : d;
    return {};
  }

  double d = 0.0;
  const auto [ptr, ec] = std::from_chars(begin, p, d);
  if (ec == std::errc::result_out_of_range) {
    if (decimal_is_huge(begin, p)) return fail_at(ErrorCode::number_out_of_range, p);
    d = negative ? -0.0 : 0.0;
  } else if (ec != std::errc{} || ptr != p) {
    return fail_at(ErrorCode::invalid_number, p);  // unreachable for validated text
  }
  out.kind = Kind::f64;
  out.f = d;
  return {};
}

}  // namespace ostrel::store::json::detail
