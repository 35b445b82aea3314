/*
 * Turns a feature spec and per-symbol series into one column-major feature frame. build checks the
 * spec into a plan, aligns each symbol's feeds and hands views of them to evaluate_frame. There
 * each needed indicator runs once per symbol and writes every read output into the first feature
 * column reading it, its home, which other readers then copy; price fields are copied from the
 * series, labels computed from it, and feature columns optionally scaled. Without the Skip policy
 * a symbol's rows are known before any value is; with it, rows are the steps where every feature
 * has a value, so all values pass through scratch first.
 */
#include "store/engine/build.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "indicators/core/registry.hpp"
#include "store/engine/feeds.hpp"
#include "store/engine/labels.hpp"
#include "store/engine/parallel.hpp"
#include "store/engine/scaling.hpp"

namespace ostrel::store {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Falls back to close only for a value outside the five named fields.
const double* price_column(const SeriesView& v, PriceField f) {
    switch (f) {
        case PriceField::Open: return v.open;
        case PriceField::High: return v.high;
        case PriceField::Low: return v.low;
        case PriceField::Close: return v.close;
        case PriceField::Volume: return v.volume;
    }
    return v.close;
}

// An evaluator runs only when some feature reads its primary value or at least one of its named
// outputs.
bool needed(const Evaluator& e) { return e.primary_used || std::ranges::find(e.output_used, true) != e.output_used.end(); }

// Where each evaluator output goes: per evaluator, the feature column of its primary value and
// of each named output that a feature reads (the first such feature), or npos.
constexpr std::size_t npos = static_cast<std::size_t>(-1);

struct Homes {
    std::vector<std::size_t> primary;
    std::vector<std::vector<std::size_t>> outputs;
    std::vector<bool> is_home;  // per feature: it receives its evaluator's values directly
};

Homes homes_of(const Plan& plan) {
    Homes h;
    h.primary.assign(plan.evaluators.size(), npos);
    h.outputs.resize(plan.evaluators.size());
    for (std::size_t k = 0; k < plan.evaluators.size(); ++k) h.outputs[k].assign(plan.evaluators[k].output_used.size(), npos);
    h.is_home.assign(plan.sources.size(), false);
    // Only the first feature reading an output claims it; later readers stay non-home and copy.
    // E.g. features 0 and 1 reading evaluator 0's primary and feature 2 its output 1 give
    // primary[0] = 0, outputs[0][1] = 2, is_home = {true, false, true}; price sources get no slot
    // and are never home.
    for (std::size_t f = 0; f < plan.sources.size(); ++f) {
        const Source& src = plan.sources[f];
        std::size_t* slot = src.kind == Source::Kind::Primary  ? &h.primary[src.evaluator]
                            : src.kind == Source::Kind::Output ? &h.outputs[src.evaluator][src.output]
                                                               : nullptr;
        if (slot && *slot == npos) {
            *slot = f;
            h.is_home[f] = true;
        }
    }
    return h;
}

// Runs one evaluator over a symbol's steps; `target(home)` gives the n-value buffer a home
// feature column receives the values in.
template <class Target>
void run_evaluator(const Evaluator& e, const SeriesView& view, const Homes& homes, std::size_t k, Target target) {
    // The plan already accepted these parameters.
    auto made = create_indicator(e.name, *e.params);
    // If creation fails nothing is written; the home buffers keep whatever they held.
    if (!made) return;
    Indicator& ind = **made;
    // Slot 0 takes the primary value and slot 1 + j output j; an output no feature reads stays
    // null. j is bounded by both the plan's and the indicator's output counts.
    std::vector<double*> targets(1 + ind.output_count(), nullptr);
    if (homes.primary[k] != npos) targets[0] = target(homes.primary[k]);
    for (std::size_t j = 0; j < homes.outputs[k].size() && j < ind.output_count(); ++j)
        if (homes.outputs[k][j] != npos) targets[1 + j] = target(homes.outputs[k][j]);
    ind.run(view, targets);
}

// The home feature column a feature copies its values from (itself when it is the home).
std::size_t home_of(const Source& src, const Homes& homes) {
    if (src.kind == Source::Kind::Primary) return homes.primary[src.evaluator];
    if (src.kind == Source::Kind::Output) return homes.outputs[src.evaluator][src.output];
    return npos;
}

struct SymbolPlan {
    std::size_t n = 0;       // steps
    std::size_t offset = 0;  // first row in the frame
};

}  // namespace

FeatureFrame evaluate_frame(const FeatureSpec& spec, const Plan& plan, std::span<const NamedSeries> series,
                            unsigned threads, bool labels_only, bool stamps) {
    const std::size_t S = series.size();
    const std::size_t E = plan.evaluators.size();
    const std::size_t F = plan.sources.size();
    const std::size_t L = spec.labels.size();
    const std::size_t first = labels_only ? F : 0;  // the first feature column the frame keeps
    const bool skip = spec.warmup == WarmupPolicy::Skip;
    const Homes homes = homes_of(plan);

    FeatureFrame frame;
    // plan.columns lists the F feature columns then the L label columns; a labels-only frame keeps
    // just the labels, so frame column f - first holds plan column f.
    frame.columns.assign(plan.columns.begin() + static_cast<std::ptrdiff_t>(first), plan.columns.end());
    frame.symbols.resize(S);

    // Every (symbol, evaluator) pair is independent: a symbol's indicators run side by side too.
    // Without "skip" the rows are known before any value is: values go straight into the frame,
    // through a scratch buffer only when the window drops a symbol's first steps.
    const bool evaluate_features = !labels_only || skip;
    std::vector<std::vector<std::vector<double>>> scratch(S);  // per symbol, per feature: n values
    // Sizes a buffer to the symbol's full step count; scratch[s] is presized to F beforehand, and
    // homes are distinct per output, so concurrent tasks of one symbol touch distinct inner
    // vectors.
    auto scratch_of = [&](std::size_t s, std::size_t f) {
        auto& buf = scratch[s][f];
        buf.resize(series[s].view.size);
        return buf.data();
    };
    // Evaluator by evaluator, each over every symbol: symbols of one size then cost alike, so
    // the threads finish together rather than one waiting on another symbol's slowest member.
    std::vector<std::pair<std::size_t, std::size_t>> tasks;
    if (evaluate_features)
        for (std::size_t k = 0; k < E; ++k)
            for (std::size_t s = 0; s < S; ++s)
                if (needed(plan.evaluators[k])) tasks.emplace_back(s, k);

    if (!skip) {
        for (std::size_t s = 0; s < S; ++s) {
            FrameSymbol& fs = frame.symbols[s];
            const std::size_t n = series[s].view.size;
            fs.symbol = series[s].symbol;
            // E.g. 10 steps with window 4 give rows 4 and start 6; without a window every step is
            // a row and start is 0.
            fs.rows = spec.window ? static_cast<std::size_t>(std::min<std::uint64_t>(n, *spec.window)) : n;
            fs.start = n - fs.rows;
            frame.rows += fs.rows;
        }
        frame.data = FrameValues(frame.rows * frame.columns.size());
        if (stamps) frame.ts.resize(frame.rows);
        std::vector<std::size_t> offsets(S, 0);
        for (std::size_t s = 1; s < S; ++s) offsets[s] = offsets[s - 1] + frame.symbols[s - 1].rows;
        for (std::size_t s = 0; s < S; ++s) scratch[s].resize(F);
        // Each column holds every symbol's rows back to back, symbol s from offsets[s]; label l
        // sits in column F + l - first.
        auto frame_column = [&](std::size_t f) { return frame.data.data() + (f - first) * frame.rows; };

        parallel_for(tasks.size(), threads, [&](std::size_t t) {
            const auto [s, k] = tasks[t];
            // When the symbol keeps all its steps, n equals its row count, so indicators write
            // straight into their home frame columns.
            const bool whole = frame.symbols[s].start == 0 && !labels_only;
            run_evaluator(plan.evaluators[k], series[s].view, homes, k, [&](std::size_t f) {
                return whole ? frame_column(f) + offsets[s] : scratch_of(s, f);
            });
        });
        // Second pass, once every indicator is done: fill each kept feature column from its
        // source.
        parallel_for(S, threads, [&](std::size_t s) {
            const SeriesView& v = series[s].view;
            const FrameSymbol& fs = frame.symbols[s];
            const bool whole = fs.start == 0;
            for (std::size_t f = first; f < F; ++f) {
                double* out = frame_column(f) + offsets[s];
                const Source& src = plan.sources[f];
                const std::size_t home = home_of(src, homes);
                // Price columns and scratch are read from step start; a home already written in
                // place (from == out) is left as is, other readers copy the home's frame column,
                // and a feature with no home becomes all NaN.
                const double* from = src.kind == Source::Kind::Price ? price_column(v, src.field) + fs.start
                                     : home == npos                  ? nullptr
                                     : whole ? (homes.is_home[f] ? out : frame_column(home) + offsets[s])
                                             : scratch[s][home].data() + fs.start;
                if (!from) std::fill_n(out, fs.rows, NaN);
                else if (from != out) std::copy_n(from, fs.rows, out);
            }
            // Frees this symbol's scratch once every copy out of it is made.
            scratch[s] = {};
            // Labels always see the whole series; only when steps were dropped are they computed
            // into a full-length buffer and its tail copied.
            std::vector<double> label(whole ? 0 : v.size);
            for (std::size_t l = 0; l < L; ++l) {
                double* out = frame_column(F + l) + offsets[s];
                if (whole) {
                    label_values(spec.labels[l], v, {out, fs.rows});
                } else {
                    label_values(spec.labels[l], v, label);
                    std::copy_n(label.data() + fs.start, fs.rows, out);
                }
            }
            if (stamps) std::copy_n(v.ts + fs.start, fs.rows, frame.ts.data() + offsets[s]);
        });
    } else {
        // Every needed indicator writes full-length scratch here, because rows are not known until
        // the values are.
        for (std::size_t s = 0; s < S; ++s) scratch[s].resize(F);
        parallel_for(tasks.size(), threads, [&](std::size_t t) {
            const auto [s, k] = tasks[t];
            run_evaluator(plan.evaluators[k], series[s].view, homes, k, [&](std::size_t f) { return scratch_of(s, f); });
        });
        // The kept steps: those where every feature has a value, the window's last ones of them.
        std::vector<std::vector<const double*>> features(S, std::vector<const double*>(F, nullptr));
        parallel_for(S, threads, [&](std::size_t s) {
            const SeriesView& v = series[s].view;
            FrameSymbol& fs = frame.symbols[s];
            fs.symbol = series[s].symbol;
            for (std::size_t f = 0; f < F; ++f) {
                const Source& src = plan.sources[f];
                const std::size_t home = home_of(src, homes);
                features[s][f] = src.kind == Source::Kind::Price ? price_column(v, src.field)
                                 : home == npos                  ? nullptr
                                                                 : scratch[s][home].data();
            }
            for (std::size_t i = 0; i < v.size; ++i) {
                bool complete = true;
                // All F features decide, even those a labels-only frame drops; a feature with no
                // source pointer makes every step incomplete, so that symbol keeps no rows. E.g.
                // complete steps 3..9 with window 4 keep steps 6..9.
                for (std::size_t f = 0; f < F && complete; ++f) complete = features[s][f] && !std::isnan(features[s][f][i]);
                if (complete) fs.steps.push_back(i);
            }
            if (spec.window && fs.steps.size() > *spec.window)
                fs.steps.erase(fs.steps.begin(), fs.steps.end() - static_cast<std::ptrdiff_t>(*spec.window));
            fs.rows = fs.steps.size();
        });
        // Offsets can be computed only after every symbol's row count is known.
        std::vector<std::size_t> offsets(S, 0);
        for (std::size_t s = 0; s < S; ++s) {
            if (s) offsets[s] = offsets[s - 1] + frame.symbols[s - 1].rows;
            frame.rows += frame.symbols[s].rows;
        }
        frame.data = FrameValues(frame.rows * frame.columns.size());
        parallel_for(S, threads, [&](std::size_t s) {
            const SeriesView& v = series[s].view;
            const FrameSymbol& fs = frame.symbols[s];
            double* out = frame.data.data() + offsets[s];
            // out advances by frame.rows per column, from symbol s's block in one column to its
            // block in the next; labels continue the same walk.
            for (std::size_t f = first; f < F; ++f, out += frame.rows)
                for (std::size_t r = 0; r < fs.rows; ++r) out[r] = features[s][f][fs.steps[r]];
            std::vector<double> label(L ? v.size : 0);
            for (std::size_t l = 0; l < L; ++l, out += frame.rows) {
                label_values(spec.labels[l], v, label);
                for (std::size_t r = 0; r < fs.rows; ++r) out[r] = label[fs.steps[r]];
            }
            scratch[s] = {};
        });
    }

    if (stamps) frame.ts.resize(frame.rows);  // the consecutive symbols' stamps are in already
    std::size_t row = 0;
    // Only the Skip branch fills steps, so this loop picks each kept step's stamp there; in the
    // other branch every steps list is empty and the loop only advances row.
    for (std::size_t s = 0; s < S && stamps; ++s) {
        const FrameSymbol& fs = frame.symbols[s];
        if (!fs.steps.empty())
            for (std::size_t r = 0; r < fs.rows; ++r) frame.ts[row + r] = series[s].view.ts[fs.steps[r]];
        row += fs.rows;
    }
    // Only feature columns 0..F-1 are scaled, one task per column; labels keep their raw values.
    if (spec.scaling && !labels_only)
        parallel_for(F, threads, [&](std::size_t f) { scale_column(frame.column(f), *spec.scaling); });
    return frame;
}

std::expected<FeatureFrame, StoreError> build(const FeatureSpec& spec, const SeriesMap& series) {
    auto plan = make_plan(spec);
    // A spec the plan rejects stops the build before any series is touched.
    if (!plan) return std::unexpected(std::move(plan.error()));

    std::vector<AlignedFeeds> aligned;
    aligned.reserve(series.size());
    for (const auto& [symbol, s] : series) {
        auto a = assemble_feeds(symbol, s, *plan);
        // The first symbol whose feeds fail to assemble ends the build with that error.
        if (!a) return std::unexpected(std::move(a.error()));
        aligned.push_back(std::move(*a));
    }
    std::vector<NamedSeries> views;
    views.reserve(series.size());
    std::size_t a = 0;
    // series is walked in the same order as the loop above, so aligned[a] holds this entry's
    // feeds; views are taken only after aligned stops growing.
    for (const auto& entry : series) views.push_back({entry.first, aligned[a++].view()});
    // The remaining arguments of evaluate_frame take their declared defaults.
    return evaluate_frame(spec, *plan, views);
}

void drop_leading_columns(FeatureFrame& frame, std::size_t first) {
    // Clamps first to the column count; since columns are contiguous, dropping them drops first *
    // rows leading values, e.g. 2 columns of 3 rows remove 6 values.
    first = std::min(first, frame.columns.size());
    frame.data.drop_front(first * frame.rows);
    frame.columns.erase(frame.columns.begin(), frame.columns.begin() + static_cast<std::ptrdiff_t>(first));
}

}  // namespace ostrel::store
