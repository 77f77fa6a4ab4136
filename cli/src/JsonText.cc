// SPDX-License-Identifier: MIT
#include "JsonText.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <system_error>

namespace cli {
namespace {

using app::Json;

// Requests are an object holding an array; a little more nesting still takes the quick road.
constexpr int kMaxDepth = 4;
// Room for the arguments of every operation without a reallocation.
constexpr std::size_t kArrayCapacity = 16;
constexpr std::size_t kObjectCapacity = 4;
// Integers of up to 18 digits fit 64 bits; longer ones go to the general parser.
constexpr std::size_t kMaxIntegerDigits = 18;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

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

  bool literal(std::string_view word) {
    skipSpace();
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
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

  // JSON's number grammar exactly, as the general parser's number kinds.
  bool number(Json& out) {
    skipSpace();
    const std::size_t start = at_;
    const bool negative = at_ < text_.size() && text_[at_] == '-';
    if (negative) ++at_;
    const std::size_t digitsStart = at_;
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else {
      while (at_ < text_.size() && isDigit(text_[at_])) ++at_;
    }
    if (at_ == digitsStart) return false;
    bool integer = true;
    if (at_ < text_.size() && text_[at_] == '.') {
      integer = false;
      const std::size_t fraction = ++at_;
      while (at_ < text_.size() && isDigit(text_[at_])) ++at_;
      if (at_ == fraction) return false;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      integer = false;
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      const std::size_t exponent = at_;
      while (at_ < text_.size() && isDigit(text_[at_])) ++at_;
      if (at_ == exponent) return false;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + at_;
    if (integer) {
      if (at_ - digitsStart > kMaxIntegerDigits) return false;
      std::int64_t n = 0;
      if (std::from_chars(first, last, n).ec != std::errc()) return false;
      if (negative) {
        out = n;
      } else {
        out = static_cast<std::uint64_t>(n);
      }
      return true;
    }
    double d = 0;
    const auto [end, error] = std::from_chars(first, last, d);
    if (error != std::errc() || end != last) return false;
    out = d;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

class SimpleReader {
 public:
  explicit SimpleReader(std::string_view text) : scan_(text) {}

  bool document(Json& out) { return value(out, 0) && scan_.atEnd(); }

 private:
  bool value(Json& out, int depth) {
    switch (scan_.peek()) {
      case '"': {
        std::string_view s;
        if (!scan_.string(s)) return false;
        out = std::string(s);
        return true;
      }
      case '[':
        return depth < kMaxDepth && array(out, depth + 1);
      case '{':
        return depth < kMaxDepth && object(out, depth + 1);
      case 't':
        out = true;
        return scan_.literal("true");
      case 'f':
        out = false;
        return scan_.literal("false");
      case 'n':
        out = nullptr;
        return scan_.literal("null");
      default:
        return scan_.number(out);
    }
  }

  bool array(Json& out, int depth) {
    scan_.take('[');
    out = Json::array();
    out.get_ref<Json::array_t&>().reserve(kArrayCapacity);
    if (scan_.take(']')) return true;
    do {
      Json element;
      if (!value(element, depth)) return false;
      out.push_back(std::move(element));
    } while (scan_.take(','));
    return scan_.take(']');
  }

  bool object(Json& out, int depth) {
    scan_.take('{');
    out = Json::object();
    out.get_ref<Json::object_t&>().reserve(kObjectCapacity);
    if (scan_.take('}')) return true;
    do {
      std::string_view key;
      if (!scan_.string(key) || !scan_.take(':')) return false;
      const auto [member, added] = out.get_ref<Json::object_t&>().emplace(std::string(key), Json());
      if (!added) return false;  // which one wins is the general parser's rule
      if (!value(member->second, depth)) return false;
    } while (scan_.take(','));
    return scan_.take('}');
  }

  Scanner scan_;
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

  // A JSON number as the general road converts it: its double.
  bool number(double& out) {
    Json n;
    if (!scan_.number(n)) return false;
    out = n.get<double>();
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

bool isPlainAscii(std::string_view s) {
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') return false;
  }
  return true;
}

void writeString(const std::string& s, std::string& out) {
  if (isPlainAscii(s)) {
    out += '"';
    out += s;
    out += '"';
    return;
  }
  out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

template <typename Integer>
void writeInteger(Integer x, std::string& out) {
  char buffer[24];
  out.append(buffer, std::to_chars(buffer, std::end(buffer), x).ptr);
}

void writeDouble(double x, std::string& out) {
  if (!std::isfinite(x)) {
    out += "null";
    return;
  }
  // The shortest digits that read back as the same double; exponent form below 1e-4 and from
  // 1e16 on. A compiled format into a local buffer spares parsing "{}" and growing the string
  // by the character.
  char buffer[32];
  char* end = fmt::format_to(buffer, FMT_COMPILE("{}"), x);
  const bool plain = std::find_if(buffer, end, [](char c) { return c == '.' || c == 'e'; }) == end;
  out.append(buffer, end);
  if (plain) out += ".0";
}

}  // namespace

bool readSimpleJson(std::string_view text, Json& out) { return SimpleReader(text).document(out); }

bool readCalculationRequest(std::string_view text, CalculationRequest& out) {
  return CalculationReader(text).read(out);
}

void writeJsonNumber(double x, std::string& out) { writeDouble(x, out); }

void writeJson(const Json& value, std::string& out) {
  switch (value.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto member = value.begin(); member != value.end(); ++member) {
        if (!first) out += ',';
        first = false;
        writeString(member.key(), out);
        out += ':';
        writeJson(*member, out);
      }
      out += '}';
      return;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& element : value) {
        if (!first) out += ',';
        first = false;
        writeJson(element, out);
      }
      out += ']';
      return;
    }
    case Json::value_t::string:
      return writeString(value.get_ref<const std::string&>(), out);
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
      return writeInteger(value.get<std::int64_t>(), out);
    case Json::value_t::number_unsigned:
      return writeInteger(value.get<std::uint64_t>(), out);
    case Json::value_t::number_float:
      return writeDouble(value.get<double>(), out);
    default:  // null, and the kinds a parsed request never holds
      out += "null";
      return;
  }
}

}  // namespace cli
