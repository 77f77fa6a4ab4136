// SPDX-License-Identifier: MIT
#include "Quantity.h"

#include <algorithm>
#include <vector>

#include "calcmod/NumberText.h"

namespace cli {
namespace {

// Besides the SI prefixes, "meg" (any case) is mega too, as circuit tools write it.
constexpr int kMegExponent = 6;

using calcmod::isBlank;

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool isMeg(std::string_view text) {
  if (text.size() != 3) return false;
  const auto lower = [](char c) { return static_cast<char>(c | 0x20); };
  return lower(text[0]) == 'm' && lower(text[1]) == 'e' && lower(text[2]) == 'g';
}

std::optional<int> prefixExponent(std::string_view prefix) {
  if (isMeg(prefix)) return kMegExponent;
  return calcmod::unitPrefixExponent(prefix);
}

// The number's text and the power of ten its prefix adds, or nothing when `text` is no quantity.
struct Split {
  std::string_view number;
  int exponent;
};

std::optional<Split> split(std::string_view text, std::span<const std::string_view> units) {
  text = trim(text);
  const std::size_t length = calcmod::numberLength(text, calcmod::NumberGrammar::plain);
  if (length == 0) return std::nullopt;
  std::string_view suffix = trim(text.substr(length));
  for (std::string_view unit : units) {
    if (suffix.size() >= unit.size() && suffix.substr(suffix.size() - unit.size()) == unit) {
      suffix.remove_suffix(unit.size());
      break;
    }
  }
  const std::optional<int> exponent = prefixExponent(trim(suffix));
  if (!exponent) return std::nullopt;
  return Split{text.substr(0, length), *exponent};
}

char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerCase(a[i]) != lowerCase(b[i])) return false;
  }
  return true;
}

// The spellings a suffix typed in the wrong case may have meant ("nf" for "nF", "mf" for "mF" or
// "MF"): one per power of ten, its first prefix and unit spelling that differ in case alone.
std::vector<std::string> caseSlips(std::string_view suffix,
                                   std::span<const std::string_view> units) {
  std::vector<std::string> out;
  std::vector<int> exponents;
  const auto consider = [&](int exponent, std::string candidate) {
    if (!sameLetters(candidate, suffix) ||
        std::find(exponents.begin(), exponents.end(), exponent) != exponents.end()) {
      return;
    }
    exponents.push_back(exponent);
    out.push_back(std::move(candidate));
  };
  for (std::string_view unit : units) consider(0, std::string(unit));
  for (const calcmod::UnitPrefix& p : calcmod::kUnitPrefixes) {
    consider(p.exponent, std::string(p.text));
    for (std::string_view unit : units)
      consider(p.exponent, std::string(p.text) + std::string(unit));
  }
  return out;
}

}  // namespace

std::optional<double> parseQuantity(std::string_view text,
                                    std::span<const std::string_view> units) {
  const std::optional<Split> parts = split(text, units);
  if (!parts) return std::nullopt;
  // The prefix joins the decimal exponent before the number is read, so that "4.7u" gives the
  // same double as "4.7e-6" and "3E308n" is 3e299.
  return calcmod::readNumber(parts->number, calcmod::NumberGrammar::plain, parts->exponent);
}

std::string unreadableQuantity(std::string_view text, std::span<const std::string_view> units) {
  const std::string quoted = "\"" + std::string(text) + "\"";
  // A quantity well written that still reads nothing lies beyond the largest double.
  if (split(text, units)) return quoted + " is a number beyond the range of a double";
  std::string out = "cannot read " + quoted + " as a number";
  const std::string_view trimmed = trim(text);
  const std::size_t length = calcmod::numberLength(trimmed, calcmod::NumberGrammar::plain);
  if (length == 0) return out;
  const std::string number(trimmed.substr(0, length));
  const std::vector<std::string> slips = caseSlips(trim(trimmed.substr(length)), units);
  for (std::size_t i = 0; i < slips.size(); ++i) {
    out += (i == 0 ? "; did you mean \"" : " or \"") + number + slips[i] + "\"";
  }
  if (!slips.empty()) out += "?";
  return out;
}

}  // namespace cli
