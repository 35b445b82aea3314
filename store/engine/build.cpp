#include "store/engine/build.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

#include "indicators/core/registry.hpp"
#include "store/engine/feeds.hpp"
#include "store/engine/labels.hpp"
#include "store/engine/scaling.hpp"

namespace ostrel::store {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Runs task(0) ... task(count - 1) on up to `threads` threads. Tasks write disjoint outputs, so
// the results are those of one thread; the first exception is rethrown here.
template <class Task>
void parallel_for(std::size_t count, unsigned threads, Task task) {
    const std::size_t workers = std::min<std::size_t>(std::max(1u, threads), count);
    if (workers <= 1) {
        for (std::size_t i = 0; i < count; ++i) task(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failure_lock;
    auto work = [&] {
        try {
            for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) task(i);
        } catch (...) {
            const std::lock_guard lock(failure_lock);
            if (!failure) failure = std::current_exception();
            next.store(count, std::memory_order_relaxed);
        }
    };
    std::vector<std::jthread> pool;
    pool.reserve(workers - 1);
    for (std::size_t w = 1; w < workers; ++w) pool.emplace_back(work);
    work();
    pool.clear();
    if (failure) std::rethrow_exception(failure);
}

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

// One symbol's evaluation: per evaluator its primary column and one column per named output
// that a feature reads; unread ones stay empty.
struct SymbolColumns {
    std::vector<std::vector<double>> primary;
    std::vector<std::vector<std::vector<double>>> outputs;
};

void run_evaluator(const Evaluator& e, const SeriesView& view, std::vector<double>& primary,
                   std::vector<std::vector<double>>& outputs) {
    const std::size_t n = view.size;
    // The plan already accepted these parameters.
    auto made = create_indicator(e.name, *e.params);
    if (!made) return;
    Indicator& ind = **made;
    std::vector<double*> targets(1 + ind.output_count(), nullptr);
    if (e.primary_used) {
        primary.resize(n);
        targets[0] = primary.data();
    }
    outputs.resize(e.output_used.size());
    for (std::size_t j = 0; j < e.output_used.size() && j < ind.output_count(); ++j) {
        if (!e.output_used[j]) continue;
        outputs[j].resize(n);
        targets[1 + j] = outputs[j].data();
    }
    ind.run(view, targets);
}

bool needed(const Evaluator& e) { return e.primary_used || std::ranges::find(e.output_used, true) != e.output_used.end(); }

// The values of one feature over a symbol's steps (null for a missing output: all NaN).
const double* feature_column(const Source& src, const SeriesView& view, const SymbolColumns& cols) {
    switch (src.kind) {
        case Source::Kind::Price: return price_column(view, src.field);
        case Source::Kind::Primary: return cols.primary[src.evaluator].data();
        case Source::Kind::Output: return cols.outputs[src.evaluator][src.output].data();
        case Source::Kind::Missing: break;
    }
    return nullptr;
}

// A symbol's kept rows, column-major (rows × width).
struct SymbolBlock {
    std::vector<std::size_t> kept;
    std::vector<double> data;
};

SymbolBlock symbol_block(const FeatureSpec& spec, const Plan& plan, const SeriesView& view,
                         const SymbolColumns& cols, bool labels_only) {
    const std::size_t n = view.size;
    const std::size_t F = plan.sources.size();
    const std::size_t L = spec.labels.size();
    std::vector<const double*> features(F);
    for (std::size_t f = 0; f < F; ++f) features[f] = feature_column(plan.sources[f], view, cols);

    SymbolBlock block;
    block.kept.reserve(n);
    const bool skip = spec.warmup == WarmupPolicy::Skip;
    for (std::size_t i = 0; i < n; ++i) {
        bool complete = true;
        if (skip)
            for (std::size_t f = 0; f < F && complete; ++f) complete = features[f] && !std::isnan(features[f][i]);
        if (complete) block.kept.push_back(i);
    }
    if (spec.window && block.kept.size() > *spec.window)
        block.kept.erase(block.kept.begin(), block.kept.end() - static_cast<std::ptrdiff_t>(*spec.window));

    const std::size_t rows = block.kept.size();
    const std::size_t first = labels_only ? F : 0;
    block.data.resize(rows * (F - first + L));
    double* out = block.data.data();
    for (std::size_t f = first; f < F; ++f, out += rows) {
        if (!features[f]) std::fill_n(out, rows, NaN);
        else for (std::size_t r = 0; r < rows; ++r) out[r] = features[f][block.kept[r]];
    }
    std::vector<double> label(L ? n : 0);
    for (std::size_t l = 0; l < L; ++l, out += rows) {
        label_values(spec.labels[l], view, label);
        for (std::size_t r = 0; r < rows; ++r) out[r] = label[block.kept[r]];
    }
    return block;
}

}  // namespace

FeatureFrame evaluate_frame(const FeatureSpec& spec, const Plan& plan, std::span<const NamedSeries> series,
                            unsigned threads, bool labels_only) {
    const std::size_t S = series.size();
    const std::size_t E = plan.evaluators.size();

    // Every (symbol, evaluator) pair is independent: a symbol's indicators run side by side too.
    std::vector<SymbolColumns> cols(S);
    for (SymbolColumns& c : cols) {
        c.primary.resize(E);
        c.outputs.resize(E);
    }
    std::vector<std::pair<std::size_t, std::size_t>> tasks;
    for (std::size_t s = 0; s < S; ++s)
        for (std::size_t k = 0; k < E; ++k)
            if (needed(plan.evaluators[k])) tasks.emplace_back(s, k);
    parallel_for(tasks.size(), threads, [&](std::size_t t) {
        const auto [s, k] = tasks[t];
        run_evaluator(plan.evaluators[k], series[s].view, cols[s].primary[k], cols[s].outputs[k]);
    });

    std::vector<SymbolBlock> blocks(S);
    parallel_for(S, threads, [&](std::size_t s) {
        blocks[s] = symbol_block(spec, plan, series[s].view, cols[s], labels_only);
        cols[s] = {};  // release the symbol's full-length columns early
    });

    FeatureFrame frame;
    const std::size_t F = plan.sources.size();
    frame.columns.assign(plan.columns.begin() + static_cast<std::ptrdiff_t>(labels_only ? F : 0), plan.columns.end());
    for (const SymbolBlock& b : blocks) frame.rows += b.kept.size();
    frame.index.reserve(frame.rows);
    frame.positions.reserve(frame.rows);
    for (std::size_t s = 0; s < S; ++s) {
        for (std::size_t i : blocks[s].kept) {
            frame.index.push_back({series[s].symbol, series[s].view.ts[i]});
            frame.positions.push_back(i);
        }
    }
    const std::size_t width = frame.columns.size();
    frame.data.resize(frame.rows * width);
    std::vector<std::size_t> offsets(S + 1, 0);
    for (std::size_t s = 0; s < S; ++s) offsets[s + 1] = offsets[s] + blocks[s].kept.size();
    parallel_for(width, threads, [&](std::size_t c) {
        double* out = frame.column(c).data();
        for (std::size_t s = 0; s < S; ++s) {
            const std::size_t rows = blocks[s].kept.size();
            std::copy_n(blocks[s].data.data() + c * rows, rows, out + offsets[s]);
        }
    });
    if (spec.scaling && !labels_only)
        parallel_for(F, threads, [&](std::size_t f) { scale_column(frame.column(f), *spec.scaling); });
    return frame;
}

std::expected<FeatureFrame, StoreError> build(const FeatureSpec& spec, const SeriesMap& series) {
    auto plan = make_plan(spec);
    if (!plan) return std::unexpected(std::move(plan.error()));

    std::vector<AlignedFeeds> aligned;
    aligned.reserve(series.size());
    for (const auto& [symbol, s] : series) {
        auto a = assemble_feeds(symbol, s, *plan);
        if (!a) return std::unexpected(std::move(a.error()));
        aligned.push_back(std::move(*a));
    }
    std::vector<NamedSeries> views;
    views.reserve(series.size());
    std::size_t a = 0;
    for (const auto& entry : series) views.push_back({entry.first, aligned[a++].view()});
    return evaluate_frame(spec, *plan, views);
}

void drop_leading_columns(FeatureFrame& frame, std::size_t first) {
    first = std::min(first, frame.columns.size());
    frame.data.erase(frame.data.begin(), frame.data.begin() + static_cast<std::ptrdiff_t>(first * frame.rows));
    frame.columns.erase(frame.columns.begin(), frame.columns.begin() + static_cast<std::ptrdiff_t>(first));
}

}  // namespace ostrel::store
