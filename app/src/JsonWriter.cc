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

void writeString(const std::string& s, std::string& out) {
  if (isPlainAscii(s)) {
    out += '"';
    out += s;
    out += '"';
    return;
  }
  // Escapes and the replacement of bytes that are not UTF-8, as nlohmann writes them.
  out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

template <typename Integer>
void writeInteger(Integer x, std::string& out) {
  char buffer[24];
  out.append(buffer, std::to_chars(buffer, std::end(buffer), x).ptr);
}

}  // namespace

void writeJsonNumber(double x, std::string& out) {
  if (!std::isfinite(x)) {
    out += "null";
    return;
  }
  // fmt's "{}" is the shortest text that reads back as the same double, in exponent form below
  // 1e-4 and from 1e16 on; a whole value gets ".0" so that it reads as a double again. A
  // compiled format into a local buffer spares parsing "{}" and growing the string by the
  // character.
  char buffer[32];
  char* end = fmt::format_to(buffer, FMT_COMPILE("{}"), x);
  const bool plain = std::find_if(buffer, end, [](char c) { return c == '.' || c == 'e'; }) == end;
  out.append(buffer, end);
  if (plain) out += ".0";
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

std::string jsonText(const Json& value) {
  std::string out;
  writeJson(value, out);
  return out;
}

}  // namespace app
