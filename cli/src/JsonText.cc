// SPDX-License-Identifier: MIT
#include "JsonText.h"

#include <fmt/format.h>
#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <system_error>

#include "calcmod/NumberText.h"

namespace cli {
namespace {

using app::Json;
namespace od = simdjson::ondemand;

// Errors of our own beside simdjson's, for the messages.
constexpr auto kTooDeep = simdjson::DEPTH_ERROR;
constexpr auto kTrailing = simdjson::TRAILING_CONTENT;

// One parser per thread, with the line copied into a buffer that has the padding the parser's
// wide loads need.
class LineParser {
 public:
  simdjson::simdjson_result<od::document> iterate(std::string_view text) {
    // The padding's content does not matter: the buffer only grows, and is never cleared.
    if (padded_.size() < text.size() + simdjson::SIMDJSON_PADDING) {
      padded_.resize(text.size() + simdjson::SIMDJSON_PADDING);
    }
    std::copy(text.begin(), text.end(), padded_.begin());
    return parser_.iterate(padded_.data(), text.size(), padded_.size());
  }

  static LineParser& local() {
    thread_local LineParser parser;
    return parser;
  }

 private:
  od::parser parser_;
  std::string padded_;
};

// A number as the general parser keeps it: an integer that fits 64 bits as such, others as
// their double, read by the one number reader as the quick road reads them (a number that
// underflows is 0, one that overflows an error).
template <typename Source>
simdjson::error_code readNumber(Source& source, Json& out) {
  od::number_type type{};
  if (auto e = source.get_number_type().get(type)) return e;
  if (type == od::number_type::signed_integer) {
    std::int64_t n = 0;
    if (source.get_int64().get(n) == simdjson::SUCCESS) {
      out = n;
      return simdjson::SUCCESS;
    }
  } else if (type == od::number_type::unsigned_integer) {
    std::uint64_t n = 0;
    if (source.get_uint64().get(n) == simdjson::SUCCESS) {
      out = n;
      return simdjson::SUCCESS;
    }
  }
  // Doubles come from the one reader, never from simdjson's own: built by clang, that read a
  // 21-digit fraction differently from the quick road, and it refuses what underflows with a
  // long exponent, which the one reader reads as 0.
  std::string_view token = source.raw_json_token();
  while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' ||
                            token.back() == '\r')) {
    token.remove_suffix(1);
  }
  const std::optional<double> d = calcmod::readNumber(token, calcmod::NumberGrammar::json);
  if (!d) return simdjson::NUMBER_ERROR;
  out = *d;
  return simdjson::SUCCESS;
}

template <typename Source>
simdjson::error_code readValue(Source& source, Json& out, std::size_t depth);

// Whether the whole text was read: the document's iterator has no token left.
bool consumed(od::document& document) {
  const char* where = nullptr;
  return document.current_location().get(where) == simdjson::OUT_OF_BOUNDS;
}

simdjson::error_code readArray(od::array array, Json& out, std::size_t depth) {
  out = Json::array();
  for (auto element : array) {
    od::value v;
    if (auto e = element.get(v)) return e;
    Json item;
    if (auto e = readValue(v, item, depth)) return e;
    out.push_back(std::move(item));
  }
  return simdjson::SUCCESS;
}

simdjson::error_code readObject(od::object object, Json& out, std::size_t depth) {
  out = Json::object();
  for (auto field : object) {
    std::string_view key;
    if (auto e = field.unescaped_key().get(key)) return e;
    od::value v;
    if (auto e = field.value().get(v)) return e;
    Json item;
    if (auto e = readValue(v, item, depth)) return e;
    out[std::string(key)] = std::move(item);  // a repeated key: the last wins, in its first place
  }
  return simdjson::SUCCESS;
}

template <typename Source>
simdjson::error_code readValue(Source& source, Json& out, std::size_t depth) {
  od::json_type type{};
  if (auto e = source.type().get(type)) return e;
  switch (type) {
    case od::json_type::array: {
      if (depth >= kMaxJsonDepth) return kTooDeep;
      od::array array;
      if (auto e = source.get_array().get(array)) return e;
      return readArray(array, out, depth + 1);
    }
    case od::json_type::object: {
      if (depth >= kMaxJsonDepth) return kTooDeep;
      od::object object;
      if (auto e = source.get_object().get(object)) return e;
      return readObject(object, out, depth + 1);
    }
    case od::json_type::string: {
      std::string_view text;
      if (auto e = source.get_string().get(text)) return e;
      out = std::string(text);
      return simdjson::SUCCESS;
    }
    case od::json_type::number:
      return readNumber(source, out);
    case od::json_type::boolean: {
      bool b = false;
      if (auto e = source.get_bool().get(b)) return e;
      out = b;
      return simdjson::SUCCESS;
    }
    case od::json_type::null: {
      bool null = false;
      if (auto e = source.is_null().get(null)) return e;
      if (!null) return simdjson::N_ATOM_ERROR;
      out = nullptr;
      return simdjson::SUCCESS;
    }
  }
  return simdjson::TAPE_ERROR;
}

std::string describe(simdjson::error_code e) {
  switch (e) {
    case kTooDeep:
      return fmt::format("nested deeper than {} levels", kMaxJsonDepth);
    case kTrailing:
      return "text after the value";
    case simdjson::NUMBER_ERROR:
      return "a malformed number, or one beyond the range of a double";
    case simdjson::UTF8_ERROR:
      return "bytes that are not UTF-8";
    case simdjson::STRING_ERROR:
    case simdjson::UNCLOSED_STRING:
    case simdjson::UNESCAPED_CHARS:
      return "a malformed text";
    case simdjson::EMPTY:
      return "no value";
    default:
      return "malformed JSON";
  }
}

// Integers of up to 18 digits fit 64 bits; longer ones go to the general road.
constexpr std::size_t kMaxIntegerDigits = 18;

// The tokens of JSON text, read in place. Each reader answers false for anything it declines.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  void skipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  bool atEnd() {
    skipSpace();
    return at_ == text_.size();
  }

  char peek() {
    skipSpace();
    return at_ < text_.size() ? text_[at_] : '\0';
  }

  bool take(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }

  // A text of printable ASCII without escapes.
  bool string(std::string_view& out) {
    if (!take('"')) return false;
    const std::size_t start = at_;
    for (; at_ < text_.size(); ++at_) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        out = text_.substr(start, at_ - start);
        ++at_;
        return true;
      }
      if (c < 0x20 || c >= 0x7f || c == '\\') return false;
    }
    return false;
  }

  // JSON's number grammar exactly, as the double of the general parser's number: an integer
  // read as one and then converted (so "-0" is 0), any other number rounded once.
  bool number(double& out) {
    skipSpace();
    const std::string_view rest = text_.substr(at_);
    // The usual number, in one pass; the rest below.
    if (const std::size_t quick = calcmod::readQuickJsonNumber(rest, out)) {
      at_ += quick;
      return true;
    }
    const std::size_t length = calcmod::numberLength(rest, calcmod::NumberGrammar::json);
    if (length == 0) return false;
    const std::string_view text = rest.substr(0, length);
    at_ += length;
    if (calcmod::isIntegerText(text)) {
      if (length - (text.front() == '-') > kMaxIntegerDigits) return false;
      std::int64_t n = 0;
      if (std::from_chars(text.data(), text.data() + length, n).ec != std::errc()) return false;
      out = static_cast<double>(n);
      return true;
    }
    // A JSON number is a text that from_chars reads whole, rounding once as readNumber does;
    // only beyond the doubles' span does readNumber decide.
    if (const auto read = std::from_chars(text.data(), text.data() + length, out);
        read.ec == std::errc() && read.ptr == text.data() + length) {
      return true;
    }
    const std::optional<double> d = calcmod::readNumber(text, calcmod::NumberGrammar::json);
    if (!d) return false;
    out = *d;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// Reads {"op": "calculation", "args": [10 values]} with the settings as texts and the four
// numeric settings as numbers: the form of nearly every line of a large batch.
class CalculationReader {
 public:
  explicit CalculationReader(std::string_view text) : scan_(text) {}

  bool read(CalculationRequest& out) {
    bool op = false;
    bool args = false;
    if (!scan_.take('{')) return false;
    do {
      std::string_view key;
      if (!scan_.string(key) || !scan_.take(':')) return false;
      if (key == "op" && !op) {
        std::string_view name;
        if (!scan_.string(name) || name != "calculation") return false;
        op = true;
      } else if (key == "args" && !args) {
        if (!arguments(out)) return false;
        args = true;
      } else {
        return false;
      }
    } while (scan_.take(','));
    return op && args && scan_.take('}') && scan_.atEnd();
  }

 private:
  bool text(std::string_view& out) { return scan_.string(out); }

  // A numeric setting: a JSON number as the general road converts it (its double), or a text,
  // which the calculation reads as the JSON surface hands it on.
  bool number(app::Numeric& out) {
    if (scan_.peek() == '"') {
      std::string_view text;
      if (!scan_.string(text)) return false;
      out = app::Numeric(text);
      return true;
    }
    double value = 0;
    if (!scan_.number(value)) return false;
    out = value;
    return true;
  }

  bool arguments(CalculationRequest& r) {
    return scan_.take('[') && text(r.device) && scan_.take(',') && text(r.src_imp) &&
           scan_.take(',') && number(r.imp) && scan_.take(',') && number(r.freq) &&
           scan_.take(',') && number(r.test_volt) && scan_.take(',') && text(r.speed) &&
           scan_.take(',') && text(r.cable) && scan_.take(',') && text(r.bias) && scan_.take(',') &&
           text(r.mode) && scan_.take(',') && number(r.temperature) && scan_.take(']');
  }

  Scanner scan_;
};

}  // namespace

bool readJson(std::string_view text, Json& out, std::string& error) {
  od::document document;
  simdjson::error_code e = LineParser::local().iterate(text).get(document);
  if (!e) e = readValue(document, out, 0);
  if (!e && !consumed(document)) e = kTrailing;
  if (e) error = describe(e);
  return !e;
}

bool readCalculationRequest(std::string_view text, CalculationRequest& out) {
  return CalculationReader(text).read(out);
}

}  // namespace cli
