// SPDX-License-Identifier: MIT
#include <locale.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "app/Api.h"
#include "calcmod/NumberText.h"

namespace app {
namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool equalsIgnoringCase(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  }
  return true;
}

// A sign, digits with an optional point, an optional exponent; or an infinity or NaN word.
bool isPlainNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::string_view rest = text.substr(i);
  if (equalsIgnoringCase(rest, "inf") || equalsIgnoringCase(rest, "infinity") ||
      equalsIgnoringCase(rest, "nan")) {
    return true;
  }
  std::size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return i == text.size();
}

// strtod in the C locale whatever the process locale (a GUI toolkit may have set another).
double readCLocale(const std::string& text) {
#ifdef _WIN32
  static const _locale_t cLocale = _create_locale(LC_ALL, "C");
  return _strtod_l(text.c_str(), nullptr, cLocale);
#else
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(text.c_str(), nullptr, cLocale);
#endif
}

}  // namespace

bool Numeric::textToDouble(double& out) const noexcept {
  const std::string_view* text = std::get_if<std::string_view>(&value_);
  if (text == nullptr) return false;
  std::string_view trimmed = *text;
  while (!trimmed.empty() && isSpace(trimmed.front())) trimmed.remove_prefix(1);
  while (!trimmed.empty() && isSpace(trimmed.back())) trimmed.remove_suffix(1);
  if (trimmed.empty()) return false;
  // What from_chars reads whole is a plain number (but for "nan(...)", and a sign after "+"),
  // read as strtod reads it, without a copy and whatever the locale. The rest is decided below.
  const bool plus = trimmed.front() == '+';
  const std::string_view digits = plus ? trimmed.substr(1) : trimmed;
  if (!digits.empty() && !(plus && digits.front() == '-') && digits.back() != ')') {
    const auto read = calcmod::fromChars(digits.data(), digits.data() + digits.size(), out);
    if (read.ec == std::errc{} && read.ptr == digits.data() + digits.size()) return true;
  }
  // Beyond the doubles' span from_chars only reports the range; strtod answers inf or 0.
  if (!isPlainNumber(trimmed)) return false;
  try {
    out = readCLocale(std::string(trimmed));
  } catch (...) {  // allocation failure
    return false;
  }
  return true;
}

}  // namespace app
