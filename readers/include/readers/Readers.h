// SPDX-License-Identifier: MIT
// Readers of measured data: sweeps from instruments and scripts (CSV, Touchstone one-port) and
// lots of parts (CSV). Each streams one point at a time, so memory stays flat whatever the size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace readers {

/// A file that cannot be read on: the file, the 1-based line (0 before any line) and the cause.
/// what() is "FILE:LINE: CAUSE". The points before it were answered and stand.
class ReadError : public std::runtime_error {
 public:
  ReadError(std::string file, std::uint64_t line, std::string cause);
  const std::string& file() const noexcept { return file_; }
  std::uint64_t line() const noexcept { return line_; }
  const std::string& cause() const noexcept { return cause_; }

 private:
  std::string file_;
  std::uint64_t line_;
  std::string cause_;
};

/// A quantity a column of measured data holds, in base units (Hz, Ω, degrees, F, H).
enum class Quantity : std::uint8_t {
  frequency,
  impedance,   ///< |Z|
  theta,       ///< phase of Z, degrees
  resistance,  ///< series resistance: R, Rs, ESR
  reactance,   ///< series reactance: X
  Cs,
  Cp,
  Ls,
  Lp,
  Rp,  ///< parallel resistance
  D,
  Q,
};
inline constexpr std::size_t kQuantityCount = 12;

/// The name of a quantity in texts: "frequency", "|Z|", "theta", "R", ...
std::string_view name(Quantity q) noexcept;

/// What one column of a CSV header means: a quantity in a unit (its factor to the base unit),
/// or nothing when the column is left out.
struct ColumnMapping {
  std::string header;   ///< as the file writes it
  std::string meaning;  ///< "frequency", "Cs", "nominal", ...; empty when the column is not read
  std::optional<Quantity> quantity;  ///< a sweep's column
  std::string unit;   ///< as written ("kHz"); empty for the base unit or a bare number
  double factor = 1;  ///< value in the unit × factor = value in the base unit
  bool byHand = false;
};

/// How a CSV file was read: its separator, its decimal mark and each column's meaning.
struct CsvMapping {
  char separator = ',';
  bool decimalComma = false;
  std::uint64_t headerLine = 0;
  std::vector<ColumnMapping> columns;
};

/// The mapping in a few lines for people: separator, decimal mark, then one line per column
/// ("column 1 "f [kHz]": frequency in kHz", "column 4 "Index": not read").
std::string describe(const CsvMapping& mapping);

/// Options of the CSV readers.
struct CsvOptions {
  /// Columns set by hand: a column (its 1-based number or its header text) and what it means,
  /// written as a header would be ("Cs [nF]", "theta (rad)"), or "-" to leave it out.
  std::vector<std::pair<std::string, std::string>> columns;
  std::optional<char> separator;  ///< found from the header when not given
};

/// One measured point of a sweep.
struct SweepPoint {
  std::uint64_t line = 0;       ///< 1-based line of the file
  double frequency = 0;         ///< Hz
  double impedance = 0;         ///< |Z|, Ω
  std::optional<double> theta;  ///< degrees; none when the file gives |Z| or C or L alone
  std::array<std::optional<double>, kQuantityCount> values{};  ///< as read, base units
};

/// A reader of a sweep's points, one at a time.
class SweepReader {
 public:
  virtual ~SweepReader() = default;
  /// The next point, or false at the end. Throws ReadError at the first line it cannot read.
  virtual bool next(SweepPoint& point) = 0;
  /// How the file is read, in a few lines for people.
  virtual std::string describe() const = 0;
};

/// A sweep in CSV: a header naming the quantities with their units in the header or the cells,
/// comma, semicolon or tab separated, a decimal comma where the separator is not a comma.
/// Reads the header at once: throws ReadError for a file that is not text, an unknown unit, or
/// a header that gives no frequency or no impedance (|Z|, R and X, Cs, Cp, Ls or Lp).
std::unique_ptr<SweepReader> csvSweep(std::istream& in, std::string file,
                                      const CsvOptions& options = {});

/// The header's mapping of a CSV sweep reader made by csvSweep.
const CsvMapping& mappingOf(const SweepReader& reader);
/// The header's mapping of a sweep reader when it reads CSV; null for a Touchstone reader.
const CsvMapping* csvMappingOf(const SweepReader& reader) noexcept;

/// The header of a CSV sweep alone, each column with the quantity its text names (unit as
/// written) or none: what a reader shows to set columns by hand where the header does not read
/// whole. Throws ReadError for a file that is not text or holds no header.
CsvMapping csvHeader(std::istream& in, std::string file, const CsvOptions& options = {});

/// What a Touchstone file's option line says.
struct TouchstoneOptions {
  int version = 1;
  double frequencyFactor = 1e9;  ///< GHz unless said
  char parameter = 'S';          ///< S, Z or Y
  std::string format = "MA";     ///< RI, MA or DB
  double reference = 50;         ///< Ω
};

/// A one-port Touchstone file, version 1 or 2 (.s1p, .z1p, .y1p or a version 2 file with
/// [Number of Ports] 1), each point converted to |Z| and θ. Throws ReadError for a file that is
/// not text or has more than one port at once, and at the first line it cannot read.
std::unique_ptr<SweepReader> touchstoneSweep(std::istream& in, std::string file);

/// Whether a file's name makes it Touchstone: .s1p .z1p .y1p .snp .ts, in any case.
bool touchstoneNamed(std::string_view file) noexcept;

/// A sweep reader chosen by the file's name: Touchstone for .s1p .z1p .y1p .snp .ts (any case),
/// CSV otherwise.
std::unique_ptr<SweepReader> openSweep(std::istream& in, std::string file,
                                       const CsvOptions& options = {});

/// The kind of a part in a lot, from its nominal's unit.
enum class PartUnit : std::uint8_t { farad, henry, ohm };

/// One part of a lot: identifier, nominal and reading in base units, tolerance in percent.
struct LotPart {
  std::uint64_t line = 0;
  std::string id;
  PartUnit unit = PartUnit::ohm;
  double nominal = 0;
  double tolerance = 0;  ///< percent
  double reading = 0;
  std::optional<double> d;
  std::optional<double> theta;  ///< degrees
  std::optional<double> q;
};

/// A lot of parts in CSV: columns id (identifier, part, serial), nominal, tolerance (percent),
/// reading (measured, value) and optionally D, theta or Q; units in the header or the cells
/// ("nominal (nF)", "100nF", "5%"). The nominal's unit sets the part's kind (F, H or Ω).
class LotReader {
 public:
  LotReader(std::istream& in, std::string file, const CsvOptions& options = {});
  ~LotReader();
  LotReader(const LotReader&) = delete;
  LotReader& operator=(const LotReader&) = delete;
  /// The next part, or false at the end. Throws ReadError at the first line it cannot read.
  bool next(LotPart& part);
  const CsvMapping& mapping() const noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace readers
