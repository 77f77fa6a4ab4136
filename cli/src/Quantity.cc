// SPDX-License-Identifier: MIT
#include "Quantity.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace cli {
namespace {

// A prefix and its power of ten.
struct Prefix {
  std::string_view text;
  int exponent;
};

// "m" is milli and "M" mega, as in SI; "meg" (any case) is mega too, as circuit tools write it.
constexpr Prefix kPrefixes[] = {
    {"f", -15}, {"p", -12}, {"n", -9}, {"u", -6}, {"\u00b5", -6}, {"\u03bc", -6},
    {"m", -3},  {"k", 3},   {"K", 3},  {"M", 6},  {"G", 9},       {"T", 12},
};
constexpr int kMegExponent = 6;

bool isSpace(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool isMeg(std::string_view text) {
  if (text.size() != 3) return false;
  const auto lower = [](char c) { return static_cast<char>(c | 0x20); };
  return lower(text[0]) == 'm' && lower(text[1]) == 'e' && lower(text[2]) == 'g';
}

std::optional<int> prefixExponent(std::string_view prefix) {
  if (prefix.empty()) return 0;
  if (isMeg(prefix)) return kMegExponent;
  for (const Prefix& p : kPrefixes) {
    if (p.text == prefix) return p.exponent;
  }
  return std::nullopt;
}

// The double nearest mantissa × 10^exponent: the prefix joins the decimal exponent before the
// text is read, so that "4.7u" gives the same double as "4.7e-6".
std::optional<double> readScaled(std::string_view number, int exponent) {
  std::string text(number);
  if (exponent != 0) {
    const std::size_t e = text.find_first_of("eE");
    long written = 0;
    if (e != std::string::npos) {
      const auto [end, error] = std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'),
                                                text.data() + text.size(), written);
      if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
      text.resize(e);
    }
    text += "e" + std::to_string(written + exponent);
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> parseQuantity(std::string_view text,
                                    std::span<const std::string_view> units) {
  text = trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A digit or point first: from_chars would also take a second sign and the words inf and nan.
  if (text.empty() || !(isDigit(text.front()) || text.front() == '.')) return std::nullopt;
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc()) return std::nullopt;

  const std::string_view digits = text.substr(0, static_cast<std::size_t>(end - text.data()));
  std::string_view suffix = trim(text.substr(digits.size()));
  for (std::string_view unit : units) {
    if (suffix.size() >= unit.size() && suffix.substr(suffix.size() - unit.size()) == unit) {
      suffix.remove_suffix(unit.size());
      break;
    }
  }
  const std::optional<int> exponent = prefixExponent(trim(suffix));
  if (!exponent) return std::nullopt;
  const std::optional<double> value = readScaled(digits, *exponent);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return negative ? -*value : *value;
}

}  // namespace cli
