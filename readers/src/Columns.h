// SPDX-License-Identifier: MIT
// What the CSV readers share: splitting a line, the names and units of a header, the cells.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TextLines.h"
#include "readers/Readers.h"

namespace readers {

/// The units a column may be written in.
enum class UnitKind { hertz, ohm, angle, farad, henry, none, percent, partValue };

/// A unit (prefix included) read from a header or a cell.
struct Unit {
  int exponent = 0;              ///< the prefix's power of ten
  double factor = 1;             ///< beyond it: 180/π for radians
  std::optional<PartUnit> part;  ///< partValue: which kind of part
};

/// The factor of `unit` ("kHz", "nF", "deg", "rad", "%") for a column of `kind`; an empty unit
/// is the base unit. Nothing for a unit of another kind or none known.
std::optional<Unit> readUnit(std::string_view unit, UnitKind kind);

/// A header cell split into its name (lowered, trimmed) and unit: "Frequency (Hz)", "f [kHz]",
/// "theta/deg".
struct HeaderCell {
  std::string name;
  std::string unit;
};
HeaderCell splitHeader(std::string_view cell);

/// The fields of a line: views into the line, or into `unescaped` for a quoted field with "".
struct Fields {
  std::vector<std::string_view> cells;
  std::deque<std::string> unescaped;  // a deque: its strings stay where they are
};

/// Splits a line at `separator`; fields in double quotes may hold the separator ("" for a
/// quote). Fields are trimmed of blanks. Throws through `lines` for an unclosed quote.
void splitLine(std::string_view line, char separator, const TextLines& lines, Fields& fields);

/// The separator a header line uses: a tab, else a semicolon, else a comma (outside quotes).
char findSeparator(std::string_view header);

/// Reads a cell of a column of `kind` whose header gave `header`: a number (with a decimal
/// comma when `decimalComma`) and optionally its own unit. Throws through `lines` with the
/// column's name for a cell that is empty, no number or in an unknown unit.
double readCell(std::string_view cell, UnitKind kind, const Unit& header, bool decimalComma,
                std::string_view column, const TextLines& lines, Unit* cellUnit = nullptr);

/// Whether a line holds nothing to read: empty, blanks, or a comment beginning with # or !.
bool isSkipped(std::string_view line);

std::string_view trim(std::string_view text) noexcept;

/// The column that a hand-set key names: its 1-based number or its header text. Throws through
/// `lines` for a key that names none.
std::size_t columnNamed(std::string_view key, const CsvMapping& mapping, const TextLines& lines);

/// Reads the header: skips comment lines, finds the separator and splits the header's cells
/// into `mapping` (every column not read yet). Throws through `lines` for a file without one.
void readHeader(TextLines& lines, const CsvOptions& options, CsvMapping& mapping, Fields& fields);

/// Splits a data line into `fields`; throws for a line with more non-empty fields than the
/// header has columns.
void splitData(std::string_view line, const CsvMapping& mapping, const TextLines& lines,
               Fields& fields);

}  // namespace readers
