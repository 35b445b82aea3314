#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "indicators/core/indicator.hpp"
#include "store/documents/feature_spec.hpp"
#include "store/documents/input_documents.hpp"
#include "store/engine/frame_values.hpp"
#include "store/engine/plan.hpp"
#include "store/store_error.hpp"

namespace ostrel::store {

// The rows of one symbol in a frame, in order, after the frame's earlier symbols.
struct FrameSymbol {
    std::string_view symbol;          // the name the frame was built from (outlives the frame)
    std::size_t rows = 0;
    std::size_t start = 0;            // the step of the first row, when the rows are consecutive steps
    std::vector<std::size_t> steps;   // the step of every row otherwise (warm-up rows skipped)

    std::size_t step(std::size_t r) const { return steps.empty() ? start + r : steps[r]; }
};

// Column-major: column c holds its `rows` values contiguously from data[c * rows].
struct FeatureFrame {
    std::vector<std::string> columns;
    std::vector<FrameSymbol> symbols;
    std::vector<std::int64_t> ts;  // per row
    FrameValues data;
    std::size_t rows = 0;

    std::span<double> column(std::size_t c) { return {data.data() + c * rows, rows}; }
    std::span<const double> column(std::size_t c) const { return {data.data() + c * rows, rows}; }
};

// One symbol's input, already assembled and checked.
struct NamedSeries {
    std::string_view symbol;
    SeriesView view;
};

// The frame of checked series given in symbol order: evaluation, row selection, labels and
// scaling. With `labels_only` the feature columns are left out (they still select rows).
// Work is spread over `threads` threads; the result does not depend on their number.
// Without `stamps` the frame's `ts` stays empty, for a caller that has the stamps already
// (writing them costs as much as a fast indicator).
FeatureFrame evaluate_frame(const FeatureSpec& spec, const Plan& plan, std::span<const NamedSeries> series,
                            unsigned threads = 1, bool labels_only = false, bool stamps = true);

// The build of the command interface: spec check, feed assembly of every symbol, evaluation.
std::expected<FeatureFrame, StoreError> build(const FeatureSpec& spec, const SeriesMap& series);

// Keeps only the columns from position `first` on.
void drop_leading_columns(FeatureFrame& frame, std::size_t first);

}  // namespace ostrel::store
