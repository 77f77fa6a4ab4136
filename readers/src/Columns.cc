// SPDX-License-Identifier: MIT
#include "Columns.h"

#include <fmt/format.h>

#include <cmath>
#include <numbers>
#include <span>

#include "calcmod/NumberText.h"

namespace readers {
namespace {

// Turns the text of separated tables into columns and numbers. readHeader settles the separator,
// splits the header line and fills a CsvMapping; splitData then cuts each data line by that
// mapping, and readCell turns a single field into a double scaled by its unit. A Unit keeps the
// power of ten apart from the factor, so that a prefix can be applied to the decimal text. Cells
// are views into the line or into Fields, so they are good only until the next split. Bad input
// goes to TextLines::fail, and the code after such a call counts on it not returning.
constexpr std::string_view kHertz[] = {"Hz", "hz", "HZ"};
// Both omegas are listed, U+03A9 the Greek letter and U+2126 the ohm sign: they look alike but
// differ in their UTF-8 bytes, which is what ends_with compares.
constexpr std::string_view kOhm[] = {"\u03a9", "\u2126", "ohm", "ohms", "Ohm", "Ohms", "OHM"};
constexpr std::string_view kFarad[] = {"F"};
constexpr std::string_view kHenry[] = {"H"};

// Cuts a base off the end of the unit and looks up what is left as a prefix, so "kHz" asks for
// "k".
std::optional<int> prefixed(std::string_view unit, std::span<const std::string_view> bases) {
  for (std::string_view base : bases) {
    if (!unit.ends_with(base)) continue;
    const std::optional<int> exponent =
        calcmod::unitPrefixExponent(unit.substr(0, unit.size() - base.size()));
    // A base that fits but leaves an unknown prefix does not settle the matter: the bases after it
    // are still tried.
    if (exponent) return exponent;
  }
  return std::nullopt;
}

}  // namespace

// Only moves the ends of the view, so the result points into the caller's text. A text of nothing
// but blanks becomes empty.
std::string_view trim(std::string_view text) noexcept {
  while (!text.empty() && calcmod::isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && calcmod::isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<Unit> readUnit(std::string_view unit, UnitKind kind) {
  unit = trim(unit);
  // Lifts a bare exponent into a Unit with factor 1 and no part, and passes a missing one on as no
  // unit.
  const auto plain = [](std::optional<int> e) -> std::optional<Unit> {
    if (!e) return std::nullopt;
    return Unit{*e, 1, std::nullopt};
  };
  switch (kind) {
    case UnitKind::hertz:
      return plain(unit.empty() ? 0 : prefixed(unit, kHertz));
    case UnitKind::ohm:
      return plain(unit.empty() ? 0 : prefixed(unit, kOhm));
    case UnitKind::farad:
      return plain(unit.empty() ? 0 : prefixed(unit, kFarad));
    case UnitKind::henry:
      return plain(unit.empty() ? 0 : prefixed(unit, kHenry));
    case UnitKind::angle:
      if (unit.empty() || unit == "\u00b0" || unit == "deg" || unit == "degree" ||
          unit == "degrees") {
        return Unit{};
      }
      // Angles come out in degrees: a cell of 1.5708 in a rad column gives about 90.
      if (unit == "rad") return Unit{0, 180 / std::numbers::pi, std::nullopt};
      return std::nullopt;
    case UnitKind::none:
      return plain(unit.empty() ? std::optional(0) : std::nullopt);
    case UnitKind::percent:
      // A percentage stays in percent: "5%" reads as 5, not as 0.05.
      return plain(unit.empty() || unit == "%" ? std::optional(0) : std::nullopt);
    case UnitKind::partValue:
      // Accepted, but the part stays unset: a caller that needs the kind of part has to check for
      // it.
      if (unit.empty()) return Unit{};
      if (auto e = prefixed(unit, kFarad)) return Unit{*e, 1, PartUnit::farad};
      if (auto e = prefixed(unit, kHenry)) return Unit{*e, 1, PartUnit::henry};
      if (auto e = prefixed(unit, kOhm)) return Unit{*e, 1, PartUnit::ohm};
      return std::nullopt;
  }
  // Each enumerator returns above, so only a value outside the enum gets here.
  return std::nullopt;
}

// A closing bracket at the end decides before any slash is looked for, so a slash inside "(m/s)"
// does not split the cell.
HeaderCell splitHeader(std::string_view cell) {
  cell = trim(cell);
  HeaderCell out;
  std::string_view name = cell;
  std::string_view unit;
  if (!cell.empty() && (cell.back() == ')' || cell.back() == ']')) {
    const char open = cell.back() == ')' ? '(' : '[';
    const std::size_t at = cell.rfind(open);
    // With the opening bracket at position 0 there would be no name, so "(Hz)" stays whole as the
    // name and the unit is empty.
    if (at != std::string_view::npos && at > 0) {
      name = cell.substr(0, at);
      // The 2 takes off both brackets: "Frequency (Hz)" has size 14 and at is 10, which leaves 2
      // characters, "Hz".
      unit = cell.substr(at + 1, cell.size() - at - 2);
    }
  } else if (const std::size_t slash = cell.rfind('/');
             slash != std::string_view::npos && slash > 0) {
    // The last slash splits, so "a/b/deg" has the name "a/b" and the unit "deg".
    name = cell.substr(0, slash);
    unit = cell.substr(slash + 1);
  }
  for (char c : trim(name)) {
    // Only ASCII letters are lowered; the bytes of a letter such as θ pass unchanged. The unit
    // keeps its case, because "mHz" and "MHz" differ.
    out.name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  out.unit = trim(unit);
  return out;
}

// A doubled quote flips the state twice and so changes nothing. One tab outweighs any number of
// semicolons, and a header with neither counts as comma-separated.
char findSeparator(std::string_view header) {
  std::size_t tabs = 0, semicolons = 0;
  bool quoted = false;
  for (char c : header) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    tabs += c == '\t';
    semicolons += c == ';';
  }
  return tabs > 0 ? '\t' : semicolons > 0 ? ';' : ',';
}

// Each turn of the loop takes one field and leaves i on the separator after it or at the end of
// the line.
void splitLine(std::string_view line, char separator, const TextLines& lines, Fields& fields) {
  fields.cells.clear();
  fields.unescaped.clear();
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || (line[i] == '\t' && separator != '\t'))) ++i;
    if (i < line.size() && line[i] == '"') {
      const std::size_t start = ++i;
      bool escaped = false;
      for (;;) {
        // This has to leave the loop by throwing, since the next line would read past the end.
        if (i >= line.size()) lines.fail("a quoted field is not closed");
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            escaped = true;
            i += 2;
            continue;
          }
          break;
        }
        ++i;
      }
      std::string_view inside = line.substr(start, i - start);
      ++i;
      if (escaped) {  // "" stands for a quote: the field is its own copy
        std::string& copy = fields.unescaped.emplace_back();
        for (std::size_t k = 0; k < inside.size(); ++k) {
          copy += inside[k];
          // Skips the second quote of a pair, so a""b becomes a"b. A quote in here is always one
          // of a pair, as a single one would have ended the field.
          if (inside[k] == '"') ++k;
        }
        inside = copy;
      }
      // Blanks inside the quotes are kept, unlike in the unquoted branch.
      fields.cells.push_back(inside);
      while (i < line.size() && calcmod::isBlank(line[i]) && line[i] != separator) ++i;
      if (i < line.size() && line[i] != separator) lines.fail("text after a closing quote");
    } else {
      // For the last field find gives npos, which min turns into the end of the line.
      const std::size_t end = std::min(line.find(separator, i), line.size());
      fields.cells.push_back(trim(line.substr(i, end - i)));
      i = end;
    }
    // Tested before the separator is stepped over, so "a;" gives two fields, the second empty, and
    // an empty line gives one empty field.
    if (i >= line.size()) break;
    ++i;  // the separator
  }
}

bool isSkipped(std::string_view line) {
  line = trim(line);
  // The blanks are gone by now, so an indented # or ! counts too.
  return line.empty() || line.front() == '#' || line.front() == '!';
}

// Tries the whole cell as a number first, then splits it into number and suffix. In a column
// headed nF, "4.7" gives 4.7e-9 but "4.7u" gives 4.7e-6: the cell's prefix replaces the header's
// and does not add to it.
double readCell(std::string_view cell, UnitKind kind, const Unit& header, bool decimalComma,
                std::string_view column, const TextLines& lines, Unit* cellUnit) {
  cell = trim(cell);
  // The sign ± takes two bytes in UTF-8, hence the 2.
  if (kind == UnitKind::percent && cell.starts_with("\u00b1")) cell.remove_prefix(2);
  if (cell.empty()) lines.fail(fmt::format("no value in column \"{}\"", column));
  // A decimal comma becomes a point in a copy as short as any number.
  char copy[64];
  std::string_view text = cell;
  if (decimalComma && cell.find(',') != std::string_view::npos) {
    if (cell.size() > sizeof copy) {
      lines.fail(fmt::format("cannot read \"{}\" as a number in column \"{}\"", cell, column));
    }
    // One byte replaces one byte, so a length measured in text also fits cell further down.
    for (std::size_t k = 0; k < cell.size(); ++k) copy[k] = cell[k] == ',' ? '.' : cell[k];
    text = std::string_view(copy, cell.size());
  }
  // Most cells are a bare number in the header's unit: one reading then.
  if (const auto whole =
          calcmod::readNumber(text, calcmod::NumberGrammar::plain, header.exponent)) {
    const double result = *whole * header.factor;
    // A product that is not finite falls through to the second reading, which ends in the range
    // error.
    if (std::isfinite(result)) {
      if (cellUnit != nullptr) *cellUnit = header;
      return result;
    }
  }
  const std::size_t length = calcmod::numberLength(text, calcmod::NumberGrammar::plain);
  if (length == 0) {
    lines.fail(fmt::format("cannot read \"{}\" as a number in column \"{}\"", cell, column));
  }
  const std::string_view suffix = trim(cell.substr(length));
  Unit unit = header;
  if (!suffix.empty()) {
    std::optional<Unit> own = readUnit(suffix, kind);
    // A bare prefix ("10k") keeps the column's unit.
    const bool prefixes = kind != UnitKind::none && kind != UnitKind::percent &&
                          kind != UnitKind::angle && (kind != UnitKind::partValue || header.part);
    if (!own && prefixes) {
      // Only the exponent is swapped; the header's factor stays, and its part is filled in below.
      if (auto e = calcmod::unitPrefixExponent(suffix)) own = Unit{*e, header.factor, std::nullopt};
    }
    if (!own) lines.fail(fmt::format("unknown unit \"{}\" in column \"{}\"", suffix, column));
    unit = *own;
    if (!unit.part) unit.part = header.part;
  }
  // Reports the unit that applied, the cell's own or the header's. LotReader uses it to carry the
  // nominal's unit over to the reading.
  if (cellUnit != nullptr) *cellUnit = unit;
  // The prefix shifts the decimal text, so that "99.9n" is the double nearest 99.9e-9.
  const std::optional<double> shifted =
      calcmod::readNumber(text.substr(0, length), calcmod::NumberGrammar::plain, unit.exponent);
  // HUGE_VAL takes the place of a missing number, so that one test below covers it and an
  // overflowing product.
  const double result = shifted ? *shifted * unit.factor : HUGE_VAL;
  if (!std::isfinite(result)) {
    lines.fail(
        fmt::format("\"{}\" in column \"{}\" is beyond the range of a double", cell, column));
  }
  return result;
}

// Header text is compared first, with case, so a column headed "2" is found by the key "2" before
// the second column is. Among equal headers the first wins.
std::size_t columnNamed(std::string_view key, const CsvMapping& mapping, const TextLines& lines) {
  const std::string_view k = trim(key);
  for (std::size_t c = 0; c < mapping.columns.size(); ++c) {
    if (mapping.columns[c].header == k) return c;
  }
  if (!k.empty() && calcmod::numberLength(k, calcmod::NumberGrammar::plain) == k.size() &&
      calcmod::isIntegerText(k)) {
    const std::optional<double> n = calcmod::readNumber(k, calcmod::NumberGrammar::plain);
    // The range is tested on the double before the cast, so 0 or a huge number cannot become an
    // index.
    if (n && *n >= 1 && *n <= static_cast<double>(mapping.columns.size())) {
      return static_cast<std::size_t>(*n) - 1;
    }
  }
  lines.fail(fmt::format("no column \"{}\" in the header", k));
}

void readHeader(TextLines& lines, const CsvOptions& options, CsvMapping& mapping, Fields& fields) {
  std::string_view line;
  for (;;) {
    if (!lines.next(line)) lines.fail("no header: the file holds no line to read");
    if (!isSkipped(line)) break;
  }
  mapping.headerLine = lines.number();
  mapping.separator = options.separator.value_or(findSeparator(line));
  // A comma cannot both split fields and mark decimals, so decimal commas are read only with
  // another separator.
  mapping.decimalComma = mapping.separator != ',';
  splitLine(line, mapping.separator, lines, fields);
  // Empty cells at the end, as from "f;Z;", make no columns, but at least one cell is kept.
  auto& cells = fields.cells;
  while (cells.size() > 1 && cells.back().empty()) cells.pop_back();
  mapping.columns.clear();
  for (std::string_view f : cells) {
    ColumnMapping column;
    column.header = f;
    mapping.columns.push_back(std::move(column));
  }
}

// A line with too few fields passes here; the readers refuse it only if a column they read is
// missing.
void splitData(std::string_view line, const CsvMapping& mapping, const TextLines& lines,
               Fields& fields) {
  splitLine(line, mapping.separator, lines, fields);
  auto& cells = fields.cells;
  while (cells.size() > mapping.columns.size() && cells.back().empty()) cells.pop_back();
  if (cells.size() > mapping.columns.size()) {
    lines.fail(fmt::format("{} fields, but the header has {} columns", cells.size(),
                           mapping.columns.size()));
  }
}

// Columns are numbered from 1, as in the keys that columnNamed takes.
std::string describe(const CsvMapping& mapping) {
  std::string out =
      fmt::format("header on line {}, separator {}, decimal {}\n", mapping.headerLine,
                  mapping.separator == '\t' ? "tab" : fmt::format("\"{}\"", mapping.separator),
                  mapping.decimalComma ? "comma or point" : "point");
  for (std::size_t c = 0; c < mapping.columns.size(); ++c) {
    const ColumnMapping& m = mapping.columns[c];
    out += fmt::format("column {} \"{}\": ", c + 1, m.header);
    // An empty meaning marks a column that is not read; with byHand also set, an option has
    // switched it off.
    if (m.meaning.empty()) {
      out += "not read";
    } else {
      out += m.meaning;
      if (!m.unit.empty()) out += fmt::format(" in {}", m.unit);
    }
    if (m.byHand) out += " (set by hand)";
    out += '\n';
  }
  return out;
}

}  // namespace readers
