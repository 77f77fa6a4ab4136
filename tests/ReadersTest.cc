// SPDX-License-Identifier: MIT
// The readers of measured data, checked against the parts the fixtures were written for: each
// fixture describes a known circuit (tests/data/readers, one line at its top says which), and
// the expected |Z| and θ come from that circuit's R + jX here, not from the readers' formulas.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "readers/Readers.h"

namespace {

using readers::ReadError;
using readers::SweepPoint;

constexpr double kPi = std::numbers::pi;

// A resistance in series with one reactive part. Exactly one of l and c must be nonzero: l picks
// the branch in x(), and with both at 0 the capacitor branch would divide by zero.
struct Circuit {
  double r;
  double l;  // henries; 0 for a capacitor
  double c;  // farads; 0 for an inductor
  // Positive for an inductor, negative for a capacitor. At 1 MHz, 1 µH gives about 6.28 Ω and 10
  // nF about -15.9 Ω.
  double x(double f) const { return l > 0 ? 2 * kPi * f * l : -1 / (2 * kPi * f * c); }
};
constexpr Circuit kInductor{0.5, 1e-6, 0};
constexpr Circuit kCapacitor{0.2, 0, 10e-9};

std::string fixture(const std::string& name) { return std::string(LCR_READERS_DATA) + "/" + name; }

// The name does more than label errors: the same call opens CSV and one-port texts, and "two.s2p"
// is refused by its name alone. Points are pulled from the stream as next is called, so the stream
// must stay alive until the loop ends.
std::vector<SweepPoint> readAll(std::istream& in, const std::string& name,
                                const readers::CsvOptions& options = {}) {
  auto reader = readers::openSweep(in, name, options);
  std::vector<SweepPoint> points;
  // One point is reused for all the calls to next; push_back copies it, so later reads don't alter
  // the stored ones.
  SweepPoint p;
  while (reader->next(p)) points.push_back(p);
  return points;
}

std::vector<SweepPoint> readText(const std::string& text, const std::string& name,
                                 const readers::CsvOptions& options = {}) {
  std::istringstream in(text);
  return readAll(in, name, options);
}

// The error a text raises, or "" when it reads whole.
std::string errorOf(const std::string& text, const std::string& name,
                    std::size_t* pointsBefore = nullptr) {
  std::istringstream in(text);
  // Declared outside the try so that the handler can still see how many points came before the
  // error.
  std::size_t n = 0;
  try {
    // Opening is inside the try because a bad header may already throw here, in which case the
    // count is 0.
    auto reader = readers::openSweep(in, name);
    SweepPoint p;
    while (reader->next(p)) ++n;
  } catch (const ReadError& e) {
    // Written only when an error is raised. After a clean read the caller's variable keeps its old
    // value, which the bad-input test relies on.
    if (pointsBefore != nullptr) *pointsBefore = n;
    return e.what();
  }
  return "";
}

struct FixtureCase {
  const char* file;
  Circuit circuit;
  std::size_t points;
};

class FixtureTest : public testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureTest, ReadsTheCircuitItWasWrittenFor) {
  const FixtureCase& c = GetParam();
  // Binary mode hands the reader the bytes as stored, with no translation of line endings by the
  // platform.
  std::ifstream in(fixture(c.file), std::ios::binary);
  ASSERT_TRUE(in) << c.file;
  const std::vector<SweepPoint> points = readAll(in, c.file);
  // Besides checking the count, this stops the test before front() is called on an empty vector.
  ASSERT_EQ(points.size(), c.points);
  for (const SweepPoint& p : points) {
    const double r = c.circuit.r;
    const double x = c.circuit.x(p.frequency);
    const double z = std::sqrt(r * r + x * x);
    // atan2 keeps the sign of x, so the angle is positive for the inductor and negative for the
    // capacitor; the reader must report degrees.
    const double theta = std::atan2(x, r) * 180 / kPi;
    // The ratio makes this a relative tolerance, needed because |Z| changes greatly over a sweep.
    // The angle below is compared in absolute degrees.
    EXPECT_NEAR(p.impedance / z, 1, 1e-7) << c.file << " line " << p.line;
    ASSERT_TRUE(p.theta.has_value());
    EXPECT_NEAR(*p.theta, theta, 1e-6) << c.file << " line " << p.line;
  }
  EXPECT_GT(points.front().line, 1u);  // the comment lines are counted
}

INSTANTIATE_TEST_SUITE_P(Readers, FixtureTest,
                         testing::Values(FixtureCase{"script-inductor.csv", kInductor, 13},
                                         FixtureCase{"instrument-capacitor.csv", kCapacitor, 13},
                                         FixtureCase{"bench-inductor.tsv", kInductor, 13},
                                         FixtureCase{"inductor-sma.s1p", kInductor, 9},
                                         FixtureCase{"capacitor-zri.z1p", kCapacitor, 13},
                                         FixtureCase{"inductor-v2.s1p", kInductor, 9}),
                         [](const auto& info) {
                           // GoogleTest does not accept '.' or '-' in a test name, so
                           // "script-inductor.csv" becomes "script_inductor_csv".
                           std::string name = info.param.file;
                           for (char& ch : name) {
                             // The cast matters because isalnum is undefined for negative values,
                             // which a plain char can hold.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST(CsvSweep, MappingIsFoundFromTheHeaderAndShown) {
  std::ifstream in(fixture("instrument-capacitor.csv"), std::ios::binary);
  auto reader = readers::csvSweep(in, "instrument-capacitor.csv");
  // The mapping is complete as soon as the reader is open; no point has been read yet.
  const readers::CsvMapping& m = readers::mappingOf(*reader);
  EXPECT_EQ(m.separator, ';');
  EXPECT_TRUE(m.decimalComma);
  // Counted from the top of the file with the lines before the header included, so it agrees with
  // the line numbers in errors.
  EXPECT_EQ(m.headerLine, 3u);
  ASSERT_EQ(m.columns.size(), 4u);
  EXPECT_EQ(m.columns[0].quantity, readers::Quantity::frequency);
  // A cell times its factor gives the base unit: 1e3 turns kHz into Hz.
  EXPECT_DOUBLE_EQ(m.columns[0].factor, 1e3);
  EXPECT_DOUBLE_EQ(m.columns[1].factor, 1e-9);
  // A column that is not recognised stays in the list without a quantity, so the index still
  // matches the position in the file. The description counts from 1 instead.
  EXPECT_FALSE(m.columns[3].quantity.has_value());
  EXPECT_THAT(reader->describe(), testing::HasSubstr("column 1 \"f [kHz]\": frequency in kHz"));
  EXPECT_THAT(reader->describe(), testing::HasSubstr("column 4 \"Status\": not read"));
}

// Series and parallel forms of one capacitor and one inductor, each derived by hand in the
// case: the reader's |Z| and θ must match the circuit's.
struct FormCase {
  const char* name;
  std::string text;
  double r, x;  // the series R and X the text means, at 1 kHz
};

TEST(CsvSweep, EveryFormGivesTheCircuitsImpedance) {
  // The angular frequency at 1 kHz, about 6283 rad/s. All the forms are stated at this frequency,
  // so a text with another one would need its own value.
  const double w = 2 * kPi * 1e3;
  // 100 nF with D = 0.01 in parallel form: G = D·ωC, B = ωC, Z = 1/(G + jB).
  const double g = 0.01 * w * 100e-9, b = w * 100e-9;
  // 10 mH with Rp = 2 kΩ in parallel: G = 1/Rp, B = −1/(ωL).
  const double g2 = 1 / 2e3, b2 = -1 / (w * 10e-3);
  // The texts also vary the layout: comma, semicolon and tab as separators, a prefix in the cell
  // ("1k"), a unit in the cell ("1µF") or in the header, and a decimal comma ("0,01"). With a Q
  // the resistance is |X|/Q: 1 µF at 1 kHz is about 159 Ω, so Q = 50 gives about 3.18 Ω.
  const FormCase cases[] = {
      {"Cs and ESR", "f,Cs (uF),ESR\n1k,1,0.3\n", 0.3, -1 / (w * 1e-6)},
      {"Cs and Q", "f;Cs;Q\n1000;1µF;50\n", 1 / (w * 1e-6) / 50, -1 / (w * 1e-6)},
      {"Cp and D", "f\tCp\tD\n1000\t100n\t0,01\n", g / (g * g + b * b), -b / (g * g + b * b)},
      {"Ls and Q", "Frequency (kHz),Ls (mH),Q\n1,10,20\n", w * 10e-3 / 20, w * 10e-3},
      {"Lp and Rp", "f,Lp (mH),Rp (kOhm)\n1000,10,2\n", g2 / (g2 * g2 + b2 * b2),
       -b2 / (g2 * g2 + b2 * b2)},
      {"theta in radians", "f,|Z|,theta (rad)\n1000,2,0.5\n", 2 * std::cos(0.5), 2 * std::sin(0.5)},
      {"quoted fields", "\"f\",\"R\",\"X\"\n\"1,000\",1,-1\n", 1, -1},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The conversion to std::string makes this compare the text; two const char pointers would
    // compare addresses. This case expects an error, so its r and x are not used.
    if (std::string(c.name) == "quoted fields") {
      // A comma inside quotes is no separator, and no decimal mark in a comma-separated file.
      EXPECT_THAT(errorOf(c.text, "q.csv"), testing::HasSubstr("q.csv:2: unknown unit \",000\""));
      continue;
    }
    const auto points = readText(c.text, "x.csv");
    ASSERT_EQ(points.size(), 1u);
    EXPECT_DOUBLE_EQ(points[0].frequency, 1e3);
    EXPECT_NEAR(points[0].impedance / std::hypot(c.r, c.x), 1, 1e-12);
    ASSERT_TRUE(points[0].theta);
    EXPECT_NEAR(*points[0].theta, std::atan2(c.x, c.r) * 180 / kPi, 1e-10);
  }
}

// The separator must be found as ';' although the first header holds a comma, and a doubled quote
// stands for one. If the quoted "a;b" were split, the 2 and 3 would shift by a column and the
// frequency would no longer be 2000.
TEST(CsvSweep, QuotedHeadersKeepTheirSeparatorsAndQuotes) {
  std::istringstream in("\"Note, \"\"raw\"\"\";\"f [kHz]\";|Z|\n\"a;b\";2;3\n");
  auto reader = readers::csvSweep(in, "q.csv");
  EXPECT_EQ(readers::mappingOf(*reader).columns[0].header, "Note, \"raw\"");
  SweepPoint p;
  ASSERT_TRUE(reader->next(p));
  EXPECT_DOUBLE_EQ(p.frequency, 2000);
  EXPECT_DOUBLE_EQ(p.impedance, 3);
}

TEST(CsvSweep, ImpedanceAloneHasNoPhase) {
  const auto points = readText("f [MHz],Z [kΩ]\n2,1.5\n", "z.csv");
  ASSERT_EQ(points.size(), 1u);
  EXPECT_DOUBLE_EQ(points[0].frequency, 2e6);
  EXPECT_DOUBLE_EQ(points[0].impedance, 1500);
  // With no second quantity the angle stays empty rather than 0, which would claim a pure
  // resistance.
  EXPECT_FALSE(points[0].theta);
}

TEST(CsvSweep, MappingSetByHand) {
  readers::CsvOptions options;
  // The key is a column number counted from 1 or the header's text; the value is written like a
  // header, with its unit. "-" leaves a column unread.
  options.columns = {{"1", "f [kHz]"}, {"col b", "Ls [uH]"}, {"3", "Q"}, {"Other", "-"}};
  const auto points = readText("a,col b,c,Other\n1,100,10,5\n", "h.csv", options);
  ASSERT_EQ(points.size(), 1u);
  // 100 µH at 1 kHz is about 0.628 Ω, and Q = 10 makes the resistance a tenth of it.
  const double x = 2 * kPi * 1e3 * 100e-6;
  EXPECT_NEAR(points[0].impedance / std::hypot(x / 10, x), 1, 1e-12);

  // The hand's column replaces the header's for the same quantity.
  options.columns = {{"2", "frequency (Hz)"}};
  // Both of the first two headers would give the frequency, which is an error when the header
  // alone decides. Choosing column 2 by hand settles it, so 50 is expected and not 1.
  const auto swapped = readText("Frequency,f,|Z|\n1,50,3\n", "s.csv", options);
  ASSERT_EQ(swapped.size(), 1u);
  EXPECT_DOUBLE_EQ(swapped[0].frequency, 50);

  // A column outside the file and a quantity that is not known must both raise an error instead of
  // being ignored.
  options.columns = {{"9", "f"}};
  EXPECT_THROW(readText("f,|Z|\n1,2\n", "n.csv", options), ReadError);
  options.columns = {{"1", "wobble"}};
  EXPECT_THROW(readText("f,|Z|\n1,2\n", "n.csv", options), ReadError);
}

struct BadCase {
  const char* name;
  const char* file;
  std::string text;
  const char* message;       // what() holds it, "FILE:LINE: cause"
  std::size_t pointsBefore;  // read and answered before the error
};

TEST(Readers, BadInputNamesTheFileTheLineAndTheCause) {
  const BadCase cases[] = {
      {"malformed number", "a.csv", "f,|Z|\n1,2\n2,3x\n", "a.csv:3: unknown unit \"x\"", 1},
      {"not a number", "a.csv", "f,|Z|\n1,2\n2,abc\n", "a.csv:3: cannot read \"abc\"", 1},
      {"unknown unit in header", "b.csv", "f [kHz],|Z| [furlong]\n",
       "b.csv:1: unknown unit \"furlong\"", 0},
      {"unit of another kind", "b.csv", "f,Cs\n1,2 H\n", "b.csv:2: unknown unit \"H\"", 0},
      {"missing frequency", "c.csv", "|Z|,theta\n1,2\n", "c.csv:1: missing column", 0},
      {"missing impedance", "c.csv", "f,D\n1,2\n", "c.csv:1: missing column", 0},
      {"missing cell", "c.csv", "f,|Z|,theta\n1,2,3\n1,2\n", "c.csv:3: missing column \"theta\"",
       1},
      {"empty cell", "c.csv", "f;|Z|\n1;2\n2;\n", "c.csv:3: no value in column \"|Z|\"", 1},
      {"too many fields", "c.csv", "f,|Z|\n1,2,3\n", "c.csv:2: 3 fields", 0},
      {"two columns, one quantity", "c.csv", "f,freq,|Z|\n", "columns 1 and 2 both give", 0},
      {"unclosed quote", "c.csv", "f,|Z|\n\"1,2\n", "c.csv:2: a quoted field is not closed", 0},
      {"empty file", "e.csv", "", "e.csv:0: no header", 0},
      {"NUL byte", "n.csv", std::string("f,|Z|\n1,2\n\0\n", 12), "n.csv:0: not a text file", 0},
      {"not UTF-8", "u.csv", "f,|Z|\n1,2 \xff\n", "u.csv:0: not a text file", 0},
      {"two-port by name", "two.s2p", "# GHz S MA R 50\n", "two.s2p:0: more than one port", 0},
      {"two-port line", "p.s1p", "# GHz S RI R 50\n1 0.1 0.2\n2 1 2 3 4 5 6 7 8\n",
       "p.s1p:3: more than one port", 1},
      {"two-port by keyword", "v.ts", "[Version] 2.0\n# Hz S RI\n[Number of Ports] 2\n",
       "v.ts:3: more than one port", 0},
      {"unknown option", "o.s1p", "# GHz S XY R 50\n", "o.s1p:1: unknown option \"XY\"", 0},
      {"two-port parameter", "o.s1p", "# GHz H RI\n", "o.s1p:1: unknown option \"H\"", 0},
      {"short data line", "d.s1p", "# Hz Z RI R 50\n1 2 3\n2 3\n", "d.s1p:3: a one-port data", 1},
      {"frequencies not increasing", "d.s1p", "# Hz Z RI\n2 1 0\n1 1 0\n",
       "d.s1p:3: the frequencies must increase", 1},
      {"open circuit", "d.s1p", "# Hz S RI\n1 1 0\n", "d.s1p:2: S = 1", 0},
      {"v2 count short", "c.ts",
       "[Version] 2.0\n# Hz Z RI\n[Number of Ports] 1\n[Number of Frequencies] 3\n"
       "[Network Data]\n1 1 0\n2 1 0\n[End]\n",
       "c.ts:8: 2 frequencies, but [Number of Frequencies] gives 3", 2},
      {"v2 data before network data", "c.ts",
       "[Version] 2.0\n# Hz Z RI\n[Number of Ports] 1\n1 1 0\n", "c.ts:4: data before", 0},
      {"v2 unknown keyword", "c.ts", "[Version] 2.0\n[Wobble] 3\n", "c.ts:2: unknown keyword", 0},
      {"keyword in v1", "k.s1p", "# Hz Z RI\n[Number of Ports] 1\n", "k.s1p:2: the keyword", 0},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // No case expects 99 points, so if no error is raised the untouched value fails the comparison
    // below as well.
    std::size_t before = 99;
    EXPECT_THAT(errorOf(c.text, c.file, &before), testing::HasSubstr(c.message));
    EXPECT_EQ(before, c.pointsBefore);
  }
}

TEST(Readers, LongLinesAndFlatMemory) {
  // A line beyond the buffer is refused with its number, not read into a growing string.
  std::string text = "f,|Z|\n1,2\n" + std::string(100000, '1') + ",2\n";
  EXPECT_THAT(errorOf(text, "l.csv"), testing::HasSubstr("l.csv:3: a line longer than"));

  // Many points through a stream that is produced as it is read: every one arrives, in order.
  struct Lines : std::streambuf {
    // Serves as the get area itself, so it must not change while the stream still has characters
    // left in it.
    std::string line;
    // The next line to produce: 0 is the header, then 1 to total are the points.
    long n = 0;
    long total;
    explicit Lines(long count) : total(count) {}
    // Called when the get area is used up, so just one line exists at a time and the source never
    // holds the whole text.
    int_type underflow() override {
      if (n > total) return traits_type::eof();
      line = n == 0 ? "f,|Z|\n" : std::to_string(n) + ",1\n";
      ++n;
      setg(line.data(), line.data(), line.data() + line.size());
      // Returns the current character without consuming it; to_int_type keeps any character
      // distinct from eof.
      return traits_type::to_int_type(line[0]);
    }
  } source(200000);
  std::istream in(&source);
  auto reader = readers::openSweep(in, "g.csv");
  SweepPoint p;
  long count = 0;
  while (reader->next(p)) {
    ++count;
    // Whole numbers of this size are exact in a double, so a lost, doubled or swapped point shows
    // at once.
    ASSERT_EQ(p.frequency, static_cast<double>(count));
  }
  // Needed because a reader that stopped early would pass all the checks in the loop.
  EXPECT_EQ(count, 200000);
}

TEST(Lot, ReadsPartsWithUnitsInTheHeaderOrTheCells) {
  // The percent sign may stand in the header or, as "±5%", in the cell; both give 5. The comma is
  // a decimal mark here, so "99,2nF" is 99.2e-9.
  std::istringstream in(
      "# reel 7\n"
      "Part;Nominal;Tolerance (%);Reading;D\n"
      "C1;100nF;5;99,2nF;0,001\n"
      "C2;100nF;±5%;101,0n;0,002\n");
  readers::LotReader lot(in, "reel.csv");
  readers::LotPart part;
  ASSERT_TRUE(lot.next(part));
  EXPECT_EQ(part.id, "C1");
  EXPECT_EQ(part.unit, readers::PartUnit::farad);
  EXPECT_DOUBLE_EQ(part.nominal, 100e-9);
  EXPECT_DOUBLE_EQ(part.tolerance, 5);
  EXPECT_DOUBLE_EQ(part.reading, 99.2e-9);
  EXPECT_DOUBLE_EQ(*part.d, 0.001);
  ASSERT_TRUE(lot.next(part));
  EXPECT_EQ(part.line, 4u);
  EXPECT_DOUBLE_EQ(part.tolerance, 5);
  EXPECT_DOUBLE_EQ(part.reading, 101e-9);  // a bare prefix: the nominal's unit
  EXPECT_FALSE(lot.next(part));

  // The header's unit applies to bare cells. The measured column has none of its own, so 1.05
  // takes over the nominal's uH with its prefix and becomes 1.05e-6.
  std::istringstream header("id,nominal (uH),tol,measured,theta (deg)\nL1,1,10,1.05,80\n");
  readers::LotReader byHeader(header, "h.csv");
  ASSERT_TRUE(byHeader.next(part));
  EXPECT_EQ(part.unit, readers::PartUnit::henry);
  EXPECT_DOUBLE_EQ(part.reading, 1.05e-6);
  EXPECT_DOUBLE_EQ(*part.theta, 80);
}

TEST(Lot, BadPartsAreRefusedWithTheirLine) {
  // The first, fourth and fifth texts are only a header: those faults must be raised even though
  // no part follows. The other two show that the nominal sets the unit, so it needs one, and a
  // reading in F cannot answer a nominal in Ω.
  const std::pair<std::string, const char*> cases[] = {
      {"id,nominal,tolerance\n", "l.csv:1: missing column: none gives the reading"},
      {"id,nominal,tolerance,reading\nR1,100,1,99\n", "l.csv:2: the nominal has no unit"},
      {"id,nominal,tolerance,reading\nR1,100Ω,1,99nF\n", "l.csv:2: the reading is in F"},
      {"id,nominal,tolerance,reading,D,Q\n", "more than one of D, theta and Q"},
      {"id,nominal,tolerance (ppm),reading\n", "unknown unit \"ppm\""},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    std::istringstream in(text);
    try {
      // Construction sits inside the try together with the loop, so the test accepts the error
      // from either place.
      readers::LotReader lot(in, "l.csv");
      readers::LotPart part;
      while (lot.next(part)) {
      }
      ADD_FAILURE() << "no error";
    } catch (const ReadError& e) {
      EXPECT_THAT(e.what(), testing::HasSubstr(message));
    }
  }
}

}  // namespace
