// SPDX-License-Identifier: MIT
#include "app/JsonReader.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app/Utf8.h"
#include "calcmod/NumberText.h"

namespace app {
namespace {

// Reads one JSON text into a nlohmann value by recursive descent. The first character of a value
// picks its reader, and arrays and objects come back to the same dispatch for what they hold. The
// readers share one offset into the text, which moves forward and is never set back, so each
// begins exactly where the one before it stopped. A failure travels up as false while its reason
// waits in a field for the outermost call to return. A half-built result is replaced by null
// before the caller sees it.
constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
constexpr std::size_t kUsualItems = 16;  // a point's settings and more

// JSON's own four spaces; std::isspace would also take form feeds and vertical tabs, and follows
// the locale.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes the shortest UTF-8 form: 0x20ac falls in the three-byte branch and becomes e2 82 ac.
// Surrogates must be refused beforehand, as escape does; the largest code a pair can give is
// 0x10ffff, so four bytes are enough.
void appendUtf8(std::string& s, std::uint32_t code) {
  if (code < 0x80) {
    s.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    s.push_back(static_cast<char>(0xc0 | (code >> 6)));
    s.push_back(static_cast<char>(0x80 | (code & 0x3f)));
  } else if (code < 0x10000) {
    s.push_back(static_cast<char>(0xe0 | (code >> 12)));
    s.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
    s.push_back(static_cast<char>(0x80 | (code & 0x3f)));
  } else {
    s.push_back(static_cast<char>(0xf0 | (code >> 18)));
    s.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3f)));
    s.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
    s.push_back(static_cast<char>(0x80 | (code & 0x3f)));
  }
}

class Reader {
 public:
  Reader(std::string_view text, int maxDepth) : text_(text), maxDepth_(maxDepth) {}

  // Succeeds only if a single value fills the text, apart from spaces and a leading byte order
  // mark. An empty text is malformed, because value finds nothing to read.
  JsonRead run(Json& out) {
    if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark) at_ = kByteOrderMark.size();
    skipSpace();
    if (!value(out, 0)) return fault_;
    skipSpace();
    return at_ == text_.size() ? JsonRead::ok : JsonRead::malformed;
  }

 private:
  // Returns false so that a reader can record the fault and leave in one statement. Callers of
  // value pass a plain false upwards instead: calling fail again would turn too_deep or
  // out_of_range into malformed.
  bool fail(JsonRead fault = JsonRead::malformed) {
    fault_ = fault;
    return false;
  }
  bool more() const { return at_ < text_.size(); }
  // Needs more() to hold, since indexing a string_view is unchecked.
  char peek() const { return text_[at_]; }
  void skipSpace() {
    while (more() && isSpace(peek())) ++at_;
  }
  // Steps over `c` only if it is next; a miss moves nothing and records no fault, so it also
  // serves for optional characters.
  bool take(char c) {
    if (!more() || peek() != c) return false;
    ++at_;
    return true;
  }

  // `depth` counts the arrays and objects around this value. With a limit of 1, `[1]` is read,
  // while in `[[1]]` the inner list arrives with depth 2 and is too deep. Spaces must already be
  // skipped.
  bool value(Json& out, int depth) {
    if (!more()) return fail();
    switch (peek()) {
      case '[':
        return array(out, depth + 1);
      case '{':
        return object(out, depth + 1);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't':
        return literal("true", out, true);
      case 'f':
        return literal("false", out, false);
      case 'n':
        return literal("null", out, nullptr);
      default:
        return number(out);
    }
  }

  template <typename Value>
  bool literal(std::string_view word, Json& out, Value v) {
    // What follows the word is not looked at here: in `truex` the x is left over, and the caller
    // refuses it as neither a separator nor the end.
    if (text_.substr(at_, word.size()) != word) return fail();
    at_ += word.size();
    out = v;
    return true;
  }

  bool array(Json& out, int depth) {
    // Tested before anything is read, so the recursion, and with it the stack, is bounded by the
    // limit whatever the text holds.
    if (depth > maxDepth_) return fail(JsonRead::too_deep);
    ++at_;
    out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    skipSpace();
    // The empty list is settled here, so the loop can insist on a value each time: in `[1,]` the
    // bracket after the comma reaches number, which refuses it.
    if (take(']')) return true;
    // Room for the usual argument lists at once, rather than growing one item at a time.
    items.reserve(kUsualItems);
    while (true) {
      skipSpace();
      // The item is read in its place: nothing else touches the vector meanwhile.
      if (!value(items.emplace_back(), depth)) return false;
      skipSpace();
      if (take(',')) continue;
      return take(']') || fail();
    }
  }

  bool object(Json& out, int depth) {
    if (depth > maxDepth_) return fail(JsonRead::too_deep);
    ++at_;
    out = Json::object();
    skipSpace();
    if (take('}')) return true;
    std::string key;
    while (true) {
      skipSpace();
      // string steps over its first character without looking, so the quote is checked here. This
      // also refuses `{"a":1,}`, where a brace follows the comma.
      if (!more() || peek() != '"') return fail();
      // The buffer is shared by the object's keys and string appends to it; without this, the
      // second key would begin with the first.
      key.clear();
      if (!string(key)) return false;
      skipSpace();
      if (!take(':')) return fail();
      skipSpace();
      // A repeated key keeps its first place and takes the last value, as nlohmann's parser does.
      if (!value(out[key], depth)) return false;
      skipSpace();
      if (take(',')) continue;
      return take('}') || fail();
    }
  }

  // A string from its opening quote; its text, unescaped, is appended to `out`.
  bool string(std::string& out) {
    ++at_;
    // The usual text: printable ASCII without escapes, taken whole.
    std::size_t end = at_;
    while (end < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[end]);
      if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
      ++end;
    }
    out.append(text_.substr(at_, end - at_));
    at_ = end;
    // Takes over at the character that stopped the quick scan and goes on one character at a time,
    // so text after an escape is handled here to the closing quote. Raw control characters are
    // refused; they may only come escaped.
    while (true) {
      if (!more()) return fail();
      const auto c = static_cast<unsigned char>(peek());
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c == '\\') {
        if (!escape(out)) return fail();
      } else if (c < 0x20) {
        return fail();
      } else if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        ++at_;
      } else if (!utf8(out)) {
        return fail();
      }
    }
  }

  // Starts at the backslash and ends after the whole escape. Its false carries no fault of its
  // own; string records it.
  bool escape(std::string& out) {
    ++at_;
    if (!more()) return false;
    const char c = text_[at_++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out.push_back(c);
        return true;
      case 'b':
        out.push_back('\b');
        return true;
      case 'f':
        out.push_back('\f');
        return true;
      case 'n':
        out.push_back('\n');
        return true;
      case 'r':
        out.push_back('\r');
        return true;
      case 't':
        out.push_back('\t');
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    const std::optional<std::uint32_t> first = hex4();
    if (!first) return false;
    std::uint32_t code = *first;
    if (code >= 0xdc00 && code <= 0xdfff) return false;  // a low surrogate alone
    if (code >= 0xd800 && code <= 0xdbff) {
      if (text_.substr(at_, 2) != "\\u") return false;
      at_ += 2;
      const std::optional<std::uint32_t> low = hex4();
      if (!low || *low < 0xdc00 || *low > 0xdfff) return false;
      code = 0x10000 + ((code - 0xd800) << 10) + (*low - 0xdc00);
    }
    appendUtf8(out, code);
    return true;
  }

  std::optional<std::uint32_t> hex4() {
    // The offset never passes the end, so the subtraction cannot wrap.
    if (text_.size() - at_ < 4) return std::nullopt;
    std::uint32_t code = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = hexValue(text_[at_++]);
      if (digit < 0) return std::nullopt;
      code = code * 16 + static_cast<std::uint32_t>(digit);
    }
    return code;
  }

  // One UTF-8 character of two to four bytes, appended as it is.
  bool utf8(std::string& out) {
    const std::size_t length = utf8Length(text_, at_);
    if (length == 0) return false;
    out.append(text_.substr(at_, length));
    at_ += length;
    return true;
  }

  bool digits() {
    const std::size_t start = at_;
    while (more() && calcmod::isDigit(peek())) ++at_;
    return at_ > start;
  }

  // JSON's number: an integer that fits 64 bits stays one, unsigned unless it has a minus;
  // anything else is the nearest double.
  bool number(Json& out) {
    const std::size_t start = at_;
    const bool negative = take('-');
    if (!more() || !calcmod::isDigit(peek())) return fail();
    // A leading zero ends the whole part: `01` reads as 0 and the 1 is left over, which the caller
    // refuses.
    if (!take('0')) digits();
    bool integer = true;
    if (take('.')) {
      if (!digits()) return fail();
      integer = false;
    }
    if (more() && (peek() == 'e' || peek() == 'E')) {
      ++at_;
      if (more() && (peek() == '+' || peek() == '-')) ++at_;
      if (!digits()) return fail();
      integer = false;
    }
    const std::string_view text = text_.substr(start, at_ - start);
    const char* const last = text.data() + text.size();
    // An integer too large for its type falls through to the double below: 18446744073709551615
    // stays an integer, one more does not.
    if (integer && negative) {
      std::int64_t n = 0;
      if (const auto r = std::from_chars(text.data(), last, n); r.ec == std::errc{}) {
        out = n;
        return true;
      }
    } else if (integer) {
      std::uint64_t n = 0;
      if (const auto r = std::from_chars(text.data(), last, n); r.ec == std::errc{}) {
        out = n;
        return true;
      }
    }
    // A JSON number is a text that from_chars reads whole; beyond the doubles' span it only
    // reports the range, which readNumber decides.
    double d = 0;
    if (calcmod::fromChars(text.data(), last, d).ec == std::errc{}) {
      out = d;
      return true;
    }
    // No answer from readNumber means beyond the largest double.
    const std::optional<double> read = calcmod::readNumber(text, calcmod::NumberGrammar::json);
    // The grammar was checked above, so this is a proper number that is merely too large, and is
    // reported apart from malformed text.
    if (!read) return fail(JsonRead::out_of_range);
    out = *read;
    return true;
  }

  // Only a view: the caller's text must outlive the reader.
  std::string_view text_;
  int maxDepth_;
  std::size_t at_ = 0;
  JsonRead fault_ = JsonRead::malformed;
};

}  // namespace

// Null is also what the text `null` gives, so success shows in the returned value and not in
// `out`.
JsonRead readJson(std::string_view text, Json& out, int maxDepth) {
  const JsonRead read = Reader(text, maxDepth).run(out);
  if (read != JsonRead::ok) out = nullptr;
  return read;
}

}  // namespace app
