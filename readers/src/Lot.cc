// SPDX-License-Identifier: MIT
#include <fmt/format.h>

#include <array>
#include <cmath>

#include "Columns.h"

namespace readers {
namespace {

// Reads a lot of parts from separated lines: nominal, tolerance and reading, with an optional id
// and at most one of D, theta and Q. The constructor gives columns their roles by header name or
// by option, then checks that the required ones are there; next turns each line into a LotPart.
// Between those steps a role is kept as the text in ColumnMapping::meaning, which the constructor
// turns back into a column index for each role. The kind of part comes from the nominal's unit,
// which also serves a reading that has none.
enum class Role : std::uint8_t { id, nominal, tolerance, reading, d, theta, q };
// Has to match the number of enumerators in Role, because it sizes an array indexed by role.
constexpr std::size_t kRoleCount = 7;
// In the order of Role. The constructor looks these texts up again through roleNamed, so each one
// needs an entry there, D and Q in lower case.
constexpr std::string_view kRoleNames[] = {"id", "nominal", "tolerance", "reading",
                                           "D",  "theta",   "Q"};

struct RoleName {
  std::string_view name;
  Role role;
};

// Compared with names that splitHeader has lowered, so the entries have to be in lower case.
constexpr RoleName kNames[] = {
    {"id", Role::id},
    {"identifier", Role::id},
    {"part", Role::id},
    {"serial", Role::id},
    {"nominal", Role::nominal},
    {"nom", Role::nominal},
    {"tolerance", Role::tolerance},
    {"tol", Role::tolerance},
    {"reading", Role::reading},
    {"measured", Role::reading},
    {"value", Role::reading},
    {"d", Role::d},
    {"theta", Role::theta},
    {"\u03b8", Role::theta},
    {"phase", Role::theta},
    {"q", Role::q},
};

std::optional<Role> roleNamed(std::string_view name) {
  for (const RoleName& n : kNames) {
    if (n.name == name) return n.role;
  }
  return std::nullopt;
}

// Only partValue reports which kind of part a unit belongs to, and next needs that for the nominal
// and the reading.
UnitKind unitKind(Role role) {
  switch (role) {
    case Role::nominal:
    case Role::reading:
      return UnitKind::partValue;
    case Role::tolerance:
      return UnitKind::percent;
    case Role::theta:
      return UnitKind::angle;
    case Role::id:
    case Role::d:
    case Role::q:
      break;
  }
  return UnitKind::none;
}

// Indexed by the value of PartUnit, so the order has to follow that enum.
constexpr std::string_view kPartUnits[] = {"F", "H", "\u03a9"};

}  // namespace

// What the reader keeps from line to line. units is indexed by column, column by role, and the
// constructor fills both.
struct LotReader::State {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  State(std::istream& in, std::string file) : lines(in, std::move(file)) {}

  void assign(std::size_t c, Role role, const std::string& unit, bool byHand) {
    ColumnMapping& m = mapping.columns[c];
    // An id is plain text and skips readUnit, so u starts out set; a unit on an id column is then
    // refused by the test below.
    std::optional<Unit> u{Unit{}};
    if (role != Role::id) u = readUnit(unit, unitKind(role));
    if (!u || (role == Role::id && !unit.empty())) {
      lines.fail(fmt::format("unknown unit \"{}\" for {} in column \"{}\"", unit,
                             kRoleNames[static_cast<std::size_t>(role)], m.header));
    }
    m.meaning = std::string(kRoleNames[static_cast<std::size_t>(role)]);
    m.unit = unit;
    m.factor = u->factor * std::pow(10.0, u->exponent);
    m.byHand = byHand;
    units[c] = *u;
  }

  TextLines lines;
  CsvMapping mapping;
  std::vector<Unit> units;
  Fields fields;
  std::array<std::size_t, kRoleCount> column{};
};

// Options come after the header names so that they can replace them; the index and the checks come
// last and see only the final roles.
LotReader::LotReader(std::istream& in, std::string file, const CsvOptions& options)
    : state_(std::make_unique<State>(in, std::move(file))) {
  State& s = *state_;
  readHeader(s.lines, options, s.mapping, s.fields);
  s.units.assign(s.mapping.columns.size(), Unit{});
  for (std::size_t c = 0; c < s.mapping.columns.size(); ++c) {
    const HeaderCell cell = splitHeader(s.mapping.columns[c].header);
    if (auto r = roleNamed(cell.name)) s.assign(c, *r, cell.unit, false);
  }
  for (const auto& [key, given] : options.columns) {
    const std::size_t c = columnNamed(key, s.mapping, s.lines);
    if (trim(given) == "-") {
      s.mapping.columns[c].meaning.clear();
      s.mapping.columns[c].byHand = true;
      continue;
    }
    const HeaderCell cell = splitHeader(given);
    const std::optional<Role> r = roleNamed(cell.name);
    if (!r) s.lines.fail(fmt::format("unknown column kind \"{}\" for column {}", given, c + 1));
    for (ColumnMapping& other : s.mapping.columns) {
      // Takes the role away from any other column first, or the two would clash in the duplicate
      // check below.
      if (other.meaning == kRoleNames[static_cast<std::size_t>(*r)]) other.meaning.clear();
    }
    s.assign(c, *r, cell.unit, true);
  }
  // Zero is a real column index, so the array cannot be left as it was initialised.
  s.column.fill(State::kNone);
  for (std::size_t c = 0; c < s.mapping.columns.size(); ++c) {
    const std::string& meaning = s.mapping.columns[c].meaning;
    if (meaning.empty()) continue;
    // meaning holds a text from kRoleNames, so the lookup finds it once D and Q are put in lower
    // case.
    const auto r =
        static_cast<std::size_t>(*roleNamed(meaning == "D"   ? "d"
                                            : meaning == "Q" ? "q"
                                                             : std::string_view(meaning)));
    if (s.column[r] != State::kNone) {
      s.lines.fail(fmt::format("columns {} and {} both give {}", s.column[r] + 1, c + 1, meaning));
    }
    s.column[r] = c;
  }
  // The id is not required: next falls back on the line number.
  for (Role r : {Role::nominal, Role::tolerance, Role::reading}) {
    if (s.column[static_cast<std::size_t>(r)] == State::kNone) {
      s.lines.fail(fmt::format("missing column: none gives the {}",
                               kRoleNames[static_cast<std::size_t>(r)]));
    }
  }
  int losses = 0;
  for (Role r : {Role::d, Role::theta, Role::q}) {
    losses += s.column[static_cast<std::size_t>(r)] != State::kNone;
  }
  // Each of the three describes the part's loss, so two of them could contradict each other.
  if (losses > 1) s.lines.fail("more than one of D, theta and Q: give one");
}

// Defined here because a unique_ptr needs State to be a complete type in order to delete it.
LotReader::~LotReader() = default;

const CsvMapping& LotReader::mapping() const noexcept { return state_->mapping; }

bool LotReader::next(LotPart& part) {
  State& s = *state_;
  std::string_view line;
  do {
    if (!s.lines.next(line)) return false;
  } while (isSkipped(line));
  splitData(line, s.mapping, s.lines, s.fields);
  part.line = s.lines.number();
  // Gives null for a role without a column, but throws when the column exists and the line is too
  // short to reach it.
  const auto cell = [&](Role r) -> const std::string_view* {
    const std::size_t c = s.column[static_cast<std::size_t>(r)];
    if (c == State::kNone) return nullptr;
    if (c >= s.fields.cells.size()) {
      s.lines.fail(fmt::format("missing column \"{}\": the line has {} fields",
                               s.mapping.columns[c].header, s.fields.cells.size()));
    }
    return &s.fields.cells[c];
  };
  // Dereferences cell(r) untested, so the role must have a column. The constructor ensures that
  // for the three required roles; the loss roles are tested before each call.
  const auto read = [&](Role r, Unit* unit = nullptr) {
    const std::size_t c = s.column[static_cast<std::size_t>(r)];
    return readCell(*cell(r), unitKind(r), s.units[c], s.mapping.decimalComma,
                    s.mapping.columns[c].header, s.lines, unit);
  };
  const std::string_view* id = cell(Role::id);
  part.id = id != nullptr ? std::string(*id) : std::to_string(part.line);

  Unit nominalUnit;
  part.nominal = read(Role::nominal, &nominalUnit);
  // The kind may come from the cell or from the header, so it can be checked only once the cell is
  // read.
  if (!nominalUnit.part) {
    s.lines.fail(
        "the nominal has no unit: F, H or \u03a9 (in the header or the cell) tells "
        "the part's kind");
  }
  part.unit = *nominalUnit.part;
  part.tolerance = read(Role::tolerance);

  // A reading without a unit of its own is in the nominal's.
  const std::size_t rc = s.column[static_cast<std::size_t>(Role::reading)];
  Unit readingUnit;
  const Unit saved = s.units[rc];
  // With a nominal of "100n" in a column headed F, a bare reading of "99.9" takes the exponent -9
  // and gives 99.9e-9. The next line's nominal may have another unit, so the column's own one is
  // put back afterwards.
  if (!saved.part) s.units[rc] = nominalUnit;
  part.reading = read(Role::reading, &readingUnit);
  s.units[rc] = saved;
  // Kinds have to agree but prefixes need not: "0.1uF" fits a nominal of "100nF", while "0.1uH"
  // does not.
  if (readingUnit.part && readingUnit.part != part.unit) {
    s.lines.fail(fmt::format("the reading is in {}, the nominal in {}",
                             kPartUnits[static_cast<std::size_t>(*readingUnit.part)],
                             kPartUnits[static_cast<std::size_t>(part.unit)]));
  }
  // The caller may pass the same part again, so values from the line before have to go.
  part.d.reset(), part.theta.reset(), part.q.reset();
  if (cell(Role::d)) part.d = read(Role::d);
  if (cell(Role::theta)) part.theta = read(Role::theta);
  if (cell(Role::q)) part.q = read(Role::q);
  return true;
}

}  // namespace readers
