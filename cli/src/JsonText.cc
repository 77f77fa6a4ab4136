// SPDX-License-Identifier: MIT
#include "JsonText.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <system_error>

#include "JsonRefusal.h"
#include "calcmod/NumberText.h"

namespace cli {
namespace {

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

std::string refusalReason(JsonRefusal refusal) {
  switch (refusal) {
    case JsonRefusal::no_value:
      return "no value";
    case JsonRefusal::too_deep:
      return fmt::format("nested deeper than {} levels", kMaxJsonDepth);
    case JsonRefusal::trailing_text:
      return "text after the value";
    case JsonRefusal::number:
      return "a malformed number, or one beyond the range of a double";
    case JsonRefusal::not_utf8:
      return "bytes that are not UTF-8";
    case JsonRefusal::text:
      return "a malformed text";
    case JsonRefusal::malformed:
      break;
  }
  return "malformed JSON";
}

bool readCalculationRequest(std::string_view text, CalculationRequest& out) {
  return CalculationReader(text).read(out);
}

}  // namespace cli
