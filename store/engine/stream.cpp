/*
 * Keeps one live set of indicators per symbol and advances them either a step at a time (push) or
 * a chunk per symbol in parallel (push_many), writing values where the Plan's sources point;
 * Missing sources stay NaN. When history is kept, every accepted step is also serialized into a
 * per-symbol History. snapshot puts these behind a header of magic, format, library version and
 * spec text. restore checks that header against the running library and spec, then replays every
 * recorded step through the same step routine, rebuilding both indicator state and history.
 */
#include "store/engine/stream.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "indicators/core/registry.hpp"
#include "store/engine/feeds.hpp"
#include "store/engine/parallel.hpp"
#include "store/store.hpp"

namespace ostrel::store {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Snapshot layout: magic, format version, library version, spec text, then per symbol its name
// and its steps (candle and feeds). Restoring replays the steps: indicator state is the result
// of its inputs, so the replay is bit-exact by construction.
constexpr std::string_view MAGIC = "OSTREL-STREAM";
constexpr std::uint32_t FORMAT = 1;

// Writes integers little-endian byte by byte whatever the host order, and doubles by their raw
// bits, so NaN payloads and -0.0 come back unchanged.
class Writer {
public:
    void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
    void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
    void f64(double v) { u64(std::bit_cast<std::uint64_t>(v)); }
    void text(std::string_view s) {
        u64(s.size());
        out_.append(s);
    }
    std::string& out() { return out_; }

private:
    std::string out_;
};

// Reads what Writer writes, from a borrowed view. A failed read clears ok_ for good, and every
// later read returns 0 or an empty view, so callers can read a whole group and test ok() once.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool ok() const { return ok_; }
    bool done() const { return pos_ == in_.size(); }
    std::uint8_t u8() { return need(1) ? static_cast<std::uint8_t>(in_[pos_++]) : 0; }
    std::uint64_t u64() {
        if (!need(8)) return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in_[pos_++])) << (8 * i);
        return v;
    }
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    double f64() { return std::bit_cast<double>(u64()); }
    std::string_view text() {
        const std::uint64_t n = u64();
        if (!need(n)) return {};
        const std::string_view s = in_.substr(pos_, n);
        pos_ += n;
        return s;
    }
    // A count of items of at least `item_bytes` each that the rest of the input can hold.
    std::size_t count(std::size_t item_bytes) {
        const std::uint64_t n = u64();
        // Rejects a count the remaining bytes cannot hold, so a corrupt count never sizes a huge
        // vector. With 100 bytes left and 16-byte items, 6 passes, while 7 fails and returns 0. An
        // item size of 0 skips the bound.
        if (item_bytes && n > (in_.size() - pos_) / item_bytes) ok_ = false;
        return ok_ ? static_cast<std::size_t>(n) : 0;
    }

private:
    bool need(std::uint64_t n) {
        // Written as n > size - pos so no sum can wrap; pos_ never passes the end because every
        // advance follows a successful check.
        if (!ok_ || n > in_.size() - pos_) ok_ = false;
        return ok_;
    }
    std::string_view in_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// One flag per optional feed of a step, held in the byte that precedes the feeds; read_step
// rejects any flag byte of 32 or more.
enum FeedBits : std::uint8_t { REFERENCE = 1, DERIV = 2, BOOK = 4, TRADES = 8, SECTION = 16 };

void write_levels(Writer& w, const std::vector<Level>& levels) {
    w.u64(levels.size());
    for (const Level& l : levels) {
        w.f64(l.price);
        w.f64(l.size);
    }
}

std::vector<Level> read_levels(Reader& r) {
    // 16 bytes per level: price and size as two doubles.
    std::vector<Level> levels(r.count(16));
    for (Level& l : levels) {
        l.price = r.f64();
        l.size = r.f64();
    }
    return levels;
}

}  // namespace

// The steps a symbol has taken, kept to write a snapshot.
struct Stream::History {
    // Serialized steps, appended one after another. count is how many there are, since the bytes
    // carry no step count of their own.
    Writer steps;
    std::uint64_t count = 0;

    // Step layout: timestamp, the five candle values, the flag byte, then each present feed in the
    // order reference, derivatives, book, trades, cross section. read_step reads in exactly this
    // order.
    void add(const Candle& c, const StepFeeds& f) {
        ++count;
        steps.i64(c.ts);
        for (double v : {c.open, c.high, c.low, c.close, c.volume}) steps.f64(v);
        const std::uint8_t bits = (f.reference ? REFERENCE : 0) | (f.deriv ? DERIV : 0) | (f.orderbook ? BOOK : 0) |
                                  (f.trades ? TRADES : 0) | (f.cross_section ? SECTION : 0);
        steps.u8(bits);
        if (f.reference) steps.f64(*f.reference);
        if (f.deriv) {
            const DerivativesTick& d = *f.deriv;
            steps.i64(d.timestamp);
            for (double v : {d.funding_rate, d.mark_price, d.index_price, d.futures_price, d.open_interest, d.long_size,
                             d.short_size, d.taker_buy_volume, d.taker_sell_volume, d.long_liquidation,
                             d.short_liquidation})
                steps.f64(v);
        }
        if (f.orderbook) {
            write_levels(steps, f.orderbook->bids);
            write_levels(steps, f.orderbook->asks);
        }
        if (f.trades) {
            steps.u64(f.trades->size());
            for (const TradePrint& t : *f.trades) {
                steps.f64(t.price);
                steps.f64(t.size);
                // Side as one byte, 1 for Buy and 0 otherwise; read_step maps any non-zero byte
                // back to Buy.
                steps.u8(t.side == Side::Buy ? 1 : 0);
                steps.i64(t.timestamp);
            }
        }
        if (f.cross_section) {
            steps.i64(f.cross_section->timestamp);
            steps.u64(f.cross_section->members.size());
            for (const CrossSectionMember& m : f.cross_section->members) {
                steps.f64(m.change);
                steps.f64(m.volume);
                // new_high, new_low, above_ma and bullish packed into bits 0 to 3.
                steps.u8(static_cast<std::uint8_t>(m.new_high | (m.new_low << 1) | (m.above_ma << 2) | (m.bullish << 3)));
            }
        }
    }

    static bool read_step(Reader& r, Candle& c, StepFeeds& f) {
        c.ts = r.i64();
        c.open = r.f64();
        c.high = r.f64();
        c.low = r.f64();
        c.close = r.f64();
        c.volume = r.f64();
        const std::uint8_t bits = r.u8();
        // Reset first so that feeds whose flag is clear stay empty instead of keeping the caller's
        // earlier values.
        f = {};
        if (bits & REFERENCE) f.reference = r.f64();
        if (bits & DERIV) {
            DerivativesTick d;
            d.timestamp = r.i64();
            for (double* v : {&d.funding_rate, &d.mark_price, &d.index_price, &d.futures_price, &d.open_interest,
                              &d.long_size, &d.short_size, &d.taker_buy_volume, &d.taker_sell_volume,
                              &d.long_liquidation, &d.short_liquidation})
                *v = r.f64();
            f.deriv = d;
        }
        if (bits & BOOK) {
            OrderBook b;
            b.bids = read_levels(r);
            b.asks = read_levels(r);
            f.orderbook = std::move(b);
        }
        if (bits & TRADES) {
            // 25 bytes per trade: price, size, side byte, timestamp.
            std::vector<TradePrint> trades(r.count(25));
            for (TradePrint& t : trades) {
                t.price = r.f64();
                t.size = r.f64();
                t.side = r.u8() ? Side::Buy : Side::Sell;
                t.timestamp = r.i64();
            }
            f.trades = std::move(trades);
        }
        if (bits & SECTION) {
            CrossSection s;
            s.timestamp = r.i64();
            // 17 bytes per member: change, volume, flag byte.
            s.members.resize(r.count(17));
            for (CrossSectionMember& m : s.members) {
                m.change = r.f64();
                m.volume = r.f64();
                const std::uint8_t flags = r.u8();
                m.new_high = flags & 1;
                m.new_low = flags & 2;
                m.above_ma = flags & 4;
                m.bullish = flags & 8;
            }
            f.cross_section = std::move(s);
        }
        // False on any short read or unknown flag bit; the known feeds have already been read by
        // then.
        return r.ok() && bits < 32;
    }
};

Stream::SymbolState::SymbolState() = default;
Stream::SymbolState::SymbolState(SymbolState&&) noexcept = default;
Stream::SymbolState& Stream::SymbolState::operator=(SymbolState&&) noexcept = default;
Stream::SymbolState::~SymbolState() = default;

Stream::Stream(const FeatureSpec& spec, const Plan& plan, bool keep_history)
    : spec_(&spec), plan_(&plan), keep_history_(keep_history) {}

// Creates a symbol's state the first time it is seen. Only evaluators that some feature reads, as
// primary or any output, get an indicator. The others stay null, and step and push_many skip them.
Stream::SymbolState& Stream::state_of(std::string_view symbol) {
    // The map's transparent comparator lets find take the string_view directly; only insertion
    // builds a std::string key.
    auto it = states_.find(symbol);
    if (it != states_.end()) return it->second;
    SymbolState state;
    state.indicators.resize(plan_->evaluators.size());
    for (std::size_t k = 0; k < plan_->evaluators.size(); ++k) {
        const Evaluator& e = plan_->evaluators[k];
        if (!e.primary_used && std::ranges::find(e.output_used, true) == e.output_used.end()) continue;
        // The plan already accepted these parameters.
        if (auto made = create_indicator(e.name, *e.params)) state.indicators[k] = std::move(*made);
    }
    if (keep_history_) state.history = std::make_unique<History>();
    return states_.emplace(std::string(symbol), std::move(state)).first->second;
}

// Price columns take the candle's values and every other column starts as NaN. Each live indicator
// is then updated once. When it yields a value, its Primary columns get that value and its Output
// columns read from last_outputs. Missing columns, and indicators that yield nothing, leave NaN.
void Stream::step(SymbolState& state, const StepView& view, std::span<double> row) {
    const Plan& plan = *plan_;
    for (std::size_t f = 0; f < plan.sources.size(); ++f) {
        const Source& src = plan.sources[f];
        if (src.kind == Source::Kind::Price) {
            const Candle& c = view.candle;
            const double prices[] = {c.open, c.high, c.low, c.close, c.volume};
            row[f] = prices[static_cast<std::size_t>(src.field)];
        } else {
            row[f] = NaN;
        }
    }
    for (std::size_t k = 0; k < state.indicators.size(); ++k) {
        Indicator* ind = state.indicators[k].get();
        if (!ind) continue;
        const std::optional<double> value = ind->update(view);
        if (!value) continue;
        const std::span<const double> outputs = ind->last_outputs();
        for (std::size_t f = 0; f < plan.sources.size(); ++f) {
            const Source& src = plan.sources[f];
            if (src.evaluator != k) continue;
            if (src.kind == Source::Kind::Primary) row[f] = *value;
            else if (src.kind == Source::Kind::Output && src.output < outputs.size()) row[f] = outputs[src.output];
        }
    }
}

// Wraps the step as a one-element SeriesView pointing at the caller's candle and feeds, so
// check_feeds applies the same rules as a build. A rejected step returns before state_of, so no
// state is created and no indicator advances.
std::optional<StoreError> Stream::push(std::string_view symbol, const Candle& candle, const StepFeeds& feeds,
                                       std::span<double> row) {
    // The step as a one-step series, checked as a build checks a series.
    SeriesView one;
    one.size = 1;
    one.ts = &candle.ts;
    one.open = &candle.open;
    one.high = &candle.high;
    one.low = &candle.low;
    one.close = &candle.close;
    one.volume = &candle.volume;
    one.reference = feeds.reference ? &*feeds.reference : nullptr;
    one.derivs = feeds.deriv ? &*feeds.deriv : nullptr;
    one.books = feeds.orderbook ? &*feeds.orderbook : nullptr;
    one.trades = feeds.trades ? &*feeds.trades : nullptr;
    one.sections = feeds.cross_section ? &*feeds.cross_section : nullptr;
    if (auto e = check_feeds(symbol, one, *plan_)) return e;

    SymbolState& state = state_of(symbol);
    step(state, one.step(0), row);
    if (state.history) state.history->add(candle, feeds);
    return std::nullopt;
}

std::expected<FeatureFrame, StoreError> Stream::push_many(std::span<const NamedSeries> series, unsigned threads) {
    // Every series is checked before any state is touched, so one bad series leaves all symbols as
    // they were.
    for (const NamedSeries& s : series)
        if (auto e = check_feeds(s.symbol, s.view, *plan_)) return std::unexpected(std::move(*e));

    const std::size_t F = plan_->sources.size();
    FeatureFrame frame;
    // Only the feature columns; the label names that follow them in the plan are left out.
    frame.columns.assign(plan_->columns.begin(), plan_->columns.begin() + static_cast<std::ptrdiff_t>(F));
    std::vector<std::size_t> offsets;
    for (const NamedSeries& s : series) {
        // Symbols occupy consecutive row ranges and the data is column-major, so feature f of step
        // i of symbol s sits at f * rows + offsets[s] + i. Example: chunks of 3 and 2 steps give
        // rows 5 and offsets {0, 3}, so feature 1 at step 0 of the second symbol is index 8.
        offsets.push_back(frame.rows);
        frame.symbols.push_back({s.symbol, s.view.size, 0, {}});
        frame.rows += s.view.size;
    }
    frame.data = FrameValues(frame.rows * F);
    // Cells that no source writes, such as Missing features, stay NaN.
    std::fill(frame.data.begin(), frame.data.end(), NaN);
    frame.ts.resize(frame.rows);
    std::vector<SymbolState*> states;
    // All states are looked up or created here, before the threads start, so the tasks never
    // insert into states_.
    for (const NamedSeries& s : series) states.push_back(&state_of(s.symbol));

    // Symbols are independent; within one, each indicator continues from its state over the
    // chunk as the batch path runs it (the same values as step by step).
    parallel_for(series.size(), threads, [&](std::size_t s) {
        const SeriesView& v = series[s].view;
        SymbolState& state = *states[s];
        const std::size_t n = v.size;
        auto column = [&](std::size_t f) { return frame.data.data() + f * frame.rows + offsets[s]; };
        std::vector<double*> targets;
        for (std::size_t k = 0; k < state.indicators.size(); ++k) {
            Indicator* ind = state.indicators[k].get();
            if (!ind) continue;
            // Slot 0 receives the primary value and slot 1 + j receives output j; slots that no
            // feature reads stay null.
            targets.assign(1 + ind->output_count(), nullptr);
            std::vector<std::size_t> copies;  // further features reading an output already targeted
            for (std::size_t f = 0; f < F; ++f) {
                const Source& src = plan_->sources[f];
                if (src.evaluator != k || (src.kind != Source::Kind::Primary && src.kind != Source::Kind::Output))
                    continue;
                const std::size_t slot = src.kind == Source::Kind::Primary ? 0 : 1 + src.output;
                if (slot >= targets.size()) continue;
                // The first feature of a slot is written straight into its column; later features
                // of the same slot are copied from it after run.
                if (!targets[slot]) targets[slot] = column(f);
                else copies.push_back(f);
            }
            ind->run(v, targets);
            for (std::size_t f : copies) {
                const Source& src = plan_->sources[f];
                const std::size_t slot = src.kind == Source::Kind::Primary ? 0 : 1 + src.output;
                std::copy_n(targets[slot], n, column(f));
            }
        }
        for (std::size_t f = 0; f < F; ++f) {
            const Source& src = plan_->sources[f];
            if (src.kind != Source::Kind::Price) continue;
            const double* prices[] = {v.open, v.high, v.low, v.close, v.volume};
            std::copy_n(prices[static_cast<std::size_t>(src.field)], n, column(f));
        }
        std::copy_n(v.ts, n, frame.ts.data() + offsets[s]);
        // Each step of the chunk is recorded with copies of its feeds, in the same form push
        // records.
        if (state.history) {
            for (std::size_t i = 0; i < n; ++i) {
                StepFeeds feeds;
                if (v.reference) feeds.reference = v.reference[i];
                if (v.derivs) feeds.deriv = v.derivs[i];
                if (v.books) feeds.orderbook = v.books[i];
                if (v.trades) feeds.trades = v.trades[i];
                if (v.sections) feeds.cross_section = v.sections[i];
                state.history->add(v.candle(i), feeds);
            }
        }
    });
    return frame;
}

// Layout: magic, format, library version, spec text and symbol count, then for each symbol, in the
// map's sorted order, its name, its step count and its step bytes as one text.
std::expected<std::string, StoreError> Stream::snapshot(std::string_view spec_text) const {
    if (!keep_history_)
        return std::unexpected(StoreError::data("this stream keeps no history to snapshot (created with history=False)"));
    Writer w;
    w.text(MAGIC);
    w.u64(FORMAT);
    w.text(VERSION);
    w.text(spec_text);
    w.u64(states_.size());
    for (const auto& [symbol, state] : states_) {
        w.text(symbol);
        w.u64(state.history->count);
        // Each symbol's steps form one length-prefixed text, so restore can give every symbol a
        // reader bounded to its own bytes and reject leftovers.
        w.text(state.history->steps.out());
    }
    return std::move(w.out());
}

// Checks the magic, then the format and library version, then that the spec text matches byte for
// byte. It rebuilds the stream by replaying every recorded step through step with history kept, so
// the indicators and the history end as they were.
std::expected<Stream, StoreError> Stream::restore(const FeatureSpec& spec, const Plan& plan, std::string_view spec_text,
                                                  std::string_view bytes) {
    auto corrupt = [] { return std::unexpected(StoreError::data("corrupt stream snapshot")); };
    Reader r(bytes);
    // A short or foreign header reads as an empty or different text and is reported as not a
    // snapshot.
    if (r.text() != MAGIC || !r.ok()) return std::unexpected(StoreError::data("not a stream snapshot"));
    const std::uint64_t format = r.u64();
    const std::string_view version = r.text();
    if (!r.ok()) return corrupt();
    if (format != FORMAT || version != VERSION)
        return std::unexpected(StoreError::data("stream snapshot of version " + std::string(version) + " (format " +
                                                std::to_string(format) + "); this is version " +
                                                std::string(VERSION)));
    if (r.text() != spec_text || !r.ok())
        return std::unexpected(StoreError::data("stream snapshot of another feature spec"));
    Stream stream(spec, plan, true);
    // 16 bytes per symbol is a lower bound on its record, since its step count and its step text
    // length alone take that much.
    const std::size_t symbols = r.count(16);
    std::vector<double> row(plan.sources.size());
    for (std::size_t s = 0; s < symbols && r.ok(); ++s) {
        const std::string symbol(r.text());
        const std::uint64_t steps = r.u64();
        Reader in(r.text());
        // A failed read of the symbol header leaves the loop, and the check after it reports
        // corruption.
        if (!r.ok()) break;
        SymbolState& state = stream.state_of(symbol);
        for (std::uint64_t i = 0; i < steps; ++i) {
            Candle c;
            StepFeeds f;
            if (!History::read_step(in, c, f)) return corrupt();
            StepView view;
            view.candle = c;
            if (f.reference) view.reference = *f.reference;
            if (f.deriv) view.derivs = &*f.deriv;
            if (f.orderbook) view.book = &*f.orderbook;
            if (f.trades) view.trades = *f.trades;
            if (f.cross_section) view.section = &*f.cross_section;
            stream.step(state, view, row);
            // Recorded again so that the restored stream can itself be snapshotted.
            state.history->add(c, f);
        }
        // Bytes left after the recorded number of steps mean the count and the steps disagree.
        if (!in.done()) return corrupt();
    }
    // Rejects a failed read and any bytes after the last symbol.
    if (!r.ok() || !r.done()) return corrupt();
    return stream;
}

}  // namespace ostrel::store
