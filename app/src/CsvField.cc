// SPDX-License-Identifier: MIT
#include "app/CsvField.h"

namespace app {

// Writes CSV fields, quoted where needed, with an apostrophe before text that a spreadsheet would
// run as a formula; plainNumber exempts signed numbers such as -5 from it.
bool plainNumber(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // Digits on either side of the point suffice: ".5" and "5." pass, "." does not.
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  // Leftover text disqualifies: "-2+3" stops at the second sign.
  return i == text.size();
}

void appendCsvField(std::string_view field, std::string& out) {
  // Spreadsheets run a cell that starts so as a formula (=cmd|..., @SUM(...), -2+3).
  const bool formula = !field.empty() &&
                       std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos &&
                       !plainNumber(field);
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    if (formula) out += '\'';
    out += field;
    return;
  }
  out += '"';
  if (formula) out += '\'';
  for (char c : field) {
    // A quote inside a quoted field is doubled, so it does not end the field.
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace app
