#include "store/documents/batch_text.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "store/json/json_number.hpp"

namespace ostrel::store {

namespace {

using json::Kind;
using json::detail::NumberToken;
using json::detail::string_stop;


#if defined(__SSE2__)
// Bit i set when byte p[i] of the 64 is `c`.
[[gnu::always_inline]] inline std::uint64_t bytes_equal(const char* p, char c) {
    const __m128i pattern = _mm_set1_epi8(c);
    std::uint64_t bits = 0;
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, pattern)))} << (16 * k);
    }
    return bits;
}
#endif

// Every step checks the grammar as strictly as the JSON reader; any byte it does not expect
// ends the attempt (false), leaving the text to the reader and the document path.
class Scanner {
 public:
    explicit Scanner(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool at_end() {
        skip();
        return p_ == end_;
    }

    [[gnu::always_inline]] bool take(char c) {
        if (p_ != end_ && *p_ == c) {  // the compact spelling
            ++p_;
            return true;
        }
        skip();
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }

    bool string(std::string_view& out) {
        if (!take('"')) return false;
        const char* begin = p_;
        while (p_ != end_ && !string_stop[static_cast<unsigned char>(*p_)]) ++p_;
        if (p_ == end_ || *p_ != '"') return false;
        out = {begin, static_cast<std::size_t>(p_ - begin)};
        ++p_;
        return true;
    }

    [[gnu::always_inline]] bool f64(double& out) {
        NumberToken t;
        if (!number(t)) return false;
        out = as_f64(t);
        return true;
    }

    [[gnu::always_inline]] bool i64(std::int64_t& out) {
        NumberToken t;
        return number(t) && as_i64(t, out);
    }

    [[gnu::always_inline]] bool candle(Candle& c) {
        skip();
        if (p_ == end_) return false;
        if (*p_ == '[') {
            if (compact_array_candle(c)) return true;
            ++p_;
            return i64(c.ts) && take(',') && f64(c.open) && take(',') && f64(c.high) && take(',') && f64(c.low) &&
                   take(',') && f64(c.close) && take(',') && f64(c.volume) && take(']');
        }
        if (*p_ != '{') return false;
        ++p_;
        unsigned seen = 0;
        for (int k = 0; k < 6; ++k) {
            if (k && !take(',')) return false;
            int f = k;
            // The usual spelling, key and colon in one comparison; any other goes the long way.
            const std::string_view usual = usual_keys[k];
            if (static_cast<std::size_t>(end_ - p_) > usual.size() && std::memcmp(p_, usual.data(), usual.size()) == 0) {
                p_ += usual.size();
            } else {
                std::string_view key;
                if (!string(key) || !take(':')) return false;
                f = candle_field(key);
            }
            if (f < 0 || (seen >> f & 1)) return false;
            seen |= 1u << f;
            if (!(f == 0 ? i64(c.ts) : f64(price(c, f)))) return false;
        }
        return take('}');
    }

    bool candles(std::vector<Candle>& out) {
        if (!take('[')) return false;
        if (take(']')) return true;
        for (;;) {
            Candle& c = out.emplace_back();
            if (!candle(c)) return false;
            if (take(',')) continue;
            return take(']');
        }
    }

    // A bare candle list, or a series document holding only its candles.
    bool symbol_candles(std::vector<Candle>& out) {
        skip();
        if (p_ == end_ || *p_ != '{') return candles(out);
        ++p_;
        std::string_view key;
        return string(key) && key == "candles" && take(':') && candles(out) && take('}');
    }

    bool series_map(SeriesMap& out) {
        if (!take('{')) return false;
        if (take('}')) return true;
        for (;;) {
            std::string_view symbol;
            SymbolSeries series;
            if (!string(symbol) || !take(':') || !symbol_candles(series.candles)) return false;
            out.insert_or_assign(std::string(symbol), std::move(series));  // the last occurrence wins
            if (take(',')) continue;
            return take('}');
        }
    }

 private:
    static bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    void skip() {
        while (p_ != end_ && is_space(*p_)) ++p_;
    }

    [[gnu::always_inline]] bool number(NumberToken& t) {
        if (p_ != end_ && is_space(*p_)) skip();
        return p_ != end_ && number_at(p_, t);
    }

    // The token at `p` (not past the end), moving `p` past it.
    [[gnu::always_inline]] bool number_at(const char*& p, NumberToken& t) const {
        if (!(*p == '-' || is_digit(*p))) return false;
        return json::detail::number_scan::scan_short_number(p, end_, t) ||
               json::detail::scan_number(p, end_, t).at == nullptr;
    }

    static double as_f64(const NumberToken& t) {
        return t.kind == Kind::u64 ? static_cast<double>(t.u) : t.kind == Kind::i64 ? static_cast<double>(t.i) : t.f;
    }

    static bool as_i64(const NumberToken& t, std::int64_t& out) {
        if (t.kind == Kind::i64) {
            out = t.i;
            return true;
        }
        if (t.kind == Kind::u64 && t.u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            out = static_cast<std::int64_t>(t.u);
            return true;
        }
        return false;
    }

    // The compact array candle, "[n,n,n,n,n,n]" within 64 bytes. Reading one number after
    // another makes each wait for the end of the one before; the separators of the block give
    // every number's place at once, so the six are read side by side. Each must fill its
    // place exactly, so whatever this takes the steps of candle() take alike, to the same
    // values. False leaves p_ alone, for those steps.
    [[gnu::always_inline]] bool compact_array_candle(Candle& c) {
#if defined(__SSE2__)
        if (end_ - p_ < 64 + 40) return false;  // the block, and the number scan's reach past it
        const std::uint64_t closes = bytes_equal(p_, ']');
        std::uint64_t seps = bytes_equal(p_, ',') | closes;
        int at[6];
        for (int& a : at) {
            if (seps == 0) return false;
            a = std::countr_zero(seps);
            seps &= seps - 1;
        }
        // Five commas, then the ']'.
        if ((closes & ((std::uint64_t{2} << at[5]) - 1)) != std::uint64_t{1} << at[5]) return false;
        NumberToken t[6];
        for (int k = 0; k < 6; ++k) {
            const char* p = p_ + (k ? at[k - 1] : 0) + 1;
            if (!number_at(p, t[k]) || p != p_ + at[k]) return false;
        }
        if (!as_i64(t[0], c.ts)) return false;
        c.open = as_f64(t[1]);
        c.high = as_f64(t[2]);
        c.low = as_f64(t[3]);
        c.close = as_f64(t[4]);
        c.volume = as_f64(t[5]);
        p_ += at[5] + 1;
        return true;
#else
        (void)c;
        return false;  // the steps of candle() read it
#endif
    }

    static constexpr std::string_view usual_keys[6] = {"\"ts\":",  "\"open\":",  "\"high\":",
                                                       "\"low\":", "\"close\":", "\"volume\":"};

    // 0 ts, 1 open, 2 high, 3 low, 4 close, 5 volume; -1 for any other key.
    static int candle_field(std::string_view key) {
        switch (key.size()) {
            case 2: return key == "ts" ? 0 : -1;
            case 3: return key == "low" ? 3 : -1;
            case 4: return key == "open" ? 1 : key == "high" ? 2 : -1;
            case 5: return key == "close" ? 4 : -1;
            case 6: return key == "volume" ? 5 : -1;
            default: return -1;
        }
    }

    static double& price(Candle& c, int f) {
        switch (f) {
            case 1: return c.open;
            case 2: return c.high;
            case 3: return c.low;
            case 4: return c.close;
            default: return c.volume;
        }
    }

    const char* p_;
    const char* const end_;
};

}  // namespace

std::optional<BatchCommand> read_batch_command(std::string_view text) {
    if (text.size() > json::max_text_size) return std::nullopt;  // the reader refuses it
    Scanner s(text);
    BatchCommand out;
    bool have_cmd = false;
    if (!s.take('{') || s.take('}')) return std::nullopt;
    for (;;) {
        std::string_view key;
        if (!s.string(key) || !s.take(':')) return std::nullopt;
        bool ok = false;
        if (key == "cmd") {
            ok = !have_cmd && s.string(out.cmd);
            have_cmd = true;
        } else if (key == "symbol" || key == "format") {
            auto& field = key == "symbol" ? out.symbol : out.format;
            std::string_view value;
            ok = !field && s.string(value);
            field = value;
        } else if (key == "candles") {
            ok = !out.candles && s.candles(out.candles.emplace());
        } else if (key == "data") {
            ok = !out.data && s.series_map(out.data.emplace());
        }
        if (!ok) return std::nullopt;
        if (s.take(',')) continue;
        if (!s.take('}')) return std::nullopt;
        break;
    }
    if (!s.at_end()) return std::nullopt;
    if (out.cmd == "push_batch" && out.symbol && out.candles) return out;
    if (out.cmd == "build_batch" && out.data) return out;
    return std::nullopt;
}

}  // namespace ostrel::store
