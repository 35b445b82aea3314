#pragma once

// "push_batch" and "build_batch" read straight from the command text, without a document,
// when the command has its plain shape; anything else is left to the document path.
#include <optional>
#include <string_view>
#include <vector>

#include "store/documents/input_documents.hpp"

namespace ostrel::store {

// The plain shape: a top-level object whose keys are among cmd, symbol, format (strings),
// candles (a candle list) and data (an object whose values are candle lists or objects with
// the one key candles), each key once; strings without escapes; a candle list is an array of
// candles, each an object with exactly the six keys ts, open, high, low, close, volume (any
// order) or an array of those six values; ts an integer in the i64 range, the others any
// number.
struct BatchCommand {
    std::string_view cmd;
    std::optional<std::string_view> symbol;
    std::optional<std::string_view> format;
    std::optional<std::vector<Candle>> candles;
    std::optional<SeriesMap> data;
};

// The command when the whole text is valid JSON of the plain shape, nullopt otherwise. Its
// values are those the document path converts from the same text.
std::optional<BatchCommand> read_batch_command(std::string_view text);

}  // namespace ostrel::store
