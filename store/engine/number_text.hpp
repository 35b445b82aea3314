#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace ostrel::store {

// Numbers in keys and column names: whole values as saturated 64-bit integers ("-0" as "0"),
// others as the shortest positional decimal.
std::string key_number_text(double v);

// A frame value rounded to eight decimals (halves away from zero); nothing for NaN and
// infinities. Appends to `out` and returns whether anything was written.
bool append_number_text(std::string& out, double v);

// The longest text write_number_text can produce: a sign and the 309 digits of the
// largest finite double.
inline constexpr std::size_t max_number_text = 320;

// The same text written at `out`, which must have room for max_number_text bytes.
// Returns the end of the text, or `out` itself when there is nothing to write.
char* write_number_text(char* out, double v);

}  // namespace ostrel::store
