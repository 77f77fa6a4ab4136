// SPDX-License-Identifier: MIT
#include "JsonText.h"

#include <fmt/compile.h>
#include <fmt/format.h>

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

class SimpleReader {
 public:
  explicit SimpleReader(std::string_view text) : text_(text) {}

  bool document(Json& out) {
    if (!value(out, 0)) return false;
    skipSpace();
    return at_ == text_.size();
  }

 private:
  void skipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  bool literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool value(Json& out, int depth) {
    skipSpace();
    if (at_ >= text_.size()) return false;
    switch (text_[at_]) {
      case '"': {
        std::string_view s;
        if (!string(s)) return false;
        out = std::string(s);
        return true;
      }
      case '[':
        return depth < kMaxDepth && array(out, depth + 1);
      case '{':
        return depth < kMaxDepth && object(out, depth + 1);
      case 't':
        out = true;
        return literal("true");
      case 'f':
        out = false;
        return literal("false");
      case 'n':
        out = nullptr;
        return literal("null");
      default:
        return number(out);
    }
  }

  bool string(std::string_view& out) {
    const std::size_t start = ++at_;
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

  bool array(Json& out, int depth) {
    ++at_;
    out = Json::array();
    out.get_ref<Json::array_t&>().reserve(kArrayCapacity);
    skipSpace();
    if (at_ < text_.size() && text_[at_] == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      Json element;
      if (!value(element, depth)) return false;
      out.push_back(std::move(element));
      skipSpace();
      if (at_ >= text_.size()) return false;
      const char c = text_[at_++];
      if (c == ']') return true;
      if (c != ',') return false;
    }
  }

  bool object(Json& out, int depth) {
    ++at_;
    out = Json::object();
    out.get_ref<Json::object_t&>().reserve(kObjectCapacity);
    skipSpace();
    if (at_ < text_.size() && text_[at_] == '}') {
      ++at_;
      return true;
    }
    for (;;) {
      skipSpace();
      std::string_view key;
      if (at_ >= text_.size() || text_[at_] != '"' || !string(key)) return false;
      skipSpace();
      if (at_ >= text_.size() || text_[at_++] != ':') return false;
      const auto [member, added] = out.get_ref<Json::object_t&>().emplace(std::string(key), Json());
      if (!added) return false;  // which one wins is the general parser's rule
      if (!value(member->second, depth)) return false;
      skipSpace();
      if (at_ >= text_.size()) return false;
      const char c = text_[at_++];
      if (c == '}') return true;
      if (c != ',') return false;
    }
  }

  // JSON's number grammar exactly; integers become the general parser's integer kinds.
  bool number(Json& out) {
    const std::size_t start = at_;
    const bool negative = text_[at_] == '-';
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

  std::string_view text_;
  std::size_t at_ = 0;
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
  // 1e16 on. A compiled format spares parsing "{}" for every number.
  const std::size_t start = out.size();
  fmt::format_to(std::back_inserter(out), FMT_COMPILE("{}"), x);
  if (out.find_first_of(".e", start) == std::string::npos) out += ".0";
}

}  // namespace

bool readSimpleJson(std::string_view text, Json& out) { return SimpleReader(text).document(out); }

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
