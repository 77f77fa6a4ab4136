// SPDX-License-Identifier: MIT
#include "calcmod/Designations.h"

#include <charconv>
#include <system_error>

#include "calcmod/Errors.h"
#include "calcmod/Format.h"

namespace calcmod {
namespace {

constexpr double kKilo = 1e3;
constexpr double kMega = 1e6;

// The designation suffixes and what they become before the number is read.
struct Replacement {
  std::string_view from;
  std::string_view to;
};
constexpr Replacement kReplacements[] = {{"R", ""}, {"K", "e3"}, {"MEG", "e6"}};

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// White space, a sign, digits with an optional point, an optional exponent, white space.
// from_chars alone would also take "inf", "nan(...)" and a second sign, which are no designation.
bool readPlainNumber(std::string_view text, double& out) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !(isDigit(text.front()) || text.front() == '.')) return false;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (negative) out = -out;
  return true;
}

}  // namespace

double RangeToFloat(std::string_view designation) {
  std::string text(designation);
  for (const Replacement& r : kReplacements) text = replaceAll(std::move(text), r.from, r.to);
  double value = 0;
  if (!readPlainNumber(text, value)) {
    throw ValueError("Invalid range designation \"" + std::string(designation) + "\"");
  }
  return value;
}

std::string FloatToRange(double value) {
  if (value < 1) return formatFixed(value, 1) + "R";
  if (value < kKilo) return formatFixed(value, 0) + "R";
  if (value < kMega) return formatFixed(value / kKilo, 0) + "K";
  return formatFixed(value / kMega, 0) + "MEG";
}

}  // namespace calcmod
