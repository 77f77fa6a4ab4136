// SPDX-License-Identifier: MIT
// readJson by nlohmann's event parser, for builds without simdjson (Debian has none for
// Windows): the same values, and the same reasons for what it refuses, as simdjson's road.
// Built beside it elsewhere, as readJsonByEvents, for the fuzzer that compares the two.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "JsonRefusal.h"
#include "JsonText.h"
#include "app/Utf8.h"
#include "calcmod/NumberText.h"

namespace cli {
namespace {

using app::Json;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// What simdjson finds before it reads any value: a text left open (an odd count of quotes not
// escaped), or a line that opens an array or object and does not end by closing one so.
std::optional<JsonRefusal> structuralRefusal(std::string_view text) {
  bool inText = false;
  std::size_t backslashes = 0;
  for (const char c : text) {
    if (c == '"' && backslashes % 2 == 0) inText = !inText;
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  if (inText) return JsonRefusal::text;
  const std::size_t first = text.find_first_not_of(" \t\n\r");
  const std::size_t last = text.find_last_not_of(" \t\n\r");
  if (first == std::string_view::npos) return std::nullopt;
  if ((text[first] == '[' && text[last] != ']') || (text[first] == '{' && text[last] != '}')) {
    return JsonRefusal::malformed;
  }
  return std::nullopt;
}

// Builds the value as nlohmann's own parser does, but with doubles from the one number reader
// and nesting bounded; beyond the bound it only follows the structure, so that a malformed line
// is called malformed whatever its depth, as simdjson's structural pass does.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool null() { return put(nullptr); }
  bool boolean(bool b) { return put(b); }
  bool number_integer(Json::number_integer_t n) { return put(n); }
  bool number_unsigned(Json::number_unsigned_t n) { return put(n); }
  bool number_float(Json::number_float_t, const Json::string_t& text) {
    const std::optional<double> d = calcmod::readNumber(text, calcmod::NumberGrammar::json);
    if (!d) {
      refusal_ = JsonRefusal::number;
      return false;
    }
    return put(*d);
  }
  bool string(Json::string_t& s) { return put(std::move(s)); }
  bool binary(Json::binary_t&) { return false; }  // never in JSON text
  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool key(Json::string_t& k) {
    // A repeated key: the last value wins, in the key's first place.
    if (depth_ <= kMaxJsonDepth) member_ = &(*open_.back())[k];
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& e) {
    if (refusal_) return false;
    const std::string_view what = e.what();
    const std::size_t start = position >= token.size() ? position - token.size() : 0;
    const bool end = what.find("unexpected end of input") != std::string_view::npos;
    const bool literal = what.find("invalid literal") != std::string_view::npos;
    if (e.id == 406 || what.find("invalid number") != std::string_view::npos ||
        (literal && startsNumber(literalBefore(position))) ||
        (!end && !literal && start > 0 && start <= text_.size() && isDigit(text_[start - 1]))) {
      // Out of the doubles' range, or a number's text that goes on (1x, 01), which simdjson
      // reads as one malformed number.
      refusal_ = JsonRefusal::number;
    } else if (what.find("invalid string") != std::string_view::npos) {
      refusal_ = JsonRefusal::text;
    } else if (done_ && !end && what.find("unexpected ") != std::string_view::npos) {
      refusal_ = JsonRefusal::trailing_text;  // a second value
    } else {
      refusal_ = JsonRefusal::malformed;
    }
    return false;
  }

  // The run of bytes up to `position` that a lexer error is about (its token text is not it).
  std::string_view literalBefore(std::size_t position) const {
    const std::size_t end = std::min(position, text_.size());
    std::size_t start = end;
    while (start > 0 && !isSpace(text_[start - 1]) &&
           std::string_view("[]{},:\"").find(text_[start - 1]) == std::string_view::npos) {
      --start;
    }
    return text_.substr(start, end - start);
  }
  static bool startsNumber(std::string_view run) {
    return !run.empty() && (isDigit(run.front()) || run.front() == '-');
  }

  std::optional<JsonRefusal> refusal() const {
    if (refusal_) return refusal_;
    if (tooDeep_) return JsonRefusal::too_deep;
    return std::nullopt;
  }
  Json& value() { return root_; }

 private:
  template <typename Value>
  bool put(Value&& value) {
    if (depth_ > kMaxJsonDepth) return true;
    place(Json(std::forward<Value>(value)));
    if (depth_ == 0) done_ = true;
    return true;
  }

  Json* place(Json&& value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& container = *open_.back();
    if (container.is_array()) {
      container.push_back(std::move(value));
      return &container.back();
    }
    *member_ = std::move(value);
    return member_;
  }

  bool open(Json&& container) {
    if (++depth_ > kMaxJsonDepth) {
      tooDeep_ = true;
      return true;
    }
    open_.push_back(place(std::move(container)));
    return true;
  }

  bool close() {
    if (depth_-- > kMaxJsonDepth) return true;
    open_.pop_back();
    if (depth_ == 0) done_ = true;
    return true;
  }

  std::string_view text_;
  Json root_;
  std::vector<Json*> open_;  // the containers being read, innermost last
  Json* member_ = nullptr;   // the object member whose value comes next
  std::size_t depth_ = 0;
  bool tooDeep_ = false;
  bool done_ = false;  // the top-level value is complete
  std::optional<JsonRefusal> refusal_;
};

}  // namespace

bool readJsonByEvents(std::string_view text, Json& out, std::string& error) {
  std::optional<JsonRefusal> refusal;
  // simdjson checks the whole line first, not only its texts.
  if (!app::isUtf8(text)) {
    refusal = JsonRefusal::not_utf8;
  } else if (std::all_of(text.begin(), text.end(), isSpace)) {
    refusal = JsonRefusal::no_value;
  } else if ((refusal = structuralRefusal(text))) {
  } else {
    // nlohmann's lexer takes a NUL byte for the end of the input: the value is read up to the
    // first, and a whole value before it has text after it.
    const std::string_view value = text.substr(0, text.find('\0'));
    Reader reader(value);
    Json::sax_parse(value.data(), value.data() + value.size(), &reader);
    refusal = reader.refusal();
    if (!refusal && value.size() < text.size()) refusal = JsonRefusal::trailing_text;
    if (!refusal) out = std::move(reader.value());
  }
  if (refusal) error = refusalReason(*refusal);
  return !refusal;
}

#ifndef LCR_READ_JSON_BY_SIMDJSON
bool readJson(std::string_view text, Json& out, std::string& error) {
  return readJsonByEvents(text, out, error);
}
#endif

}  // namespace cli
