/*
 * Parses JSON text into a Document with a recursive descent Reader that pushes each finished value
 * onto a stack. When an array or object closes, its children are copied as one contiguous run into
 * blocks owned by the document and replaced on the stack by the container, so a finished parse
 * leaves the root as the stack's single entry. Strings without escapes point into the input, while
 * escaped ones are decoded into a single arena. On a syntax error each open container is closed as
 * incomplete on the way out, and only then is the error offset turned into a line and column.
 */
#include "store/json/json_reader.hpp"

#include "store/json/json_number.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>

namespace ostrel::store::json {

std::string_view message(ErrorCode code) noexcept {
  switch (code) {
    case ErrorCode::eof_while_parsing_list: return "EOF while parsing a list";
    case ErrorCode::eof_while_parsing_object: return "EOF while parsing an object";
    case ErrorCode::eof_while_parsing_string: return "EOF while parsing a string";
    case ErrorCode::eof_while_parsing_value: return "EOF while parsing a value";
    case ErrorCode::expected_colon: return "expected `:`";
    case ErrorCode::expected_list_comma_or_end: return "expected `,` or `]`";
    case ErrorCode::expected_object_comma_or_end: return "expected `,` or `}`";
    case ErrorCode::expected_ident: return "expected ident";
    case ErrorCode::expected_value: return "expected value";
    case ErrorCode::expected_quote: return "expected `\"`";
    case ErrorCode::invalid_escape: return "invalid escape";
    case ErrorCode::invalid_number: return "invalid number";
    case ErrorCode::number_out_of_range: return "number out of range";
    case ErrorCode::invalid_unicode_code_point: return "invalid unicode code point";
    case ErrorCode::control_character_while_parsing_string:
      return "control character (\\u0000-\\u001F) found while parsing a string";
    case ErrorCode::key_must_be_a_string: return "key must be a string";
    case ErrorCode::lone_leading_surrogate_in_hex_escape:
      return "lone leading surrogate in hex escape";
    case ErrorCode::trailing_comma: return "trailing comma";
    case ErrorCode::trailing_characters: return "trailing characters";
    case ErrorCode::unexpected_end_of_hex_escape: return "unexpected end of hex escape";
    case ErrorCode::recursion_limit_exceeded: return "recursion limit exceeded";
  }
  // Reached only for a value outside the listed enumerators, since every one of them returns
  // above.
  return "unknown error";
}

Position position_at(std::string_view text, std::size_t offset) noexcept {
  // Clamping lets an offset past the end report the position after the last byte instead of
  // reading beyond the text.
  offset = std::min(offset, text.size());
  const std::string_view head = text.substr(0, offset);
  const std::size_t lines = static_cast<std::size_t>(std::count(head.begin(), head.end(), '\n'));
  const std::size_t last_lf = head.rfind('\n');
  const std::size_t column = last_lf == std::string_view::npos ? offset : offset - last_lf - 1;
  return {lines + 1, column};
}

std::string at_position(std::string_view message, Position position) {
  std::string out(message);
  out += " at line ";
  out += std::to_string(position.line);
  out += " column ";
  out += std::to_string(position.column);
  return out;
}

double Value::to_f64() const noexcept {
  switch (kind()) {
    case Kind::u64: return static_cast<double>(data_.u);
    case Kind::i64: return static_cast<double>(data_.i);
    // Every other kind reads the double member, so only f64 gives a meaningful result among the
    // remaining kinds.
    default: return data_.f;
  }
}

const Value* Value::find(std::string_view key) const noexcept {
  // Walks the key/value pairs from last to first, so the last duplicate key wins. slots() / 2
  // rounds down, which skips a trailing key that has no value in an incomplete object.
  for (std::size_t i = slots() / 2; i-- > 0;) {
    if (data_.first[2 * i].as_string() == key) return &data_.first[2 * i + 1];
  }
  return nullptr;
}

namespace detail {

namespace {

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

constexpr bool is_space(char c) noexcept {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

int hex_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Holds the cursor, the stack of values whose container is still open, the depth budget, the first
// error, and the allocation cursors for value blocks and the string arena.
class Reader {
 public:
  Reader(std::string_view text, Document& doc)
      : start_(text.data()), p_(text.data()), end_(text.data() + text.size()), doc_(doc) {
    // Stored first so that run() and Document::text() can map offsets back to this text.
    doc_.text_ = text;
  }

  // Even on failure the stack holds at most the one collapsed root, so a partial document is still
  // published.
  std::optional<Error> run() {
    bool ok = value();
    if (ok) {
      skip_space();
      // The error counts the first non-whitespace byte after the value.
      if (p_ != end_) ok = fail(ErrorCode::trailing_characters, p_ + 1);
    }
    // Empty only when the top-level value failed before anything was pushed, such as a broken
    // scalar or a depth failure at its opening bracket.
    if (!stack_.empty()) doc_.root_ = place(stack_.data(), 1);
    if (ok) return std::nullopt;
    const std::size_t offset = static_cast<std::size_t>(error_at_ - start_);
    return Error{code_, offset, position_at(doc_.text_, offset)};
  }

 private:
  // `at` is one past the last byte the reader consumed or looked at.
  bool fail(ErrorCode code, const char* at) noexcept {
    // Returns false so that parsing functions can report and unwind in one statement.
    code_ = code;
    error_at_ = at;
    return false;
  }

  void skip_space() noexcept {
    while (p_ != end_ && is_space(*p_)) ++p_;
  }

  std::uint64_t offset(const char* at) const noexcept {
    return static_cast<std::uint64_t>(at - start_);
  }

  // Packs begin, end, kind and a 43-bit size into lo_ and hi_ as the header layout describes. The
  // left shift on lo_ drops size bits above 23, and those bits are restored from hi_.
  void push(Value::Data data, Kind kind, std::uint64_t size, const char* begin, const char* end) {
    Value& v = stack_.emplace_back();
    v.data_ = data;
    v.lo_ = offset(begin) | size << Value::size_low_shift;
    v.hi_ = offset(end) | static_cast<std::uint64_t>(kind) << Value::kind_shift |
            (size >> Value::size_low_bits) << Value::size_high_shift;
  }

  // Copies n values into stable storage; children of one container stay contiguous.
  const Value* place(const Value* src, std::size_t n) {
    if (n == 0) return nullptr;
    // Any space left in the previous block is abandoned, because one container's children must be
    // contiguous.
    if (block_left_ < n) {
      const std::size_t size = std::max(n, next_block_);
      // Block sizes start at 64 and double up to 65536 values, but a larger container still gets a
      // block of exactly its own size.
      next_block_ = std::min<std::size_t>(next_block_ * 2, std::size_t{1} << 16);
      doc_.blocks_.push_back(std::make_unique_for_overwrite<Value[]>(size));
      block_next_ = doc_.blocks_.back().get();
      block_left_ = size;
    }
    Value* dst = block_next_;
    std::copy(src, src + n, dst);
    block_next_ += n;
    block_left_ -= n;
    return dst;
  }

  // Replaces the children above `mark` on the stack by their container.
  void close(std::size_t mark, Kind kind, const char* begin, const char* end, bool incomplete) {
    // For an object n counts keys and values, so it is odd when a key was pushed without its
    // value.
    const std::size_t n = stack_.size() - mark;
    Value::Data data;
    data.first = place(stack_.data() + mark, n);
    // The children must be removed before the container is pushed, so that the container takes
    // their place for its own parent.
    stack_.resize(mark);
    push(data, kind, n, begin, end);
    if (incomplete) stack_.back().hi_ |= Value::incomplete_bit;
  }

  bool value() {
    skip_space();
    // The error counts every remaining byte, since the text ended early.
    if (p_ == end_) return fail(ErrorCode::eof_while_parsing_value, end_);
    switch (*p_) {
      case '"': return string();
      case '[': return array();
      case '{': return object();
      case 't': return literal("true", Kind::boolean, true);
      case 'f': return literal("false", Kind::boolean, false);
      case 'n': return literal("null", Kind::null, false);
      case '-':
      case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9':
        return number();
      default: return fail(ErrorCode::expected_value, p_ + 1);
    }
  }

  bool literal(std::string_view word, Kind kind, bool flag) {
    const char* begin = p_;
    for (const char c : word) {
      // For example, "tru" at the end of the text fails here, while "trux" fails below with the
      // error counting the "x".
      if (p_ == end_) return fail(ErrorCode::eof_while_parsing_value, end_);
      if (*p_ != c) return fail(ErrorCode::expected_ident, p_ + 1);
      ++p_;
    }
    Value::Data data;
    // Zeroing the whole union first leaves no stale bytes beside the bool.
    data.u = 0;
    data.b = flag;
    push(data, kind, 0, begin, p_);
    return true;
  }

  bool enter() noexcept {
    // Starting from nesting_budget, the 128th nested level brings the counter to zero. No
    // container is pushed on this path, so the parent's abandon closes what exists.
    if (--depth_left_ == 0) return fail(ErrorCode::recursion_limit_exceeded, p_ + 1);
    return true;
  }

  bool array() {
    const char* begin = p_;
    if (!enter()) return false;
    ++p_;
    const std::size_t mark = stack_.size();
    const auto broken = [&](ErrorCode code, const char* at) {
      fail(code, at);
      // Each failing level closes its own partial container, so the nested opens collapse one by
      // one into a single incomplete root.
      return abandon(mark, Kind::array, begin);
    };
    skip_space();
    if (p_ == end_) return broken(ErrorCode::eof_while_parsing_list, end_);
    if (*p_ != ']') {
      for (;;) {
        if (!value()) return abandon(mark, Kind::array, begin);
        skip_space();
        if (p_ == end_) return broken(ErrorCode::eof_while_parsing_list, end_);
        if (*p_ == ',') {
          ++p_;
          skip_space();
          // A comma followed by the end of the text continues the loop instead, and value() then
          // reports eof_while_parsing_value.
          if (p_ != end_ && *p_ == ']') return broken(ErrorCode::trailing_comma, p_ + 1);
          continue;
        }
        if (*p_ == ']') break;
        return broken(ErrorCode::expected_list_comma_or_end, p_ + 1);
      }
    }
    ++p_;
    // Restores the budget taken by enter(), so only the current depth counts and not the number of
    // containers read.
    ++depth_left_;
    close(mark, Kind::array, begin, p_, false);
    return true;
  }

  bool object() {
    const char* begin = p_;
    if (!enter()) return false;
    ++p_;
    const std::size_t mark = stack_.size();
    const auto broken = [&](ErrorCode code, const char* at) {
      fail(code, at);
      return abandon(mark, Kind::object, begin);
    };
    skip_space();
    if (p_ == end_) return broken(ErrorCode::eof_while_parsing_object, end_);
    if (*p_ != '}') {
      for (;;) {
        // On later passes the comma branch has already skipped whitespace, and value() skips it
        // before the value itself.
        if (*p_ != '"') return broken(ErrorCode::key_must_be_a_string, p_ + 1);
        if (!string()) return abandon(mark, Kind::object, begin);
        skip_space();
        if (p_ == end_) return broken(ErrorCode::eof_while_parsing_object, end_);
        if (*p_ != ':') return broken(ErrorCode::expected_colon, p_ + 1);
        ++p_;
        // If this fails the key stays on the stack, which gives the incomplete object an odd slot
        // count and a member with a null value.
        if (!value()) return abandon(mark, Kind::object, begin);
        skip_space();
        if (p_ == end_) return broken(ErrorCode::eof_while_parsing_object, end_);
        if (*p_ == ',') {
          ++p_;
          skip_space();
          if (p_ == end_) return broken(ErrorCode::eof_while_parsing_value, end_);
          if (*p_ == '}') return broken(ErrorCode::trailing_comma, p_ + 1);
          continue;
        }
        if (*p_ == '}') break;
        return broken(ErrorCode::expected_object_comma_or_end, p_ + 1);
      }
    }
    ++p_;
    ++depth_left_;
    close(mark, Kind::object, begin, p_, false);
    return true;
  }

  // Keeps what was read of a container that an error interrupted.
  bool abandon(std::size_t mark, Kind kind, const char* begin) {
    // The incomplete container ends at error_at_, which is where the reader stopped.
    close(mark, kind, begin, error_at_, true);
    return false;
  }

  bool string() {
    const char* begin = p_;
    const char* content = ++p_;
    for (;;) {
      if (p_ == end_) return fail(ErrorCode::eof_while_parsing_string, end_);
      // The string_stop table ends the fast scan, and then the stop byte is checked.
      if (string_stop[static_cast<unsigned char>(*p_)]) break;
      ++p_;
    }
    if (*p_ == '"') {
      ++p_;
      Value::Data data;
      data.s = content;
      // Without escapes the string is a view of the input between the quotes, and the size leaves
      // out the closing quote.
      push(data, Kind::string, static_cast<std::uint64_t>(p_ - 1 - content), begin, p_);
      return true;
    }
    // Any stop byte other than a quote or a backslash is reported as a control character.
    if (*p_ != '\\') return fail(ErrorCode::control_character_while_parsing_string, p_ + 1);
    return escaped_string(begin, content);
  }

  // Decodes into the string arena. Its capacity, set at the first escape,
  // is the rest of the input: decoding never lengthens a string.
  bool escaped_string(const char* begin, const char* content) {
    if (!doc_.strings_) {
      doc_.strings_ = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(end_ - content));
      arena_next_ = doc_.strings_.get();
    }
    char* const out_begin = arena_next_;
    // The bytes already scanned before the first backslash are copied unchanged.
    char* out = std::copy(content, p_, out_begin);
    for (;;) {
      if (p_ == end_) return fail(ErrorCode::eof_while_parsing_string, end_);
      const char c = *p_;
      if (!string_stop[static_cast<unsigned char>(c)]) {
        *out++ = c;
        ++p_;
        continue;
      }
      if (c == '"') break;
      if (c != '\\') return fail(ErrorCode::control_character_while_parsing_string, p_ + 1);
      if (++p_ == end_) return fail(ErrorCode::eof_while_parsing_string, end_);
      switch (*p_++) {
        case '"': *out++ = '"'; break;
        case '\\': *out++ = '\\'; break;
        case '/': *out++ = '/'; break;
        case 'b': *out++ = '\b'; break;
        case 'f': *out++ = '\f'; break;
        case 'n': *out++ = '\n'; break;
        case 'r': *out++ = '\r'; break;
        case 't': *out++ = '\t'; break;
        case 'u':
          if (!unicode_escape(out)) return false;
          break;
        // The offset counts the bad escape letter, because p_ has already moved past it.
        default: return fail(ErrorCode::invalid_escape, p_);
      }
    }
    ++p_;
    // The arena only advances on success, so a failed string's partial output is simply
    // overwritten later.
    arena_next_ = out;
    Value::Data data;
    data.s = out_begin;
    push(data, Kind::string, static_cast<std::uint64_t>(out - out_begin), begin, p_);
    return true;
  }

  // Accumulates four hex digits most significant first, so "00e9" gives 0x00E9.
  bool hex4(std::uint32_t& unit) noexcept {
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      if (p_ == end_) return fail(ErrorCode::eof_while_parsing_string, end_);
      const int h = hex_value(*p_++);
      if (h < 0) return fail(ErrorCode::invalid_escape, p_);
      unit = unit << 4 | static_cast<std::uint32_t>(h);
    }
    return true;
  }

  // After "\u": one code unit, or a high and a low surrogate escape. A high
  // surrogate must be followed by "\u"; the byte that is not ends the escape.
  bool unicode_escape(char*& out) noexcept {
    std::uint32_t cp = 0;
    if (!hex4(cp)) return false;
    // A low surrogate cannot start an escape, and the error ends after its last hex digit.
    if (cp >= 0xDC00 && cp <= 0xDFFF) return fail(ErrorCode::lone_leading_surrogate_in_hex_escape, p_);
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      for (const char expected : {'\\', 'u'}) {
        if (p_ == end_) return fail(ErrorCode::eof_while_parsing_string, end_);
        if (*p_++ != expected) return fail(ErrorCode::unexpected_end_of_hex_escape, p_);
      }
      std::uint32_t low = 0;
      if (!hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return fail(ErrorCode::lone_leading_surrogate_in_hex_escape, p_);
      // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    // Encodes the code point as 1 to 4 UTF-8 bytes; 0xE9, for example, becomes 0xC3 0xA9.
    if (cp < 0x80) {
      *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
      *out++ = static_cast<char>(0xC0 | cp >> 6);
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *out++ = static_cast<char>(0xE0 | cp >> 12);
      *out++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | cp >> 18);
      *out++ = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return true;
  }

  bool number() {
    const char* begin = p_;
    NumberToken token;
    // A non-null error position marks failure, and the number's end is taken from p_ afterwards.
    if (const NumberError e = scan_number(p_, end_, token); e.at) return fail(e.code, e.at);
    Value::Data data;
    switch (token.kind) {
      case Kind::u64: data.u = token.u; break;
      case Kind::i64: data.i = token.i; break;
      default: data.f = token.f; break;
    }
    push(data, token.kind, 0, begin, p_);
    return true;
  }

  const char* const start_;
  const char* p_;
  const char* const end_;
  Document& doc_;
  // Values in text order, and the entries at and above a container's mark are its children read so
  // far.
  std::vector<Value> stack_;
  std::size_t depth_left_ = nesting_budget;
  ErrorCode code_{};
  const char* error_at_ = nullptr;
  Value* block_next_ = nullptr;
  std::size_t block_left_ = 0;
  // The size of the next value block, before it is clamped to the number a container needs.
  std::size_t next_block_ = 64;
  // The write cursor into doc_.strings_, which is shared by every escaped string of the parse.
  char* arena_next_ = nullptr;
};

}  // namespace detail

ParseResult parse(std::string_view text) {
  // Offsets are stored in 40 bits, so a longer text could not record its byte ranges.
  if (text.size() > max_text_size) throw std::bad_alloc();
  ParseResult result;
  detail::Reader reader(text, result.document);
  result.error = reader.run();
  return result;
}

}  // namespace ostrel::store::json
