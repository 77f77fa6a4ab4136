// SPDX-License-Identifier: MIT
#include "app/JsonWriter.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace app {
namespace {

bool isPlainAscii(std::string_view s) {
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') return false;
  }
  return true;
}

void writeString(std::string_view s, std::string& out) {
  if (isPlainAscii(s)) {
    out += '"';
    out += s;
    out += '"';
    return;
  }
  // Escapes and the replacement of bytes that are not UTF-8, as nlohmann writes them.
  out += Json(std::string(s)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// fmt's "{}" is the shortest text that reads back as the same value, in exponent form below
// 1e-4 and from 1e16 on; a whole value gets ".0" so that it reads as a floating number again.
// A compiled format into a local buffer spares parsing "{}" and growing the string by the
// character.
template <typename Floating>
void writeShortest(Floating x, std::string& out) {
  if (!std::isfinite(x)) {
    out += "null";
    return;
  }
  char buffer[32];
  char* end = fmt::format_to(buffer, FMT_COMPILE("{}"), x);
  const bool plain = std::find_if(buffer, end, [](char c) { return c == '.' || c == 'e'; }) == end;
  out.append(buffer, end);
  if (plain) out += ".0";
}

template <typename Integer>
void writeInteger(Integer x, std::string& out) {
  char buffer[24];
  out.append(buffer, std::to_chars(buffer, std::end(buffer), x).ptr);
}

}  // namespace

void writeJsonNumber(double x, std::string& out) { writeShortest(x, out); }

void writeJsonNumber(float x, std::string& out) { writeShortest(x, out); }

void writeRoundedJsonNumber(double x, int decimals, std::string& out) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  static constexpr std::uint64_t kIntPow10[] = {1,
                                                10,
                                                100,
                                                1000,
                                                10000,
                                                100000,
                                                1000000,
                                                10000000,
                                                100000000,
                                                1000000000,
                                                10000000000,
                                                100000000000,
                                                1000000000000,
                                                10000000000000,
                                                100000000000000,
                                                1000000000000000};
  // Below 2^49 the scaled value is within a quarter of its integer, so the integer is found
  // again; below 1e-4 the shortest form has an exponent.
  constexpr double kExactScaled = 0x1p49;
  constexpr double kSmallest = 1e-4;
  if (decimals < 0 || decimals >= static_cast<int>(std::size(kPow10))) {
    return writeJsonNumber(x, out);
  }
  const double scale = kPow10[decimals];
  const double magnitude = std::fabs(x);
  if (!(magnitude >= kSmallest && magnitude * scale < kExactScaled)) {
    return writeJsonNumber(x, out);
  }
  const auto n = static_cast<std::uint64_t>(magnitude * scale + 0.5);
  // When x is the double nearest n / 10^decimals, no other decimal of that many digits lies
  // within half a unit of x (they are further apart than the doubles there), and none with
  // fewer digits: the shortest text that reads back as x is n / 10^decimals itself.
  if (static_cast<double>(n) / scale != magnitude) return writeJsonNumber(x, out);
  const std::uint64_t unit = kIntPow10[decimals];
  char buffer[48];
  char* p = buffer;
  if (x < 0) *p++ = '-';
  p = std::to_chars(p, std::end(buffer), n / unit).ptr;
  const std::uint64_t fraction = n % unit;
  if (fraction == 0) {
    *p++ = '.';
    *p++ = '0';
  } else {
    // unit + fraction is "1" and then the fraction's digits with their leading zeros: the "1"
    // gives way to the point, and the trailing zeros go.
    char* const point = p;
    p = std::to_chars(point, std::end(buffer), unit + fraction).ptr;
    *point = '.';
    while (p[-1] == '0') --p;
  }
  out.append(buffer, static_cast<std::size_t>(p - buffer));
}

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
      return writeJsonNumber(value.get<double>(), out);
    default:  // null, and binary values, which answers never hold
      out += "null";
      return;
  }
}

void JsonMembers::escapedKey(std::string_view key) {
  writeString(key, out_);
  out_ += ':';
}

JsonMembers& JsonMembers::number(std::string_view key, double x) {
  writeJsonNumber(x, member(key));
  return *this;
}

JsonMembers& JsonMembers::number(std::string_view key, float x) {
  writeJsonNumber(x, member(key));
  return *this;
}

JsonMembers& JsonMembers::number(std::string_view key, const std::optional<double>& x) {
  return x ? number(key, *x) : null(key);
}

JsonMembers& JsonMembers::rounded(std::string_view key, double x, int decimals) {
  writeRoundedJsonNumber(x, decimals, member(key));
  return *this;
}

JsonMembers& JsonMembers::integer(std::string_view key, std::uint64_t x) {
  writeInteger(x, member(key));
  return *this;
}

JsonMembers& JsonMembers::text(std::string_view key, std::string_view value) {
  writeString(value, member(key));
  return *this;
}

JsonMembers& JsonMembers::texts(std::string_view key, std::span<const std::string> values) {
  std::string& out = member(key);
  out += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    writeString(values[i], out);
  }
  out += ']';
  return *this;
}

JsonMembers& JsonMembers::null(std::string_view key) {
  member(key) += "null";
  return *this;
}

JsonMembers& JsonMembers::value(std::string_view key, const Json& value) {
  writeJson(value, member(key));
  return *this;
}

void JsonMembers::close() {
  out_ += open_ ? "}" : "{}";
  open_ = false;
}

std::string jsonText(const Json& value) {
  std::string out;
  writeJson(value, out);
  return out;
}

}  // namespace app
