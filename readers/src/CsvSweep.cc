// SPDX-License-Identifier: MIT
#include <fmt/format.h>

#include <cmath>
#include <numbers>

#include "Columns.h"
#include "calcmod/Portable.h"

namespace readers {
namespace {

// Reads a CSV sweep line by line and turns each line into frequency, |Z| and, where the columns
// allow it, phase. The constructor settles what next relies on: a unit per column, a column per
// quantity, and the basis that picks the formula. Then next reads the cells by quantity and
// convert applies the basis. Header names are assigned first, hand-set columns replace them, and
// the index and basis are built last, so a change to the mapping must come before those two steps.
// Faults found on the way go through lines_.fail. The functions at the end create the reader,
// expose its mapping and choose between CSV and Touchstone by file name.
struct QuantityName {
  std::string_view name;  // lowered
  Quantity quantity;
};

// Names must be lower case, since splitHeader lowers the header before the comparison. Spellings
// that share a quantity also compete for it: a file with both "R" and "Rs" is refused unless one
// of them is reassigned or left out by hand.
constexpr QuantityName kNames[] = {
    {"frequency", Quantity::frequency},
    {"freq", Quantity::frequency},
    {"f", Quantity::frequency},
    {"|z|", Quantity::impedance},
    {"z", Quantity::impedance},
    {"impedance", Quantity::impedance},
    {"theta", Quantity::theta},
    {"\u03b8", Quantity::theta},
    {"phase", Quantity::theta},
    {"phi", Quantity::theta},
    {"r", Quantity::resistance},
    {"rs", Quantity::resistance},
    {"esr", Quantity::resistance},
    {"resistance", Quantity::resistance},
    {"x", Quantity::reactance},
    {"xs", Quantity::reactance},
    {"reactance", Quantity::reactance},
    {"cs", Quantity::Cs},
    {"cp", Quantity::Cp},
    {"ls", Quantity::Ls},
    {"lp", Quantity::Lp},
    {"rp", Quantity::Rp},
    {"d", Quantity::D},
    {"q", Quantity::Q},
};

// Indexed by the value of Quantity, so the order must follow the enum.
constexpr std::string_view kQuantityNames[] = {"frequency", "|Z|", "theta", "R",  "X", "Cs",
                                               "Cp",        "Ls",  "Lp",    "Rp", "D", "Q"};
// Catches a missing or extra name, but not two names in the wrong order.
static_assert(std::size(kQuantityNames) == kQuantityCount);

UnitKind unitKind(Quantity q) {
  switch (q) {
    case Quantity::frequency:
      return UnitKind::hertz;
    case Quantity::impedance:
    case Quantity::resistance:
    case Quantity::reactance:
    case Quantity::Rp:
      return UnitKind::ohm;
    case Quantity::theta:
      return UnitKind::angle;
    case Quantity::Cs:
    case Quantity::Cp:
      return UnitKind::farad;
    case Quantity::Ls:
    case Quantity::Lp:
      return UnitKind::henry;
    // D and Q are ratios, so they share the final return for columns without a unit.
    case Quantity::D:
    case Quantity::Q:
      break;
  }
  return UnitKind::none;
}

std::optional<Quantity> quantityNamed(std::string_view name) {
  for (const QuantityName& n : kNames) {
    if (n.name == name) return n.quantity;
  }
  return std::nullopt;
}

// Which columns give |Z| and θ, in the order they are preferred.
enum class Basis { zTheta, rx, seriesC, parallelC, seriesL, parallelL, zOnly };

// Degrees per radian: a phase of π/2 becomes 90.
constexpr double kDegree = 180 / std::numbers::pi;

class CsvSweepReader final : public SweepReader {
 public:
  CsvSweepReader(std::istream& in, std::string file, const CsvOptions& options)
      : lines_(in, std::move(file)) {
    readHeader(lines_, options, mapping_, fields_);
    // Sized before the first assign, which writes units_[c].
    units_.assign(mapping_.columns.size(), Unit{});
    for (std::size_t c = 0; c < mapping_.columns.size(); ++c) {
      const HeaderCell cell = splitHeader(mapping_.columns[c].header);
      if (auto q = quantityNamed(cell.name)) assign(c, *q, cell.unit, false);
    }
    for (const auto& [key, given] : options.columns) {
      const std::size_t c = columnNamed(key, mapping_, lines_);
      // Without a quantity the column stays out of column_ and its cells are never read; byHand
      // records that this was chosen.
      if (trim(given) == "-") {
        mapping_.columns[c].meaning.clear();
        mapping_.columns[c].quantity.reset();
        mapping_.columns[c].byHand = true;
        continue;
      }
      const HeaderCell cell = splitHeader(given);
      const std::optional<Quantity> q = quantityNamed(cell.name);
      if (!q) lines_.fail(fmt::format("unknown quantity \"{}\" for column {}", given, c + 1));
      // Taking the quantity away from its former column avoids the duplicate check below: if the
      // header gives Cs in column 2 and the hand gives it to column 3, column 2 is simply not
      // read.
      for (ColumnMapping& other : mapping_.columns) {  // the hand's choice replaces the header's
        if (other.quantity == q) other.quantity.reset(), other.meaning.clear();
      }
      assign(c, *q, cell.unit, true);
    }
    // column_ starts as zeros, and 0 is a valid column, so absence has to be marked explicitly.
    column_.fill(kNone);
    for (std::size_t c = 0; c < mapping_.columns.size(); ++c) {
      if (const auto& q = mapping_.columns[c].quantity) {
        // A duplicate can come only from the header here, because a hand-set column clears its
        // rivals first.
        if (column_[index(*q)] != kNone) {
          lines_.fail(fmt::format("columns {} and {} both give {}", column_[index(*q)] + 1, c + 1,
                                  name(*q)));
        }
        column_[index(*q)] = c;
      }
    }
    // Must follow the filling of column_, which has() looks up.
    chooseBasis();
  }

  bool next(SweepPoint& point) override {
    std::string_view line;
    // Blank and comment lines are passed over anywhere in the data. At the end of the file point
    // is left as it was.
    do {
      if (!lines_.next(line)) return false;
    } while (isSkipped(line));
    splitData(line, mapping_, lines_, fields_);
    point.line = lines_.number();
    // Callers reuse one point for the whole sweep, so the previous line's values have to be
    // cleared.
    point.values.fill(std::nullopt);
    // Reads each column that has a quantity, not just those the basis uses: a bad Q cell fails the
    // line even when |Z| and theta are given.
    for (std::size_t q = 0; q < kQuantityCount; ++q) {
      const std::size_t c = column_[q];
      if (c == kNone) continue;
      const ColumnMapping& m = mapping_.columns[c];
      // A short line passes as long as the cells it lacks belong to columns that are not read.
      if (c >= fields_.cells.size()) {
        lines_.fail(fmt::format("missing column \"{}\": the line has {} fields", m.header,
                                fields_.cells.size()));
      }
      point.values[q] = readCell(fields_.cells[c], unitKind(static_cast<Quantity>(q)), units_[c],
                                 mapping_.decimalComma, m.header, lines_);
    }
    convert(point);
    return true;
  }

  // The qualified name is needed because this member hides the free function.
  std::string describe() const override { return readers::describe(mapping_); }
  const CsvMapping& mapping() const noexcept { return mapping_; }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static std::size_t index(Quantity q) { return static_cast<std::size_t>(q); }

  // Ties a column to a quantity, but only once the unit fits that quantity's kind; mapping_ and
  // units_ are updated together so that they agree.
  void assign(std::size_t c, Quantity q, const std::string& unit, bool byHand) {
    ColumnMapping& m = mapping_.columns[c];
    const std::optional<Unit> u = readUnit(unit, unitKind(q));
    if (!u) {
      lines_.fail(
          fmt::format("unknown unit \"{}\" for {} in column \"{}\"", unit, name(q), m.header));
    }
    m.quantity = q;
    m.meaning = std::string(name(q));
    m.unit = unit;
    // The single factor for the mapping, 10^3 = 1000 for kHz. Cells are read with units_[c], which
    // keeps exponent and factor apart.
    m.factor = u->factor * std::pow(10.0, u->exponent);
    m.byHand = byHand;
    units_[c] = *u;
  }

  bool has(Quantity q) const { return column_[index(q)] != kNone; }

  // The order of the tests is the order of preference. |Z| alone comes last, so a file with |Z|,
  // Cs and D takes the series capacitor basis and gets a phase.
  void chooseBasis() {
    if (!has(Quantity::frequency)) lines_.fail("missing column: none gives the frequency");
    // Picks the column that supplies the losses: D, then Q, then the resistance that fits the
    // circuit, R for series and Rp for parallel. With none of them the point has no phase.
    const auto lossOf = [&](Quantity resistance) -> std::optional<Quantity> {
      for (Quantity q : {Quantity::D, Quantity::Q, resistance}) {
        if (has(q)) return q;
      }
      return std::nullopt;
    };
    if (has(Quantity::impedance) && has(Quantity::theta)) {
      basis_ = Basis::zTheta;
    } else if (has(Quantity::resistance) && has(Quantity::reactance)) {
      basis_ = Basis::rx;
    } else if (has(Quantity::Cs)) {
      basis_ = Basis::seriesC, loss_ = lossOf(Quantity::resistance);
    } else if (has(Quantity::Cp)) {
      basis_ = Basis::parallelC, loss_ = lossOf(Quantity::Rp);
    } else if (has(Quantity::Ls)) {
      basis_ = Basis::seriesL, loss_ = lossOf(Quantity::resistance);
    } else if (has(Quantity::Lp)) {
      basis_ = Basis::parallelL, loss_ = lossOf(Quantity::Rp);
    } else if (has(Quantity::impedance)) {
      basis_ = Basis::zOnly;
    } else {
      lines_.fail("missing column: none gives the impedance (|Z|, R and X, Cs, Cp, Ls or Lp)");
    }
  }

  void convert(SweepPoint& p) const {
    // Dereferences unchecked: the basis and loss_ name only quantities that have a column, and
    // next has filled those or failed.
    const auto v = [&](Quantity q) { return *p.values[index(q)]; };
    p.frequency = v(Quantity::frequency);
    // Clears the phase of the line before, which the bases without a phase would otherwise pass
    // on.
    p.theta.reset();
    const double omega = 2 * std::numbers::pi * p.frequency;
    double r = 0, x = 0;
    switch (basis_) {
      case Basis::zTheta:
        p.impedance = v(Quantity::impedance);
        p.theta = v(Quantity::theta);
        return;
      case Basis::zOnly:
        p.impedance = v(Quantity::impedance);
        return;
      case Basis::rx:
        r = v(Quantity::resistance), x = v(Quantity::reactance);
        break;
      case Basis::seriesC:
      case Basis::seriesL: {
        // Written as a negation so that NaN fails as well as zero. The |Z| and R, X bases need no
        // ω and skip this test.
        if (!(omega > 0)) lines_.fail("a frequency above 0 Hz is needed for a reactance");
        // Capacitive reactance is negative and inductive positive, which sets the sign of the
        // phase. For 100 nF at 1 kHz, ω is about 6283 and x about -1592 Ω.
        x = basis_ == Basis::seriesC ? -1 / (omega * v(Quantity::Cs)) : omega * v(Quantity::Ls);
        // Without a loss only the magnitude is known, so theta stays empty rather than ±90. A Cs
        // of 0 makes it infinite, which finite refuses.
        if (!loss_) {
          p.impedance = std::abs(x);
          return finite(p);
        }
        // From D = r / |x| and Q = |x| / r: with |x| = 1592 Ω, a D of 0.01 and a Q of 100 both
        // give r of about 15.9 Ω.
        r = *loss_ == Quantity::D   ? v(Quantity::D) * std::abs(x)
            : *loss_ == Quantity::Q ? std::abs(x) / v(Quantity::Q)
                                    : v(Quantity::resistance);
        break;
      }
      case Basis::parallelC:
      case Basis::parallelL: {
        if (!(omega > 0)) lines_.fail("a frequency above 0 Hz is needed for a reactance");
        // The parallel forms work in admittance, where the signs are reversed: b is positive for a
        // capacitor and negative for an inductor.
        const double b =
            basis_ == Basis::parallelC ? omega * v(Quantity::Cp) : -1 / (omega * v(Quantity::Lp));
        if (!loss_) {
          p.impedance = 1 / std::abs(b);
          return finite(p);
        }
        const double g = *loss_ == Quantity::D   ? v(Quantity::D) * std::abs(b)
                         : *loss_ == Quantity::Q ? std::abs(b) / v(Quantity::Q)
                                                 : 1 / v(Quantity::Rp);
        // Inverts g + jb into r + jx. With g = 0.003 and b = 0.004, y2 is 0.000025, r is 120 and x
        // is -160, so |Z| comes to 200 Ω.
        const double y2 = g * g + b * b;
        r = g / y2, x = -b / y2;
        break;
      }
    }
    // Our own hypot and atan2, not the C library's: every platform gives the same bits.
    p.impedance = calcmod::portable::hypot(r, x);
    // Reactance goes first and resistance second; taking both signs into account keeps the
    // quadrant when r is negative.
    p.theta = calcmod::portable::atan2(x, r) * kDegree;
    finite(p);
  }

  // Despite its name it answers nothing: it fails the line when |Z|, or theta if there is one, is
  // infinite or NaN.
  void finite(const SweepPoint& p) const {
    if (!std::isfinite(p.impedance) || (p.theta && !std::isfinite(*p.theta))) {
      lines_.fail("the line's values give no finite impedance");
    }
  }

  TextLines lines_;
  CsvMapping mapping_;
  // One entry per column of the file, whereas column_ below has one per Quantity, holding a column
  // index or kNone.
  std::vector<Unit> units_;
  Fields fields_;
  std::array<std::size_t, kQuantityCount> column_{};
  Basis basis_ = Basis::zOnly;
  std::optional<Quantity> loss_;
};

// Only text is lowered, and only for ASCII letters, so end must be given in lower case.
bool endsWithNoCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    char c = text[text.size() - end.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != end[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view name(Quantity q) noexcept { return kQuantityNames[static_cast<std::size_t>(q)]; }

std::unique_ptr<SweepReader> csvSweep(std::istream& in, std::string file,
                                      const CsvOptions& options) {
  return std::make_unique<CsvSweepReader>(in, std::move(file), options);
}

// The reference cast throws std::bad_cast for a reader of another class; csvMappingOf answers null
// instead.
const CsvMapping& mappingOf(const SweepReader& reader) {
  return dynamic_cast<const CsvSweepReader&>(reader).mapping();
}

// Unlike the reader's constructor, the loop here neither checks units nor refuses duplicates, so a
// header the reader would reject can still be shown; factor is not set from the unit.
CsvMapping csvHeader(std::istream& in, std::string file, const CsvOptions& options) {
  TextLines lines(in, std::move(file));
  CsvMapping mapping;
  Fields fields;
  readHeader(lines, options, mapping, fields);
  for (ColumnMapping& m : mapping.columns) {
    const HeaderCell cell = splitHeader(m.header);
    if (const auto q = quantityNamed(cell.name)) {
      m.quantity = q;
      m.meaning = std::string(name(*q));
      m.unit = cell.unit;
    }
  }
  return mapping;
}

const CsvMapping* csvMappingOf(const SweepReader& reader) noexcept {
  const auto* csv = dynamic_cast<const CsvSweepReader*>(&reader);
  return csv ? &csv->mapping() : nullptr;
}

bool touchstoneNamed(std::string_view file) noexcept {
  for (std::string_view ext : {".s1p", ".z1p", ".y1p", ".ts"}) {
    if (endsWithNoCase(file, ext)) return true;
  }
  // .s2p, .s3p, ...: Touchstone too, which refuses them for their ports.
  const std::size_t dot = file.rfind('.');
  // Four characters is the shortest form: the dot, the kind, one digit and the p.
  if (dot != std::string::npos && file.size() - dot >= 4 && endsWithNoCase(file, "p")) {
    // Setting this bit lowers an ASCII letter, so 'S' compares as 's'.
    const char kind = static_cast<char>(file[dot + 1] | 0x20);
    if (kind == 's' || kind == 'z' || kind == 'y') {
      bool digits = dot + 2 < file.size() - 1;
      // Checks what lies between the kind and the final p: ".s12p" passes with 1 and 2, while
      // ".step" fails on "te" and is read as CSV.
      for (std::size_t i = dot + 2; i + 1 < file.size(); ++i) {
        digits = digits && file[i] >= '0' && file[i] <= '9';
      }
      return digits;
    }
  }
  return false;
}

std::unique_ptr<SweepReader> openSweep(std::istream& in, std::string file,
                                       const CsvOptions& options) {
  // The options do not reach the Touchstone reader, so hand-set columns and a separator have no
  // effect on such a file.
  if (touchstoneNamed(file)) return touchstoneSweep(in, std::move(file));
  return csvSweep(in, std::move(file), options);
}

}  // namespace readers
