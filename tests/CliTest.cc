// SPDX-License-Identifier: MIT
// Runs the built lcr-accuracy-cli as a script would: arguments, standard input, exit status,
// and what lands on standard output and on standard error.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "ToolProcess.h"

// Each case hands an argument list, and at times input text, to cli() and compares the Outcome's
// status, out and err with literal text or with parsed JSON. Tables of argument lists drive the
// parameterised suites, one run per row. stopWith() stands apart: it spawns the tool itself, so
// that it can send a signal in mid-run and then read what the tool wrote. inBash() loads the
// tool's completion script into a real bash. Cases share constants but no mutable state; those
// that write files make their own TempDir.
extern char** environ;

namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

using tool::Outcome;
using tool::readFile;

// Ties a fresh directory to a scope. The directory goes with the object, so paths from file() and
// write() are good only while it lives: keep it as a named local that outlasts each run of the
// tool that reads from it.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X's in place, so this has to be a writable array and not a
    // pointer to a literal, and the X's have to stay at the end.
    char pattern[] = "/tmp/lcr-cli-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  // The directory still holds the files the case wrote, hence a recursive removal. The path is the
  // fixed pattern with its X's replaced, so it holds no single quote that could end the quoting
  // early.
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // The stream is a temporary: it is flushed and closed at the end of its statement, before the
  // path is returned, so a run started with that path sees the whole file. Binary mode and the
  // string's own length keep bytes as given, which the annotate case with a zero byte in its input
  // needs.
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(file(name), std::ios::binary) << text;
    return file(name);
  }

 private:
  std::string path_;
};

// Runs the tool with `args`, `input` on standard input and `env` added to the environment.
Outcome cli(std::vector<std::string> args, const std::string& input = "",
            const std::vector<std::string>& env = {}) {
  return tool::run(std::move(args), input, env);
}

// Splits at newlines and drops them. "a\nb\n" gives two entries, empty text gives none, and a
// blank line in the middle is kept as an empty entry. A last line without its newline counts like
// any other, so a size check here cannot tell whether the text ended properly;
// expectWholeAnswers() looks at that separately.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The point behind the literals 1.492 %, 1.522 % and 492.388 to 507.612 Ω in the calc tests. The
// first request of kBatch asks for the same settings in JSON form and expects the same figures, so
// a change here has to be carried through to those places as well.
constexpr const char* kWorkedExample[] = {
    "calc",   "-z",      "500", "-f",     "10k",     "--level",       "0.5", "--speed",
    "medium", "--cable", "1m",  "--bias", "Voltage", "--temperature", "35"};

// Extra options go after the fixed ones, so the subcommand stays the first argument.
std::vector<std::string> workedExample(std::vector<std::string> extra = {}) {
  std::vector<std::string> args(std::begin(kWorkedExample), std::end(kWorkedExample));
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

TEST(Calc, PrintsTheSevenFiguresWithUnits) {
  // The whole text is compared, which pins label widths, order and the line breaks of the settings
  // block. The limits come from the unrounded accuracy: 500 × 1.0152243 gives 507.612, while the
  // printed 1.522 % would give 507.61.
  const Outcome r = cli(workedExample());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Verdict: Within the instrument's specified range\n"
            "Impedance measurement accuracy  1.492 %\n"
            "Absolute impedance accuracy     1.522 %\n"
            "Phase measurement accuracy      0.8551 \u00b0\n"
            "Absolute phase accuracy         0.88 \u00b0\n"
            "Absolute D accuracy             0.01536\n"
            "Upper impedance limit           507.612 \u03a9\n"
            "Lower impedance limit           492.388 \u03a9\n"
            "Settings: model QUORIN, source impedance 100R, impedance 500 \u03a9,\n"
            "  frequency 10000 Hz, test signal level 0.5 V, speed medium, cable 1m,\n"
            "  DC bias Voltage, mode AC, temperature 35 \u00b0C\n");
  EXPECT_THAT(r.err, IsEmpty());
}

TEST(Calc, PrintsThePageRecordAsJson) {
  const Outcome r = cli(workedExample({"--json"}));
  EXPECT_EQ(r.status, 0);
  // Compared as text and not as parsed JSON, so the order of the keys is part of the expectation:
  // pha_acc and abs_d come after the limits. The batch command wraps this same object in "result".
  EXPECT_EQ(r.out,
            R"({"imp_acc":1.492,"abs_acc":1.522,"abs_pha":0.88,"upper":507.612,"lower":492.388,)"
            R"("pha_acc":0.8551,"abs_d":0.01536})"
            "\n");
}

TEST(Calc, AcceptsPrefixesAndUnits) {
  const Outcome plain = cli({"calc", "-z", "1000", "-f", "1000", "--json"});
  // Only this run states a level. Equal output therefore also shows that the level defaults to 1
  // V, besides showing that "1kOhm", "1 kHz" with a space and "1000mV" are read as 1000, 1000 and
  // 1.
  const Outcome prefixed =
      cli({"calc", "--impedance", "1kOhm", "--frequency", "1 kHz", "--level", "1000mV", "--json"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(prefixed.out, plain.out);
  // The page's defaults: medium speed, no cable, no bias, AC, 23 °C, 1 V.
  EXPECT_THAT(plain.out, HasSubstr(R"("abs_acc":0.18,)"));
  // The limit is worked out before the accuracy is rounded: 0.18 % of 1000 Ω would give 998.2,
  // while 998.196 corresponds to about 0.1804 %.
  EXPECT_THAT(plain.out, HasSubstr(R"("lower":998.196)"));
}

TEST(Calc, FailsWithStatusOneOnTheFailureRecord) {
  // 200 Ω is above the 105 Ω at which the 10 Ω source ends. Without --json a failure leaves
  // standard output empty, so a script that captures it gets no half answer; the explanation goes
  // to standard error.
  const Outcome r = cli({"calc", "-z", "200", "-f", "1k", "--source", "10R", "--mode", "RDC"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_EQ(r.err,
            "No measurement range identified!\n"
            "lcr-accuracy-cli: calc: no accuracy statement for these settings\n"
            "  At the 10 \u03a9 source the resistance must lie from 10 m\u03a9 to 105 \u03a9.\n");
  // With --json the failure record is still printed on standard output, with "undefined" in place
  // of figures, and only the status tells it from a success. This run leaves the mode at AC, where
  // 200 Ω is refused at this source too.
  const Outcome json = cli({"calc", "-z", "200", "-f", "1k", "--source", "10R", "--json"});
  EXPECT_EQ(json.status, 1);
  EXPECT_THAT(json.out, StartsWith(R"({"imp_acc":"undefined",)"));
}

// `verdict` has to be the whole rest of the first output line, while `reason` may stand anywhere
// in the output. `name` becomes part of the test's name, so it has to be unique in its table and
// made of letters and digits.
struct VerdictCase {
  const char* name;
  std::vector<std::string> args;
  const char* verdict;
  const char* reason;
};
// GoogleTest finds this overload through the argument's namespace when it prints a parameter;
// without it a failing case would be shown as a dump of the struct's bytes. The other case structs
// have one for the same reason, each next to its type.
void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

// The fixture has no members of its own; it exists to bind the parameter type to the suite name,
// as the other parameterised fixtures here do.
class CalcVerdicts : public testing::TestWithParam<VerdictCase> {};

TEST_P(CalcVerdicts, ComeBeforeTheFiguresWithTheirReasons) {
  const Outcome r = cli(GetParam().args);
  // Being outside the guarantee is an answer and not a failure: without --require these points end
  // with status 0, and only the verdict line tells them apart.
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> out = lines(r.out);
  // Stops the case before out[0] is read if the tool printed too little.
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0], std::string("Verdict: ") + GetParam().verdict);
  EXPECT_THAT(r.out, HasSubstr(GetParam().reason));
  EXPECT_THAT(r.out, HasSubstr("Absolute impedance accuracy"));
}

// The temperature row uses --explain so that its `reason` can look for a factor instead of a
// sentence. Kt 98.7 at 1000 °C and Kt 2.2 at 35 °C in the worked example both fit 1 + (T − 23) /
// 10. The last lambda takes the test name from the row, giving names such as
// Points/CalcVerdicts.ComeBeforeTheFiguresWithTheirReasons/NoGuarantee.
INSTANTIATE_TEST_SUITE_P(
    Points, CalcVerdicts,
    testing::Values(
        VerdictCase{"NoGuarantee",
                    {"calc", "-z", "50M", "-f", "50k", "--speed", "slow"},
                    "No guaranteed accuracy at this point",
                    "guarantee"},
        VerdictCase{"LevelNotPermitted",
                    {"calc", "-z", "50", "-f", "1M", "--source", "10R", "--level", "1.5"},
                    "Test signal level not permitted here",
                    "A test signal level of 1.5 V is not permitted here"},
        // The 10 Ω source's DC level rows end below 100 Ω, its ranges at 105 Ω.
        VerdictCase{
            "NoLevelRow",
            {"calc", "-z", "102", "-f", "1k", "--source", "10R", "--mode", "RDC", "--level", "5"},
            "No guaranteed accuracy at this point",
            "No voltage range of the 10 \u03a9 source holds 102 \u03a9 at DC"},
        VerdictCase{"FarAboveRoomTemperature",
                    {"calc", "-z", "1k", "-f", "1k", "--temperature", "1000", "--explain"},
                    "Within the instrument's specified range",
                    "\u00d7 Kt 98.7 \u00d7"},
        VerdictCase{"BeyondMeaning",
                    {"calc", "-z", "0.3", "-f", "4", "--source", "10R", "--level", "10m", "--speed",
                     "fast", "--bias", "Current"},
                    "Accuracy beyond meaning: 100 % or more",
                    "The absolute accuracy is 308.03 %"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Calc, FiguresBeyondMeaningReadAsThePageReadsThem) {
  // The settings of the BeyondMeaning row above. With an accuracy of 308.03 % the limits are 0.3 ×
  // (1 + 3.0803) = 1.224 Ω and 0.3 × (1 − 3.0803) = −0.624 Ω. The readable output replaces the
  // negative one by words, and the JSON record further down prints it as it is.
  const std::vector<std::string> point = {"calc", "--source", "10R",     "-z",  "0.3",
                                          "-f",   "4",        "--level", "10m", "--speed",
                                          "fast", "--bias",   "Current"};
  const Outcome r = cli(point);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Impedance measurement accuracy  308 %\n"
                               "Absolute impedance accuracy     308.03 %\n"
                               "Phase measurement accuracy      not meaningful\n"
                               "Absolute phase accuracy         not meaningful\n"
                               "Absolute D accuracy             not meaningful\n"
                               "Upper impedance limit           1.224 \u03a9\n"
                               "Lower impedance limit           no lower limit\n"));
  // The record keeps its numbers: it is the service's.
  std::vector<std::string> json = point;
  json.push_back("--json");
  EXPECT_THAT(cli(json).out, HasSubstr(R"("abs_pha":176.496,"upper":1.224,"lower":-0.624,)"));
}

TEST(Calc, ExplainShowsTheRowEachFactorAndTheCalibrationTerm) {
  const Outcome r = cli(workedExample({"--explain"}));
  EXPECT_EQ(r.status, 0) << r.err;
  // The leading newline makes the match start at a line of its own. If the heading is absent,
  // find() gives npos and substr() throws, which ends the case as failed. The comparison runs from
  // the heading to the end of the output, so this section has to be the last one.
  const std::string how = r.out.substr(r.out.find("\nHow this is calculated\n"));
  EXPECT_EQ(how,
            "\nHow this is calculated\n"
            "Accuracy range      row J of accuracy_ranges_100R (main): 0.05 %\n"
            "Basic accuracy      0.05 % + correction 0.00025 % = 0.05025 %\n"
            "Factors             Ksl 1.5 \u00d7 Kms 3 \u00d7 Kcl 1.5 \u00d7 Kb 2 \u00d7 Kt 2.2 "
            "\u00d7 Kf 1\n"
            "Impedance accuracy  0.05025 % \u00d7 1.5 \u00d7 3 \u00d7 1.5 \u00d7 2 \u00d7 2.2 "
            "\u00d7 1 = 1.49243 % \u2192 1.492 %\n"
            "Measurement range   300R (270 to 1000 \u03a9): calibration 0.03 % and 0.025 \u00b0\n"
            "Absolute accuracy   1.49243 % + 0.03 % = 1.52243 % \u2192 1.522 %\n"
            "Phase accuracy      1.49243 % \u00d7 180/\u03c0 / 100 = 0.855097 \u00b0 \u2192 "
            "0.8551 \u00b0\n"
            "Absolute phase      0.855097 \u00b0 + 0.025 \u00b0 = 0.880097 \u00b0 \u2192 0.88 "
            "\u00b0\n"
            "Absolute D          tan(0.880097 \u00b0) = 0.0153618 \u2192 0.01536\n"
            "Limits              500 \u03a9 \u00d7 (1 \u00b1 1.52243 %) = 492.388 \u2026 "
            "507.612 \u03a9 \u2192 492.388 \u2026 507.612 \u03a9\n");
  // The numbers shown multiply out to the figures shown.
  const double basic = 0.05 + 0.00025;
  const double impAcc = basic * 1.5 * 3 * 1.5 * 2 * 2.2 * 1;
  // Each tolerance is half a unit in the last digit printed, here 5e-6 for five decimals, so a
  // value passes when it agrees with the text to the digits shown. The factors multiply to 29.7,
  // and 29.7 × 0.05025 = 1.492425.
  EXPECT_NEAR(impAcc, 1.49243, 5e-6);
  EXPECT_NEAR(impAcc + 0.03, 1.52243, 5e-6);
  EXPECT_NEAR(impAcc * 180 / M_PI / 100 + 0.025, 0.880097, 5e-7);
  // The absolute D is the tangent of the absolute phase accuracy, which is printed in degrees and
  // has to be turned into radians first.
  EXPECT_NEAR(std::tan(0.880097 * M_PI / 180), 0.0153618, 5e-8);
  EXPECT_NEAR(500 * (1 - 1.52243 / 100), 492.388, 5e-4);
}

TEST(Calc, ExplainAsJsonIsTheWholeAssessment) {
  const Outcome r = cli(workedExample({"--explain", "--json"}));
  EXPECT_EQ(r.status, 0);
  // parse() throws on text that is not one complete JSON value, so this also shows that --explain
  // adds no prose around the object when --json is given. The figures move one level down, into
  // "result", beside "verdict" and "breakdown".
  const nlohmann::json a = nlohmann::json::parse(r.out);
  EXPECT_EQ(a["verdict"], "guaranteed");
  EXPECT_EQ(a["breakdown"]["accuracy_range"]["name"], "J");
  EXPECT_EQ(a["result"]["abs_acc"], 1.522);
}

// The same double prints as the same text wherever the tool writes it.
TEST(NumberText, TheSameInEveryOutput) {
  // One point stated in four ways: as options for calc with and without --json, as JSON arguments
  // for batch, and as a CSV row. The entries are in the order of the CSV header used below, so the
  // order here matters.
  const std::vector<std::string> settings = {"PELKAR", "100R", "19916",   "100000", "0.7",
                                             "medium", "0m",   "Voltage", "AC",     "28"};
  // The text has to be the short one in each output. A writer that prints a double with more
  // digits than it needs would give something starting with 1.02136999, which the negative checks
  // look for.
  const char* const kText = "1.02137";
  const Outcome human = cli({"calc", "--model", "PELKAR", "-z", "19916", "-f", "100000", "--level",
                             "0.7", "--bias", "Voltage", "--temperature", "28"});
  EXPECT_THAT(human.out, HasSubstr(std::string("Phase measurement accuracy      ") + kText));
  const Outcome json = cli({"calc", "--model", "PELKAR", "-z", "19916", "-f", "100000", "--level",
                            "0.7", "--bias", "Voltage", "--temperature", "28", "--json"});
  EXPECT_THAT(json.out, HasSubstr(std::string("\"pha_acc\":") + kText + ","));
  const std::string args = R"(["PELKAR","100R",19916,100000,0.7,"medium","0m","Voltage","AC",28])";
  // In this test the local `lines` hides the helper of that name. The two requests take the same
  // arguments, so a single negative check on the combined output covers both the plain record and
  // the full assessment.
  const Outcome lines = cli({"batch"}, R"({"op":"calculation","args":)" + args + "}\n" +
                                           R"({"op":"assessment","args":)" + args + "}\n");
  EXPECT_THAT(lines.out, HasSubstr(std::string("\"pha_acc\":") + kText + ","));
  EXPECT_THAT(lines.out, testing::Not(HasSubstr("1.02136999")));
  std::string row;
  for (const std::string& s : settings) row += s + ",";
  // The loop puts a comma after each setting, the last one included; left in place it would add an
  // eleventh, empty field to a row whose header has ten.
  row.pop_back();
  const Outcome csv =
      cli({"batch", "--csv"},
          "device,src_imp,imp,freq,test_volt,speed,cable,bias,mode,temperature\n" + row + "\n");
  // The commas on both sides make this match a whole cell and not the beginning of a longer
  // number.
  EXPECT_THAT(csv.out, HasSubstr(std::string(",") + kText + ","));
  EXPECT_THAT(csv.out, testing::Not(HasSubstr("1.02136999")));
}

TEST(Sweep, GivesTheFiguresOfCalcAtEachValue) {
  // Three points from 1 kHz to 100 kHz, with the speed left at its default on both sides of the
  // comparison. The sweep must reproduce what calc says for each point taken alone.
  const Outcome r = cli({"sweep", "-z", "500", "--level", "0.5", "--cable", "1m", "--bias",
                         "Voltage", "--temperature", "35", "--from", "1k", "--to", "100k",
                         "--count", "3", "--figures", "abs_acc,pha_acc,upper"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines(r.out);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], "frequency,abs_acc,pha_acc,upper,verdict");
  for (std::size_t i = 1; i < rows.size(); ++i) {
    // The row's own text for the frequency goes back in as the calc argument, so both commands
    // work on the same value and the comparison is not disturbed by how the axis was stepped.
    const std::string frequency = rows[i].substr(0, rows[i].find(','));
    const nlohmann::json record = nlohmann::json::parse(
        cli({"calc", "-z", "500", "-f", frequency, "--level", "0.5", "--cable", "1m", "--bias",
             "Voltage", "--temperature", "35", "--json"})
            .out);
    // Taking the number as a double before dumping it makes a whole number print with ".0", as the
    // sweep writes its numbers. Without that, a figure that happened to be whole could differ in
    // spelling alone.
    const auto text = [&record](const char* name) {
      return nlohmann::json(record[name].get<double>()).dump();
    };
    EXPECT_EQ(rows[i], frequency + "," + text("abs_acc") + "," + text("pha_acc") + "," +
                           text("upper") + ",guaranteed");
  }
  // The middle point shows that frequency is stepped logarithmically by default: halfway between 1
  // kHz and 100 kHz is 10 kHz on a log axis and 50.5 kHz on a linear one.
  EXPECT_EQ(rows[2].substr(0, rows[2].find(',')), "10000.0");
}

// The sweep's CSV holds numbers and fixed names only: a negative value stays a number.
TEST(Sweep, NegativeValuesStayNumbers) {
  // Values that begin with a minus sign have to be read as values of --from and --to and not as
  // options. With a count of 2 the rows are the two bounds themselves.
  const Outcome r =
      cli({"sweep", "--over", "temperature", "--from", "-40", "--to", "-20", "--count", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines(r.out);
  ASSERT_EQ(rows.size(), 3u);
  // Matching from the start of the row shows that nothing, such as a quote or an apostrophe, was
  // put in front of the sign.
  EXPECT_THAT(rows[1], StartsWith("-40.0,"));
  EXPECT_THAT(rows[2], StartsWith("-20.0,"));
}

TEST(Grid, WritesOneRowPerCellAsCsvOrJsonLines) {
  // No axis quantity and no figures are given, so the header checked below also pins the defaults:
  // frequency across, impedance down, and the two absolute accuracies.
  const std::vector<std::string> args = {"grid",      "--x-from",  "100",      "--x-to", "1M",
                                         "--x-count", "4",         "--y-from", "1",      "--y-to",
                                         "10M",       "--y-count", "3"};
  const Outcome csv = cli(args);
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::vector<std::string> rows = lines(csv.out);
  ASSERT_EQ(rows.size(), 1u + 4 * 3);
  EXPECT_EQ(rows[0], "frequency,impedance,abs_acc,abs_pha,verdict");
  // The first cell has both lower bounds and the last one both upper bounds. These two corners
  // hold whichever axis runs faster, so the order of the cells between them is not pinned here.
  EXPECT_THAT(rows[1], StartsWith("100.0,1.0,"));
  EXPECT_THAT(rows[12], StartsWith("1000000.0,10000000.0,"));
  std::vector<std::string> jsonArgs = args;
  jsonArgs.insert(jsonArgs.end(), {"--format", "jsonl"});
  const std::vector<std::string> records = lines(cli(jsonArgs).out);
  // Twelve and not thirteen: JSON lines carry their names in each record and have no header row.
  ASSERT_EQ(records.size(), 12u);
  const nlohmann::json first = nlohmann::json::parse(records[0]);
  EXPECT_EQ(first["frequency"], 100.0);
  EXPECT_EQ(first["impedance"], 1.0);
  EXPECT_TRUE(first.contains("verdict"));
}

// Where a figure has lost its meaning (infinite at a vanishing level) the line stays JSON: the
// figure is null, the verdict says why; the CSV leaves the cell empty.
TEST(Sweep, FiguresThatAreNoNumbersAreNullInJsonLines) {
  // The level is stepped logarithmically, so the three points are 1e-300, 1e-150 and 1 V. The
  // first two are small enough for the accuracy to overflow, and the last one is an ordinary point
  // that shows the rest of the sweep is not affected.
  const std::vector<std::string> args = {"sweep",
                                         "--over",
                                         "level",
                                         "--from",
                                         "1e-300",
                                         "--to",
                                         "1",
                                         "--count",
                                         "3",
                                         "--figures",
                                         "abs_acc,lower,abs_d"};
  std::vector<std::string> jsonArgs = args;
  jsonArgs.insert(jsonArgs.end(), {"--format", "jsonl"});
  const Outcome r = cli(jsonArgs);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> records = lines(r.out);
  ASSERT_EQ(records.size(), 3u);
  const nlohmann::json tiny = nlohmann::json::parse(records[0]);  // throws on inf
  // Equality without a tolerance: the end of the axis is the bound as given, not a value that went
  // through a logarithm and back.
  EXPECT_EQ(tiny["level"], 1e-300);
  EXPECT_TRUE(tiny["abs_acc"].is_null());
  EXPECT_TRUE(tiny["lower"].is_null());
  EXPECT_EQ(tiny["verdict"], "beyond_meaning");
  EXPECT_TRUE(nlohmann::json::parse(records[1])["abs_acc"].is_null());
  const nlohmann::json one = nlohmann::json::parse(records[2]);
  EXPECT_EQ(one["abs_acc"], 0.18);
  EXPECT_EQ(one["verdict"], "guaranteed");
  const std::vector<std::string> rows = lines(cli(args).out);
  ASSERT_EQ(rows.size(), 4u);
  // Level, then two empty cells for abs_acc and lower; the third comma opens the abs_d cell, whose
  // content is left unchecked. The cells stay in place, so the columns still line up with the
  // header.
  EXPECT_THAT(rows[1], StartsWith("1e-300,,,"));
  EXPECT_THAT(rows[1], testing::EndsWith(",beyond_meaning"));
}

TEST(Grid, RefusesAxesOutsideTheLimits) {
  // Axis mistakes are usage errors with status 2. Zero has no place on a logarithmic axis, 401
  // points are too many for one axis, and reversed bounds are refused instead of being swapped.
  EXPECT_EQ(cli({"grid", "--x-from", "0"}).status, 2);
  EXPECT_EQ(cli({"grid", "--x-from", "0"}).err,
            "lcr-accuracy-cli: grid: axis x (frequency): bounds must be positive on a log axis\n");
  EXPECT_EQ(cli({"grid", "--x-count", "401"}).status, 2);
  EXPECT_EQ(cli({"sweep", "--from", "10k", "--to", "1k"}).status, 2);
  // Only x is given; it clashes with y, which is impedance by default.
  EXPECT_EQ(cli({"grid", "--x", "impedance"}).status, 2);  // the same quantity twice
  // "speed" is a setting and not a figure, so it is refused although the name is known elsewhere
  // in the tool.
  EXPECT_THAT(cli({"sweep", "--figures", "abs_acc,speed"}).err, HasSubstr("unknown figure"));
}

// `message` is only a part of standard error, so the wording around it may change without touching
// the table.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;
};
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageErrors : public testing::TestWithParam<UsageCase> {};

// Status 2 is kept for command lines that cannot be acted on, as opposed to 1 for well-formed
// requests that have no answer. Standard output has to stay empty, so that a pipeline never takes
// an error text for data.
TEST_P(UsageErrors, ExitWithStatusTwoAndSayWhy) {
  const Outcome r = cli(GetParam().args);
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_THAT(r.err, HasSubstr(GetParam().message));
}

// The rows run from the command's shape to the meaning of single values. "1e999" is well-formed
// but exceeds a double, and −300 °C lies below −273.15 °C. "quorin" fails because model names are
// matched with their case. An input file that is missing counts as usage for batch, while annotate
// answers status 1 for one.
INSTANTIATE_TEST_SUITE_P(
    Commands, UsageErrors,
    testing::Values(
        UsageCase{"NoSubcommand", {}, "A subcommand is required"},
        UsageCase{"UnknownSubcommand", {"calculate"}, "unknown subcommand \"calculate\""},
        UsageCase{"MissingImpedance", {"calc", "-f", "1k"}, "--impedance is required"},
        UsageCase{"UnreadableNumber", {"calc", "-z", "1", "-f", "10kk"}, "cannot read \"10kk\""},
        UsageCase{"NumberBeyondADouble",
                  {"calc", "-z", "1e999", "-f", "1k"},
                  "\"1e999\" is a number beyond the range of a double"},
        UsageCase{"BelowAbsoluteZero",
                  {"calc", "-z", "1k", "-f", "1k", "--temperature", "-300"},
                  "--temperature: An ambient temperature of -300 \u00b0C is below absolute zero "
                  "(-273.15 \u00b0C)."},
        UsageCase{"CapacitanceInHenries",
                  {"component", "-C", "4.7uH", "-f", "1k"},
                  "--capacitance: \"4.7uH\" is an inductance: a capacitance takes the unit F"},
        UsageCase{"ReadingOfAnotherKind",
                  {"component", "-C", "100n", "-f", "1k", "--tolerance", "5", "--reading", "100nH"},
                  "--reading: \"100nH\" is an inductance: the reading of a capacitance takes the "
                  "unit F"},
        UsageCase{"UnknownModel", {"calc", "-z", "1", "-f", "1", "--model", "quorin"}, "quorin"},
        UsageCase{"NeitherComponent",
                  {"reactance", "-f", "1k"},
                  "--capacitance or --inductance is required"},
        UsageCase{"BothComponents", {"reactance", "-f", "1k", "-C", "1u", "-L", "1m"}, "excludes"},
        UsageCase{"UnknownUnit",
                  {"limits", "--lower", "1", "--upper", "2", "--phase", "0.1", "-f", "1k", "--unit",
                   "kF"},
                  "kF"},
        UsageCase{"NoConversion", {"range"}, "--designation or --value is required"},
        UsageCase{"BadThreads", {"batch", "--threads", "-1"}, "threads"},
        UsageCase{"NoSuchFile", {"batch", "/nonexistent/input.jsonl"}, "input.jsonl"}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike UsageCase, both streams are compared whole, so each row pins the complete output
// including its final newline.
struct ShotCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* out;
  const char* err;
};
void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }

class SingleShots : public testing::TestWithParam<ShotCase> {};

TEST_P(SingleShots, PrintTheirAnswer) {
  const Outcome r = cli(GetParam().args);
  EXPECT_EQ(r.status, GetParam().status);
  EXPECT_EQ(r.out, GetParam().out);
  EXPECT_EQ(r.err, GetParam().err);
}

// Some figures can be checked by hand: 1 / (2π × 1000 × 1e-6) = 159.155 Ω, 2π × 1000 × 1e-3 =
// 6.283 Ω, and 6.2 Ω / (2π × 1000) = 986.759 µH. The statuses differ in kind: an impedance and
// frequency outside the tables still end evaluate with 0 and a warning on standard error, a
// voltage-range search that finds nothing prints null with 0, and a point that check rejects ends
// with 3.
INSTANTIATE_TEST_SUITE_P(
    Commands, SingleShots,
    testing::Values(
        ShotCase{"Reactance", {"reactance", "-C", "1u", "-f", "1k"}, 0, "159.155 \u03a9\n", ""},
        ShotCase{
            "ReactanceJson", {"reactance", "-L", "1mH", "-f", "1k", "--json"}, 0, "6.283\n", ""},
        ShotCase{"ReactanceZero",
                 {"reactance", "-C", "0", "-f", "1k"},
                 1,
                 "",
                 "lcr-accuracy-cli: reactance: float division by zero\n"},
        ShotCase{"CapacitanceLimits",
                 {"limits", "--lower", "158", "--upper", "160.3", "--phase", "0.1", "--unit", "uF",
                  "-f", "1k"},
                 0,
                 "lower  0.993 \u00b5F\nupper  1.007 \u00b5F\n",
                 ""},
        ShotCase{"InductanceLimitsJson",
                 {"limits", "--lower", "6.2", "--upper", "6.4", "--phase", "0.1", "--unit",
                  "\u00b5H", "-f", "1k", "--json"},
                 0,
                 "{\"lower\":986.759,\"upper\":1018.59}\n",
                 ""},
        ShotCase{"Evaluate",
                 {"evaluate", "-z", "1k", "-f", "1k", "--range", "1K", "--speed", "slow", "--json"},
                 0,
                 "[0.0008015,0.055]\n",
                 ""},
        ShotCase{"EvaluateOutOfRange",
                 {"evaluate", "-z", "1k", "-f", "20M", "--range", "1K", "--json"},
                 0,
                 "[0.0,0.0]\n",
                 "Measured impedance (1000.0) / frequency (2e+07) combination out of range. "
                 "Setting accuracy to 0.\n"},
        ShotCase{"EvaluateFails",
                 {"evaluate", "-z", "1k", "-f", "1k", "--range", "1K", "--level", "11"},
                 1,
                 "",
                 "lcr-accuracy-cli: evaluate: Invalid voltage given\n"},
        ShotCase{"CheckValid",
                 {"check", "-z", "50", "-f", "100001", "--source", "10R"},
                 0,
                 "valid\n",
                 ""},
        ShotCase{"CheckInvalid",
                 {"check", "-z", "50", "-f", "100001", "--level", "1.5", "--source", "10R"},
                 3,
                 "not valid\n",
                 "lcr-accuracy-cli: check: not valid\n"
                 "  A test signal level of 1.5 V is not permitted here: it must lie from 10 mV to "
                 "1 V.\n"},
        ShotCase{"VoltageRange",
                 {"voltage-range", "-z", "50", "-f", "1M"},
                 0,
                 "row        J\nimpedance  10 to 100 \u03a9\nfrequency  4 to 1000000 Hz\n"
                 "level      0.01 to 10 V\n",
                 ""},
        ShotCase{
            "NoVoltageRange", {"voltage-range", "-z", "50", "-f", "2", "--json"}, 0, "null\n", ""},
        ShotCase{"SweepLimits",
                 {"sweep-limits", "--level", "0.5", "-z", "10k", "--strict"},
                 0,
                 "min  4 Hz\nmax  5000000 Hz\n",
                 ""},
        ShotCase{"SweepLimitsFails",
                 {"sweep-limits", "--level", "2.5", "-z", "0.5", "--source", "10R"},
                 1,
                 "",
                 "lcr-accuracy-cli: sweep-limits: Could not resolve sweeppair: Resistance 0.5 "
                 "not supported: Voltage 2.5 not supported.\n"},
        ShotCase{"RangeToOhms", {"range", "-d", "2.2MEG"}, 0, "2200000\n", ""},
        ShotCase{"RangeToDesignation", {"range", "--value", "1.5k"}, 0, "2K\n", ""},
        ShotCase{"RangeFails",
                 {"range", "-d", "10k"},
                 1,
                 "",
                 "lcr-accuracy-cli: range: Invalid range designation \"10k\"\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Component, PrintsTheIntervalsAndTheToleranceOutcome) {
  // The interval of ±0.026 nF around 10 nF is an accuracy of 0.26 %, so a tolerance of 1 % is
  // about 3.9 times as wide. The reading of 10.05 nF stays below the 10.1 nF limit even with 0.026
  // nF added, hence a plain pass.
  const Outcome r = cli({"component", "-C", "10n", "-f", "1k", "--cable", "1m", "--tolerance", "1",
                         "--reading", "10.05n"});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("Cp (parallel)  9.974 \u2026 10.026 nF\n"));
  EXPECT_THAT(r.out, HasSubstr("Rs (ESR)       cannot be resolved at these settings (at most"));
  EXPECT_THAT(r.out, HasSubstr("Tolerance : accuracy  3.9 : 1\n"));
  EXPECT_THAT(r.out, HasSubstr("Reading 10.05 nF: pass\n"));
  EXPECT_THAT(r.err, IsEmpty());

  // The command line itself is well-formed, and the value is refused only by the calculation, so
  // the status is 1. Leaving out the part altogether, as in the last check of this test, is a
  // usage error with status 2.
  const Outcome bad = cli({"component", "-C", "10n", "-f", "1k", "-D", "-0.1"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "lcr-accuracy-cli: component: D must be a number of 0 or more\n");
  EXPECT_EQ(cli({"component", "-f", "1k"}).status, 2);
}

TEST(Component, ToleranceAndValueOfAnySizeNeverPrintHundredsOfDigits) {
  // 1e308 still fits a double, so it gets past the reading of numbers and has to be stopped by the
  // limit on tolerances.
  const Outcome wide = cli({"component", "-C", "100n", "-f", "1k", "--tolerance", "1e308"});
  EXPECT_EQ(wide.status, 1);
  EXPECT_EQ(wide.err, "lcr-accuracy-cli: component: the tolerance must be 100 % or less\n");
  EXPECT_THAT(wide.out, IsEmpty());

  const Outcome huge = cli({"component", "-C", "1e300", "-f", "1k", "--tolerance", "5"});
  EXPECT_EQ(huge.status, 1);
  // 5 % around 1e300 F is 9.5e299 to 1.05e300 F, written here in TF, the unit 1e12 times as large.
  // Status 1 does not mean empty output in this case: the limits are still printed.
  EXPECT_THAT(huge.out, HasSubstr("Tolerance limits      9.5e+287 \u2026 1.05e+288 TF\n"));
  // size() counts bytes, and characters such as the ellipsis or Ω take more than one, so this
  // bound is a little stricter than 80 columns.
  for (const std::string& line : lines(huge.out)) EXPECT_LT(line.size(), 80u) << line;
}

TEST(Budget, WorkedExampleAsJsonMatchesASeparateComputation) {
  // u_c, U from a Python calculation of the same rows (the record's abs_acc 1.522425 %).
  const Outcome r = cli({"budget",
                         "-p",
                         "500ohm",
                         "-f",
                         "10k",
                         "--level",
                         "0.5",
                         "--cable",
                         "1m",
                         "--bias",
                         "Voltage",
                         "--temperature",
                         "35",
                         "--readings",
                         "500.1,499.8,500.3,500.0,499.9",
                         "--resolution",
                         "0.01",
                         "--short",
                         "5m",
                         "--open",
                         "1n",
                         "--tempco",
                         "50",
                         "--delta-t",
                         "2",
                         "--row",
                         "reference:normal:0.02:2:10",
                         "--no-monte-carlo",
                         "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json b = nlohmann::json::parse(r.out);
  EXPECT_EQ(b["rows"][0]["distribution"], "rectangular");
  // A rectangular distribution divides the half width by the square root of 3: 1.522425 % /
  // 1.73205 = 0.879 %. This row is therefore in percent, while the combined and expanded values
  // below are in ohms.
  EXPECT_NEAR(b["rows"][0]["u"].get<double>(), 0.879, 0.0005);
  EXPECT_EQ(b["rows"].size(), 7u);
  EXPECT_NEAR(b["combined"].get<double>(), 4.395812, 5e-7);
  EXPECT_NEAR(b["k"].get<double>(), 2, 1e-6);
  // With k at 2 the expanded uncertainty is twice the combined one: 2 × 4.395812 = 8.79162 Ω.
  EXPECT_NEAR(b["expanded"].get<double>(), 8.79163, 5e-5);
  EXPECT_TRUE(b["monte_carlo"].is_null());
}

TEST(Budget, PrintsTheTableTheResultAndEachRulesDecision) {
  // The five readings average 104.9 nF, the value given with -p. A nominal 100 nF with 5 %
  // tolerance has limits of 95 and 105 nF, so the part is inside by only 0.1 nF; the decision
  // rules are meant to disagree about it.
  const Outcome r = cli({"budget", "-p", "104.9nF", "-f", "1k", "-D", "0.001", "--cable", "1m",
                         "--readings", "104.7n,105.1n,104.9n,104.6n,105.2n", "--tolerance", "5",
                         "--nominal", "100n", "--rule", "non_binary", "--in-tolerance", "95.45"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Budget of Cp at 1 kHz: 104.9 nF"));
  EXPECT_THAT(r.out, HasSubstr("data sheet, |Z|  B     rectangular   0.2556 %"));
  EXPECT_THAT(r.out, HasSubstr("\u03bd_eff = 32.35; coverage 95.45 %: k = 2.080\n"));
  EXPECT_THAT(r.out, HasSubstr("Probability of conformance 69.85 %\n"));
  // The guard band moves each limit inwards by 400 pF, from 95 and 105 nF to 95.4 and 104.6 nF.
  // 104.9 nF then lies outside and fails, although it is within the tolerance itself; the
  // non-binary rule calls the same reading a conditional pass.
  EXPECT_THAT(r.out,
              HasSubstr("binary with a guard band   400 pF      95.4 nF \u2026 104.6 nF  fail"));
  EXPECT_THAT(r.out, HasSubstr("conditional pass under the non-binary rule"));
  EXPECT_THAT(r.out, HasSubstr("PFA 0.005392 %, PFR 2.112 %"));

  const Outcome bad = cli({"budget", "-p", "500ohm", "-f", "10k", "--readings", "1"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err,
            "lcr-accuracy-cli: budget: row 1 (repeatability): a Type A evaluation needs at least "
            "two readings (1 given)\n");
  EXPECT_EQ(cli({"budget", "-p", "500", "-f", "10k"}).status, 2);  // no unit: no kind
}

TEST(Budget, IsABatchOperation) {
  // The impedance slot of the settings is null because the measured value comes as the second
  // argument, with its unit. The unit also decides the quantity: Ω makes this a budget of Z.
  const Outcome r =
      cli({"batch"},
          R"({"op":"budget","args":[["QUORIN","100R",null,10000,1,"medium","0m","Off","AC",23],)"
          R"({"value":500,"unit":"Ω"},[{"kind":"free","value":1}],{"monte_carlo":false}]})"
          "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json line = nlohmann::json::parse(r.out);
  // The request lists a single row of its own, so the other two were added by the operation.
  EXPECT_EQ(line["result"]["rows"].size(), 3u);
  EXPECT_EQ(line["result"]["quantity"], "Z");
}

TEST(Component, FiguresBeyondMeaningReadAsSuch) {
  // 0.3 Ω at 4 Hz, fast, 10 mV, current bias: an absolute accuracy of 308 %, D and phase past
  // meaning.
  const Outcome r = cli({"component", "-z", "0.3", "--phase", "10", "-f", "4", "--source", "10R",
                         "--speed", "fast", "--level", "10m", "--bias", "Current"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Absolute impedance accuracy  \u00b1 308.03 %\n"));
  EXPECT_THAT(r.out, HasSubstr("Absolute phase accuracy      not meaningful\n"));
  EXPECT_THAT(r.out, HasSubstr("D accuracy                   not meaningful\n"));
  // At 308.03 % the phase accuracy comes to 176.496°, whose tangent is negative. Printed as it
  // stands, the D accuracy would read as a negative number after the ± sign.
  EXPECT_THAT(r.out, Not(HasSubstr("\u00b1 -")));

  // 368 mΩ at 1.37 kHz: 112.88 %, where phase and D still look like ordinary numbers.
  const Outcome ordinary =
      cli({"component", "-z", "368m", "--phase", "10", "-f", "1.37k", "--source", "10R", "--speed",
           "fast", "--level", "10m", "--bias", "Current"});
  EXPECT_THAT(ordinary.out,
              HasSubstr("Verdict: Accuracy beyond meaning: 100 % or more. The absolute"));
  EXPECT_THAT(ordinary.out, HasSubstr("Absolute phase accuracy      not meaningful\n"));
  EXPECT_THAT(ordinary.out, HasSubstr("D accuracy                   not meaningful\n"));
}

TEST(Component, IsABatchOperation) {
  const Outcome r =
      cli({"batch"},
          R"({"op":"component","args":[["QUORIN","100R",null,1000,1,"medium","0m","Off","AC",23],)"
          R"({"value":1,"unit":"µH","q":20},null]})"
          "\n"
          R"({"op":"component","args":[["QUORIN","100R",null,1000,1,"medium","0m","Off","AC",23],)"
          R"({"value":1,"unit":"kF"},null]})"
          "\n"
          R"({"op":"component","args":[["QUORIN","100R",null,1000,1,"medium","0m","Off","RDC",23],)"
          R"({"value":1,"unit":"nF"},null]})"
          "\n");
  const std::vector<std::string> out = lines(r.out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_THAT(out[0], StartsWith(R"({"result":{"part":{"kind":"inductor","circuit":"series",)"));
  EXPECT_THAT(out[1],
              HasSubstr(R"("kind":"arguments","message":"line 2: component: unknown unit 'kF')"));
  EXPECT_THAT(out[2], HasSubstr(R"("kind":"arguments","message":"line 3: component: a part is )"
                                R"(measured in AC mode: RDC (DC resistance) has no capacitance)"));
}

TEST(Advise, ProposesTheSettingsThatResolveAnEsrAndSaysWhatLimitsAnUnmetTarget) {
  const Outcome r = cli({"advise", "-C", "100n", "-D", "0.001", "-f", "1k", "--resolve", "ESR"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Target: ESR resolved;"));
  EXPECT_THAT(r.out, HasSubstr(" 1  slow    100 \u03a9  1 V        1 kHz"));
  // Proposals are numbered, so the absence of a second number means that exactly the slow setting
  // resolves the ESR.
  EXPECT_THAT(r.out, Not(HasSubstr(" 2  ")));

  const Outcome unmet =
      cli({"advise", "-C", "100n", "-D", "0.001", "-f", "1k", "--accuracy", "0.001", "--json"});
  EXPECT_EQ(unmet.status, 0) << unmet.err;
  const nlohmann::json a = nlohmann::json::parse(unmet.out);
  EXPECT_TRUE(a["proposals"].empty());
  EXPECT_EQ(a["best"]["result"]["abs_acc"], 0.08);
  EXPECT_THAT(a["limit"].get<std::string>(), HasSubstr("above the 0.001 % asked"));

  // --speed given pins it; a band with nothing in the model's span is refused.
  const Outcome pinned = cli({"advise", "-L", "10u", "--band", "1k", "1M", "--count", "31",
                              "--accuracy", "2", "--speed", "medium", "--json"});
  ASSERT_EQ(pinned.status, 0) << pinned.err;
  const nlohmann::json proposals = nlohmann::json::parse(pinned.out)["proposals"];
  for (const auto& p : proposals) {
    EXPECT_EQ(p["settings"]["speed"], "medium");
  }
  // The bounds are given from high to low. The command line can be read, so the refusal comes from
  // the search with status 1 and not as a usage error.
  const Outcome empty = cli({"advise", "-C", "100n", "--accuracy", "1", "--band", "1M", "1k"});
  EXPECT_EQ(empty.status, 1);
  EXPECT_THAT(empty.err, HasSubstr("advise: the band from 1e+06 Hz to 1000 Hz is empty"));
}

// U of the data sheet's budget: 0.3 % of Cp is met at medium and slow speed (0.21 % and 0.093 %
// of 100 nF with D 0.01 at 1 kHz), never fast.
TEST(Advise, UncertaintyTargetTakesItsQuantityAndCoverage) {
  const Outcome r = cli({"advise", "-C", "100n", "-D", "0.01", "-f", "1k", "--uncertainty", "0.3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Target: U at most 0.3 %;"));
  // Medium is listed ahead of slow although slow has the smaller uncertainty, so the list is not
  // sorted by that figure. The first percentage is the accuracy and the second, 0.2084 %, is the U
  // that has to stay below 0.3 %.
  EXPECT_THAT(r.out, HasSubstr(" 1  medium  100 \u03a9  1 V        1 kHz       \u00b10.18 %     "
                               "\u00b10.2084 %"));
  EXPECT_THAT(r.out, HasSubstr(" 2  slow    "));
  EXPECT_THAT(r.out, Not(HasSubstr("fast")));

  const Outcome esr = cli({"advise", "-C", "100n", "-D", "0.01", "-f", "1k", "--uncertainty", "40",
                           "--quantity", "ESR", "--coverage", "99", "--json"});
  ASSERT_EQ(esr.status, 0) << esr.err;
  const nlohmann::json a = nlohmann::json::parse(esr.out);
  EXPECT_EQ(a["uncertainty_of"], "ESR");
  // Checked before the loop, which would pass without testing anything on an empty list.
  ASSERT_FALSE(a["proposals"].empty());
  for (const auto& p : a["proposals"]) EXPECT_LE(p["figure"].get<double>(), 40);

  // Naming a quantity only makes sense with an uncertainty target, so using it alone is a usage
  // error.
  const Outcome lone = cli({"advise", "-C", "100n", "-f", "1k", "--quantity", "ESR"});
  EXPECT_EQ(lone.status, 2);
  EXPECT_THAT(lone.err, HasSubstr("--quantity requires --uncertainty"));
}

TEST(Advise, IsABatchOperation) {
  // The same part and target as the ESR case on the command line: "d" stands for -D and the
  // "resolvable" object for --resolve. The answer has to agree too, with one proposal at slow
  // speed.
  const Outcome r = cli(
      {"batch"},
      R"({"op":"advise","args":[["QUORIN","100R",null,1000,1,"medium","0m","Off","AC",23],)"
      R"({"value":100,"unit":"nF","d":0.001},{"kind":"resolvable","quantity":"ESR"},null,null]})"
      "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json line = nlohmann::json::parse(r.out);
  ASSERT_EQ(line["result"]["proposals"].size(), 1u);
  EXPECT_EQ(line["result"]["proposals"][0]["settings"]["speed"], "slow");
}

TEST(Help, EverySubcommandHasAnExample) {
  for (const char* command : {"calc", "reactance", "limits", "evaluate", "check", "voltage-range",
                              "sweep-limits", "range", "batch"}) {
    const Outcome r = cli({command, "--help"});
    EXPECT_EQ(r.status, 0) << command;
    // The example has to follow its heading directly and begin with this very command, so a
    // heading with another command's example does not pass.
    EXPECT_THAT(r.out, HasSubstr("Example:\n  lcr-accuracy-cli " + std::string(command)))
        << command;
  }
  const Outcome version = cli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_THAT(version.out, StartsWith("lcr-accuracy-cli "));
}

TEST(DebugLines, GoToStandardErrorWithTheLogPrefixOnlyWhenAsked) {
  // The point is not valid because 1.5 V exceeds what the 10 Ω source permits there, so the run
  // has a failure line among the debug lines and shows how the two are interleaved.
  const std::vector<std::string> check = {"check",   "-z",  "50",       "-f", "100001",
                                          "--level", "1.5", "--source", "10R"};
  EXPECT_THAT(cli(check).err, StartsWith("lcr-accuracy-cli: check: not valid\n"));
  // Two ways to ask for the same debug output: the option in front of the subcommand, and the
  // environment variable alone. Standard output must be the same as without them.
  for (const Outcome& r :
       {cli({"-v", "check", "-z", "50", "-f", "100001", "--level", "1.5", "--source", "10R"}),
        cli(check, "", {"SPDLOG_LEVEL=debug"})}) {
    EXPECT_EQ(r.out, "not valid\n");
    // Three debug lines of the check come first, then the message at index 3. Asking for more than
    // three lines keeps the indexes below within the vector.
    const std::vector<std::string> err = lines(r.err);
    // Then the not-valid line, and the debug lines of finding its reason.
    ASSERT_GT(err.size(), 3u) << r.err;
    EXPECT_EQ(err[3], "lcr-accuracy-cli: check: not valid");
    // MatchesRegex has to match the whole line, so this pins the prefix as well: a bracketed date
    // and time, then the level in brackets.
    EXPECT_THAT(err[2], testing::MatchesRegex(
                            R"(\[[0-9-]+ [0-9:.]+\] \[debug\] Measured impedance \(50\.0\) / )"
                            R"(frequency \(100001\): invalid voltage!)"));
  }
  // The option is also accepted after the subcommand. The level is left at its default here.
  const std::vector<std::string> verboseAfter = {"check", "-z", "50", "-f", "100001", "-v"};
  EXPECT_THAT(cli(verboseAfter).err, HasSubstr("[debug] Identified voltage range: J"));
}

// One line of each outcome, a malformed line and an empty line in the middle.
const char* const kBatch[] = {
    R"({"op":"calculation","args":["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC",35]})",
    R"({"op":"calc_imp_cap","args":[0,1,""]})",
    R"({"op":"calculation","args":["QUORIN",)",
    "",
    R"({"op":"getAccuracy","args":[1000,1000,1,"100R","1K","turbo",23,"0m","Off","QUORIN","AC"]})",
    R"({"op":"RangeToFloat","args":["10k"]})",
    R"({"op":"nothing","args":[]})",
    R"({"op":"getVoltageRange","args":["100R",50,4]})",
    R"({"op":"isValidMeasurementPoint","args":[50,100001,1,"","10R"]})",
    R"({"op":"getMinMaxFrequencyForSweepSettings","args":[0.5,10000,100,false]})",
    R"({"op":"calc_back_ind","args":[1000,6.2,6.4,"mH",0.1]})",
};

// Answer i belongs to request i of kBatch, so both arrays need the same length and order. Several
// messages contain the line number, which means that inserting a request also shifts the texts
// after it. In the last entry, 6.2 Ω / (2π × 1000) is 0.987 mH.
const char* const kBatchAnswers[] = {
    R"({"result":{"imp_acc":1.492,"abs_acc":1.522,"abs_pha":0.88,"upper":507.612,"lower":492.388,"pha_acc":0.8551,"abs_d":0.01536}})",
    R"({"error":{"kind":"zero_division","message":"float division by zero"}})",
    R"({"error":{"kind":"input","message":"line 3: not valid JSON: malformed JSON"}})",
    R"({"error":{"kind":"input","message":"line 4: empty line"}})",
    R"({"error":{"kind":"missing_key","message":"'turbo'"}})",
    R"({"error":{"kind":"value","message":"Invalid range designation \"10k\""}})",
    R"({"error":{"kind":"arguments","message":"line 7: unknown operation 'nothing'"}})",
    R"({"result":{"name":"J","imp_l":10.0,"imp_h":100.0,"freq_l":4.0,"freq_h":1000000.0,"voltage_l":0.01,"voltage_h":10.0,"guaranteed":true}})",
    R"({"result":true})",
    R"({"result":[4.0,5000000.0]})",
    R"({"result":{"lower":0.987,"upper":1.019}})",
};

// Joins the half-open range from first to last. Each entry gets its own newline, the last one
// included, and an empty entry becomes a blank line, which counts as a line of input to batch.
std::string joinLines(const char* const* first, const char* const* last) {
  std::string text;
  for (; first != last; ++first) text.append(*first).append("\n");
  return text;
}

// Starts the tool with standard input from `input` (a file) or a pipe this side keeps open
// (`lines` written into it), standard output into a pipe; lets it run for a moment, sends
// `signal`, and reads all it writes.
struct Stopped {
  int signal;  // the signal that ended it, or -1
  std::string out;
};

constexpr auto kPatience = std::chrono::seconds(60);  // for a slow, loaded machine

// Polls `ready` every 10 ms until it holds; false when kPatience passed first.
bool waitUntil(const std::function<bool()>& ready) {
  // A steady clock, so that a change of the system time neither cuts the wait short nor stretches
  // it. The condition is tested before the deadline, so one that already holds returns at once. It
  // may also do work: stopWith() reads the pipe inside it.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    usleep(10'000);
  }
  return true;
}

// The bytes waiting in a pipe, from either end.
int queued(int pipeEnd) {
  int bytes = 0;
  // The failure value −1 is neither 0 nor as large as a pipe's capacity, so a caller that waits
  // for an empty or a full pipe goes on waiting instead of taking it for success.
  return ioctl(pipeEnd, FIONREAD, &bytes) == 0 ? bytes : -1;
}

// True while a thread of process `pid` sleeps in read() on its standard input.
bool readingInput(pid_t pid) {
  // Linux shows a blocked thread's system call as its number followed by the arguments in
  // hexadecimal. The first argument of read() is the descriptor, 0x0 for standard input, and the
  // space after it excludes longer numbers that begin the same way.
  const std::string reading = std::to_string(SYS_read) + " 0x0 ";
  std::error_code error;
  // Each thread is looked at, because the one that reads the input need not be the main one. With
  // an error_code, a process that is already gone gives an empty listing instead of an exception.
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    if (readFile(task.path() / "syscall").starts_with(reading)) return true;
  }
  return false;
}

// The two text arguments choose the setup together: a file name in `input` goes with empty
// `lines`, and an empty `input` goes with the text for the pipe. `lines` also decides what is
// waited for before the signal. Inside this function it hides the helper of the same name.
Stopped stopWith(int signal, const std::vector<std::string>& args, const std::string& input,
                 const std::string& lines = "") {
  int out[2];
  int in[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(in), 0);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  if (input.empty()) {
    posix_spawn_file_actions_adddup2(&files, in[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&files, 0, input.c_str(), O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&files, out[1], 1);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  // These two closings take place in the child, where the actions run in the order in which they
  // were added. They drop the ends that belong to this side: the reading end of the output and the
  // writing end of the input.
  posix_spawn_file_actions_addclose(&files, out[0]);
  posix_spawn_file_actions_addclose(&files, in[1]);
  std::vector<std::string> argStore = args;
  // The program path has to be inserted before the pointers are collected, because inserting moves
  // the strings and would leave pointers to their old places. argStore must then outlive the spawn
  // call. The path doubles as argv[0].
  argStore.insert(argStore.begin(), LCR_CLI_PATH);
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&files);
  // This side must not keep the writing end of the output. A pipe reports its end only when the
  // last writer has closed it, so with this copy open the reading loop below would never see the
  // end and would run into its time limit.
  close(out[1]);
  close(in[0]);
  EXPECT_EQ(write(in[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  // The signal comes once the tool is where the case wants it, which a loaded machine can take
  // seconds to reach: blocked on its full output pipe (input from a file), or waiting for more
  // input with every whole line answered.
  if (lines.empty()) {
    // Nothing has read from the pipe yet, so once it holds as many bytes as it can take, the tool
    // cannot write any further. The capacity is asked for and not assumed, as it can differ
    // between systems.
    const int capacity = fcntl(out[0], F_GETPIPE_SZ);
    EXPECT_TRUE(waitUntil([&] { return queued(out[0]) >= capacity; }))
        << "waited 60 s for the tool to fill its output pipe of " << capacity << " bytes; it holds "
        << queued(out[0]);
  } else {
    // An empty pipe alone is not enough, because it is also empty while the tool still works on
    // what it took. Only when a thread has gone back to sleep in read() has the tool come round
    // for more.
    EXPECT_TRUE(waitUntil([&] { return queued(in[1]) == 0 && readingInput(pid); }))
        << "waited 60 s for the tool to take its input and wait for more; " << queued(in[1])
        << " bytes are left in the pipe";
  }
  kill(pid, signal);
  std::string text;
  pollfd readable{out[0], POLLIN, 0};
  char buffer[65536];
  // Draining the pipe lets a tool that was blocked in a write go on and finish its line. poll()
  // with no timeout keeps read() from blocking, so that the deadline stays in force. Each pass
  // takes at most 64 KiB, and a read of 0 bytes means that the tool has closed its output.
  const bool ended = waitUntil([&] {
    if (poll(&readable, 1, 0) != 1) return false;
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    return n <= 0;
  });
  if (!ended) {
    ADD_FAILURE() << "waited 60 s for the tool to end on signal " << signal;
    // Without this the waitpid() below could block for ever on a tool that ignores the signal.
    kill(pid, SIGKILL);
  }
  close(out[0]);
  // Closed only now that the output has ended. Closing it earlier would give the tool an end of
  // input, and it could then finish for that reason instead of on the signal.
  close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  // −1 stands for a tool that exited by itself, whatever its status. Catching the signal and then
  // calling exit does not satisfy the callers: the process has to die of the signal, which is what
  // a parent shell looks at.
  return {WIFSIGNALED(status) ? WTERMSIG(status) : -1, text};
}

void expectWholeAnswers(const std::string& out) {
  // The ASSERT has to come first, since back() must not be called on an empty string. It leaves
  // only this helper; the calling test goes on.
  ASSERT_FALSE(out.empty());
  // lines() would hide a missing final newline, so a last answer cut off just before it is caught
  // here. One cut off earlier also fails the JSON check below, as accept() takes complete values
  // only and reports failure without throwing.
  EXPECT_EQ(out.back(), '\n');
  for (const std::string& line : lines(out)) {
    EXPECT_TRUE(nlohmann::json::accept(line)) << line;
  }
}

TEST(Batch, OnASignalWritesWholeLinesAndEndsByTheSignal) {
  const TempDir dir;
  std::string input;
  // Each answer is about 125 bytes, so 300000 of them make some 37 MB. That is far more than a
  // pipe holds, so the tool cannot be done before the signal comes.
  for (int i = 0; i < 300000; ++i) {
    input += R"({"op":"calculation","args":["QUORIN","100R",500,10000,0.5,"medium","1m",)"
             R"("Voltage","AC",35]})"
             "\n";
  }
  const std::string file = dir.write("in.jsonl", input);
  for (int signal : {SIGTERM, SIGINT}) {
    for (const char* threads : {"1", "4"}) {
      // Nobody reads the output at first: the tool is stopped in the middle of writing.
      const Stopped r = stopWith(signal, {"batch", "--threads", threads}, file);
      EXPECT_EQ(r.signal, signal) << threads;
      expectWholeAnswers(r.out);
      // Fewer answers than requests shows that the run was really cut short, and that the tool did
      // not first work through the rest of its input.
      EXPECT_LT(lines(r.out).size(), 300000u);
    }
  }
}

TEST(Batch, OnASignalWhileWaitingForInputAnswersTheLinesRead) {
  // Three complete requests, followed by the beginning of a fourth without its newline. The pipe
  // stays open, so the tool cannot know whether the rest is still to come.
  const std::string three = R"({"op":"FloatToRange","args":[1]})"
                            "\n"
                            R"({"op":"FloatToRange","args":[2]})"
                            "\n"
                            R"({"op":"FloatToRange","args":[3]})"
                            "\n"
                            R"({"op":"FloatToRange","args":)";  // a line read in part is dropped
  const Stopped r = stopWith(SIGINT, {"batch"}, "", three);
  EXPECT_EQ(r.signal, SIGINT);
  EXPECT_EQ(r.out, "{\"result\":\"1R\"}\n{\"result\":\"2R\"}\n{\"result\":\"3R\"}\n");
}

// Runs `script` in bash after loading the completion script, and answers what it prints.
std::string inBash(const std::string& completion, const std::string& script) {
  const TempDir dir;
  const std::string file = dir.write("completion.bash", completion);
  const std::string commands = dir.write("run.sh", "source '" + file + "'\n" + script);
  const std::string out = dir.file("out");
  // Standard error is merged into the output, so a complaint from the completion script spoils the
  // comparison in the caller. The exit status is that of the last command in `script`, which has
  // to succeed. The result is read before `dir` goes out of scope and takes the file with it.
  EXPECT_EQ(std::system(("bash --norc '" + commands + "' > '" + out + "' 2>&1").c_str()), 0);
  return readFile(out);
}

// Sets the variables that bash itself fills before it calls a completion function, then prints the
// candidates joined by spaces. `cword` is the index of the word being completed, counted from 0
// with the program name as word 0: in "lcr-accuracy-cli ca" it is 1. An empty word has to be
// written as '' to be counted.
std::string completeInBash(const std::string& completion, const std::string& words, int cword) {
  return inBash(completion, "COMP_WORDS=(" + words + "); COMP_CWORD=" + std::to_string(cword) +
                                "; _lcr_accuracy_cli; echo \"${COMPREPLY[*]}\"\n");
}

TEST(Completions, BashCompletesSubcommandsOptionsAndChoices) {
  const Outcome script = cli({"--completion", "bash"});
  ASSERT_EQ(script.status, 0) << script.err;
  const std::string& c = script.out;
  EXPECT_EQ(completeInBash(c, "lcr-accuracy-cli ca", 1), "calc\n");
  EXPECT_EQ(completeInBash(c, "lcr-accuracy-cli calc --ex", 2), "--explain\n");
  // The option in front moves each word up by one, so the script has to search for the subcommand
  // instead of expecting it at index 1.
  EXPECT_EQ(completeInBash(c, "lcr-accuracy-cli -v calc --speed ''", 4), "slow medium fast\n");
  EXPECT_EQ(completeInBash(c, "lcr-accuracy-cli batch --cs", 2), "--csv\n");
  EXPECT_EQ(completeInBash(c, "lcr-accuracy-cli calc -z ''", 3), "\n");  // a number: no guess
  EXPECT_THAT(completeInBash(c, "lcr-accuracy-cli batch /et", 2), HasSubstr("/etc"));
}

TEST(Completions, EveryShellKnowsEverySubcommand) {
  for (const char* shell : {"bash", "zsh", "fish"}) {
    const Outcome script = cli({"--completion", shell});
    ASSERT_EQ(script.status, 0) << shell;
    for (const char* sub : {"calc", "reactance", "limits", "evaluate", "check", "voltage-range",
                            "sweep-limits", "range", "batch", "component", "budget"}) {
      EXPECT_THAT(script.out, HasSubstr(sub)) << shell << " " << sub;
    }
    EXPECT_THAT(script.out, HasSubstr("PELKAR QUORIN")) << shell;
    // The option that prints these scripts is not itself offered as a completion.
    EXPECT_THAT(script.out, testing::Not(HasSubstr("--completion"))) << shell;
  }
  EXPECT_EQ(cli({"--completion", "tcsh"}).status, 2);
}

TEST(Completions, ScriptsParseInTheirShells) {
  const TempDir dir;
  for (const auto& [shell, check] :
       {std::pair{"bash", "bash -n"}, std::pair{"zsh", "zsh -n"}, std::pair{"fish", "fish -n"}}) {
    const std::string program = std::string(check).substr(0, std::string(check).find(' '));
    // A shell that is not installed is passed over, so on such a machine the case checks fewer
    // scripts and still succeeds.
    if (std::system(("command -v " + program + " > /dev/null").c_str()) != 0) continue;
    const std::string file =
        dir.write(std::string("script.") + shell, cli({"--completion", shell}).out);
    // With -n the shells read the script and check its syntax without running it.
    EXPECT_EQ(std::system((std::string(check) + " '" + file + "'").c_str()), 0) << shell;
  }
}

TEST(Batch, HelpListsEveryOperation) {
  const Outcome r = cli({"batch", "--help"});
  for (const char* op :
       {"calculation", "assessment", "component", "calc_imp_cap", "calc_imp_ind", "calc_back_cap",
        "calc_back_ind", "getAccuracy", "isValidMeasurementPoint", "getVoltageRange",
        "getMinMaxFrequencyForSweepSettings", "RangeToFloat", "FloatToRange"}) {
    // The newline, the two spaces and the space behind make this match an entry at the start of a
    // list line, and not a mention of the name in running text or inside a longer name.
    EXPECT_THAT(r.out, HasSubstr(std::string("\n  ") + op + " ")) << op;
  }
}

TEST(Batch, AnswersEveryLineInOrderAndGoesOnAfterFailures) {
  const std::string input = joinLines(std::begin(kBatch), std::end(kBatch));
  const std::string expected = joinLines(std::begin(kBatchAnswers), std::end(kBatchAnswers));
  // Six of the eleven requests are answered with an error, yet the status is 0: for batch a failed
  // line is part of the output and not a failure of the run. The file run below must give exactly
  // the same bytes.
  const Outcome fromStdin = cli({"batch"}, input);
  EXPECT_EQ(fromStdin.status, 0) << fromStdin.err;
  EXPECT_EQ(fromStdin.out, expected);
  const TempDir dir;
  const Outcome fromFile = cli({"batch", dir.write("in.jsonl", input)});
  EXPECT_EQ(fromFile.out, expected);
  EXPECT_THAT(fromFile.err, IsEmpty());  // no progress bar: standard error is no terminal
}

TEST(Batch, ANumberBeyondADoubleFailsOnlyItsOwnLine) {
  std::string input;
  for (int i = 1; i <= 3000; ++i) {
    // The first number lies just above the largest double, 1.7976931348623157e308, so it is too
    // large by its digits and not by its exponent; the second is far beyond. Both are valid JSON
    // by their form, which is why they need a check of their own.
    const char* const imp = i == 1500 ? "1.7976931348623159e308" : i == 2500 ? "1e999" : "500";
    input += std::string(R"({"op":"calculation","args":["QUORIN","100R",)") + imp +
             R"(,10000,0.5,"medium","1m","Voltage","AC",35]})" + "\n";
  }
  for (const char* threads : {"1", "4"}) {
    const Outcome r = cli({"batch", "--threads", threads}, input);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 3000u);
    EXPECT_EQ(out[1498], kBatchAnswers[0]);
    EXPECT_THAT(out[1499], StartsWith(R"({"error":{"kind":"input","message":"line 1500: )"));
    EXPECT_EQ(out[1500], kBatchAnswers[0]);
    EXPECT_THAT(out[2499], StartsWith(R"({"error":{"kind":"input","message":"line 2500: )"));
    EXPECT_EQ(out[2999], kBatchAnswers[0]);
  }
}

TEST(Batch, KeepsTheOrderOnManyThreads) {
  std::string input;
  for (int i = 0; i < 20000; ++i) {
    // Each thousandth line is no JSON, which mixes errors among the answers. The first branch is
    // made a std::string so that both branches of the conditional have the same type.
    input += i % 1000 == 999 ? std::string("garbage\n")
                             : R"({"op":"FloatToRange","args":[)" + std::to_string(i) + "]}\n";
  }
  const Outcome one = cli({"batch"}, input);
  const Outcome many = cli({"batch", "--threads", "8"}, input);
  EXPECT_EQ(many.status, 0);
  // The run without --threads serves as the reference. Eight threads finish their work in varying
  // order, so equal bytes mean that the answers were put back into the order of the input.
  EXPECT_EQ(many.out, one.out);
  const std::vector<std::string> out = lines(many.out);
  ASSERT_EQ(out.size(), 20000u);
  EXPECT_EQ(out[1500], R"({"result":"2K"})");
  EXPECT_THAT(out[999], StartsWith(R"({"error":{"kind":"input","message":"line 1000: )"));
}

TEST(Batch, AnswersAHugeLineWithAnErrorAndReadsOn) {
  // Two million digits exceed the 1048576 bytes allowed for a line. The request after it must
  // still be answered, so the rest of the long line has to be skipped up to its newline and not
  // taken for further lines.
  const std::string huge =
      R"({"op":"RangeToFloat","args":[")" + std::string(2'000'000, '1') + R"("]})";
  const std::string input = R"({"op":"FloatToRange","args":[1]})"
                            "\n" +
                            huge +
                            "\n"
                            R"({"op":"FloatToRange","args":[2]})"
                            "\n";
  const Outcome r = cli({"batch"}, input);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "{\"result\":\"1R\"}\n"
            R"({"error":{"kind":"input","message":"line 2: longer than 1048576 bytes"}})"
            "\n{\"result\":\"2R\"}\n");
  // The same input with a limit of 20 bytes: now even the first request, 32 bytes long, is
  // refused.
  const Outcome limited = cli({"batch", "--max-line-length", "20"}, input);
  EXPECT_THAT(limited.out, HasSubstr("line 1: longer than 20 bytes"));
}

TEST(Batch, CsvRoundTrip) {
  const std::string input =
      "device,src_imp,imp,freq,test_volt,speed,cable,bias,mode,temperature,note\n"
      "QUORIN,100R,500,10000,0.5,medium,1m,Voltage,AC,35,\"worked, example\"\n"
      "QUORIN,100R,1000,1000,1,slow,0m,Off,AC,23,rounding\n"
      "QUORIN,100R,500\n"
      "PELKAR,10R,0.01,1000,1,slow,0m,Off,AC,23,limits\n"
      "PELKAR,100R,500,500000,1,slow,0m,Off,AC,23,beyond PELKAR\n";
  const Outcome r = cli({"batch", "--csv", "--threads", "2"}, input);
  EXPECT_EQ(r.status, 0) << r.err;
  // The output adds nine columns to the eleven of the input. The short row has nothing to echo, so
  // it becomes 19 commas and the message, which keeps the error in the twentieth column. The last
  // row keeps its settings, has "undefined" for each figure and gives its reason in the same
  // place.
  EXPECT_EQ(r.out,
            "device,src_imp,imp,freq,test_volt,speed,cable,bias,mode,temperature,note,"
            "imp_acc,abs_acc,abs_pha,upper,lower,pha_acc,abs_d,verdict,error\n"
            "QUORIN,100R,500,10000,0.5,medium,1m,Voltage,AC,35,\"worked, example\","
            "1.492,1.522,0.88,507.612,492.388,0.8551,0.01536,guaranteed,\n"
            "QUORIN,100R,1000,1000,1,slow,0m,Off,AC,23,rounding,"
            "0.05,0.08,0.054,1000.801,999.198,0.02873,0.00094,guaranteed,\n"
            ",,,,,,,,,,,,,,,,,,,line 4: 3 fields where the header has 11\n"
            "PELKAR,10R,0.01,1000,1,slow,0m,Off,AC,23,limits,"
            "7.0,7.03,4.036,0.011,0.009,4.0107,0.07055,guaranteed,\n"
            "PELKAR,100R,500,500000,1,slow,0m,Off,AC,23,beyond PELKAR,"
            "undefined,undefined,undefined,undefined,undefined,undefined,undefined,outside,"
            "line 6: PELKAR is specified up to 300 kHz at the 100 \u03a9 source; QUORIN reaches "
            "10 MHz.\n");
}

TEST(Batch, CsvFromASpreadsheetWithAByteOrderMarkAndAStrayQuote) {
  // The byte order mark is a literal of its own because "d" and "e" are hexadecimal digits:
  // written together with "device", they would be read as part of the last escape. The first data
  // row has a lone quote after the 5, in a field that does not start with one.
  const std::string input =
      "\xef\xbb\xbf"
      "device,src_imp,imp,freq,test_volt,speed,cable,bias,mode,temperature,note\n"
      "QUORIN,100R,500,10k,0.5,medium,1m,Voltage,AC,35,5\" cable\n"
      "QUORIN,100R,1k,1 kHz,1 V,slow,0m,Off,AC,23,next\n";
  const Outcome r = cli({"batch", "--csv"}, input);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> out = lines(r.out);
  ASSERT_EQ(out.size(), 3u) << r.out;
  EXPECT_EQ(out[1], ",,,,,,,,,,,,,,,,,,,line 2: a quote inside an unquoted field");
  // The row after the stray quote is read normally, so the quote did not open a field that runs on
  // into the next line. The settings are echoed as they were spelled, while "1k" and "1 kHz" give
  // the figures of 1000 and 1000 in the round trip above.
  EXPECT_EQ(out[2],
            "QUORIN,100R,1k,1 kHz,1 V,slow,0m,Off,AC,23,next,"
            "0.05,0.08,0.054,1000.801,999.198,0.02873,0.00094,guaranteed,");
}

TEST(Batch, CsvWithoutASettingFails) {
  // A setting missing from the header would fail each row alike, so the whole run is refused with
  // status 1 before anything is printed. The message names one column, though others are absent
  // too.
  const Outcome r = cli({"batch", "--csv"}, "device,src_imp\nQUORIN,100R\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_EQ(r.err, "lcr-accuracy-cli: batch: CSV header has no column \"imp\"\n");
}

}  // namespace

namespace {

// Splits at each comma and knows nothing of quotes, so it suits only lines without a quoted comma.
// getline() yields no cell after a trailing comma, so "a,b," would come out as two; the line after
// the loop adds the third, empty one. The size comparison with the header depends on that.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, ',')) out.push_back(cell);
  if (!line.empty() && line.back() == ',') out.emplace_back();
  return out;
}

}  // namespace

TEST(Annotate, EveryPointWithItsLineFiguresAndVerdict) {
  const TempDir dir;
  const Outcome r =
      cli({"annotate", std::string(LCR_READERS_DATA) + "/inductor-sma.s1p", "--part", "inductor"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines(r.out);
  ASSERT_EQ(rows.size(), 10u);
  const std::vector<std::string> header = fields(rows[0]);
  EXPECT_EQ(header[0], "line");
  EXPECT_EQ(header[4], "verdict");
  EXPECT_EQ(header.back(), "reasons");
  const std::vector<std::string> first = fields(rows[1]);
  ASSERT_EQ(first.size(), header.size());
  EXPECT_EQ(first[0], "4");  // after two comments and the option line
  // 1 µH with 0.5 Ω at 1 MHz.
  const double x = 2 * 3.14159265358979323846 * 1e6 * 1e-6;
  // The reactance is 2π × 1e6 × 1e-6 = 6.28319 Ω, and with 0.5 Ω in series the magnitude is the
  // hypotenuse, 6.30305 Ω.
  EXPECT_NEAR(std::stod(first[2]), std::hypot(0.5, x), 1e-7);
  // The same figures as the one-point command at that point.
  const Outcome one = cli({"calc", "-z", first[2], "-f", first[1], "--json"});
  ASSERT_EQ(one.status, 0) << one.err;
  const auto record = nlohmann::json::parse(one.out);
  EXPECT_DOUBLE_EQ(std::stod(first[5]), record["imp_acc"].get<double>());
  EXPECT_DOUBLE_EQ(std::stod(first[6]), record["abs_acc"].get<double>());
  // The inductance's interval holds the part's 1 µH.
  const auto ls = std::find(header.begin(), header.end(), "Ls_lower") - header.begin();
  EXPECT_LT(std::stod(first[static_cast<std::size_t>(ls)]), 1e-6);
  EXPECT_GT(std::stod(first[static_cast<std::size_t>(ls) + 1]), 1e-6);

  const Outcome jsonl =
      cli({"annotate", std::string(LCR_READERS_DATA) + "/inductor-v2.s1p", "--format", "jsonl"});
  ASSERT_EQ(jsonl.status, 0) << jsonl.err;
  const std::vector<std::string> objects = lines(jsonl.out);
  ASSERT_EQ(objects.size(), 9u);
  const auto point = nlohmann::json::parse(objects[0]);
  EXPECT_EQ(point["line"], 12);
  EXPECT_TRUE(point["result"].is_object());
  EXPECT_TRUE(point["verdict"].is_string());
}

TEST(Annotate, BadInputEndsBetweenRowsAndNamesTheLine) {
  const TempDir dir;
  // Semicolons separate the fields here, so the comma in "1,5" is a decimal comma and the row
  // comes out as 1.5 Ω. The fourth line has a number followed by a word that is no unit.
  const std::string bad = dir.write("bad.csv", "f;|Z|\n1k;100\n2k;1,5\n3k;1 furlong\n4k;1\n");
  const Outcome r = cli({"annotate", bad});
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> rows = lines(r.out);
  ASSERT_EQ(rows.size(), 3u);  // the header and the two lines before the fault, whole
  EXPECT_THAT(rows[2], StartsWith("3,2000.0,1.5,"));
  EXPECT_THAT(r.err, HasSubstr(bad + ":4: unknown unit \"furlong\""));

  // The length is given because the text contains a zero byte, at which a plain literal would end.
  // It counts six bytes for the header with its newline and three for the bytes after it.
  const std::string binary = dir.write("x.csv", std::string("f,|Z|\n\0\x01\x02", 9));
  const Outcome refused = cli({"annotate", binary});
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.out, IsEmpty());
  EXPECT_THAT(refused.err, HasSubstr("not a text file"));

  const Outcome missing = cli({"annotate", dir.file("none.csv")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err, HasSubstr("cannot open"));
}

TEST(Lot, JudgesEachPartAndCountsThem) {
  const TempDir dir;
  // 100 nF ± 5 % read well inside; ± 1 % read outside; ± 1 % read inside the tolerance but
  // within the instrument's accuracy of its limit.
  const std::string reel = dir.write("reel.csv",
                                     "Part;Nominal;Tolerance (%);Reading;D\n"
                                     "C1;100nF;5;99,9nF;0,001\n"
                                     "C2;100nF;1;103nF;0,001\n"
                                     "C3;100nF;1;100,9nF;0,001\n");
  const Outcome r = cli({"lot", reel, "-f", "1k"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines(r.out);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(fields(rows[1])[6], "pass");
  EXPECT_EQ(fields(rows[2])[6], "fail");
  EXPECT_EQ(fields(rows[3])[6], "undetermined");
  // The counts go to standard error, which keeps the CSV on standard output a plain table.
  EXPECT_THAT(r.err, HasSubstr("3 parts: 1 pass, 1 fail, 1 undetermined, 0 refused"));

  const Outcome jsonl = cli({"lot", reel, "--format", "jsonl"});
  ASSERT_EQ(jsonl.status, 0) << jsonl.err;
  const std::vector<std::string> objects = lines(jsonl.out);
  // Three parts and one closing record with the counts. In JSON lines the summary is part of the
  // output, unlike in the CSV, where it would break the columns.
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_EQ(nlohmann::json::parse(objects[0])["id"], "C1");
  EXPECT_EQ(nlohmann::json::parse(objects[3])["counts"]["fail"], 1);

  // The budget's decisions: simple acceptance passes C3 (inside 99 to 101 nF); a guard band of
  // one U rejects it, as it lies within the instrument's accuracy of the limit.
  const std::pair<const char*, const char*> rules[] = {{"simple", "pass"},
                                                       {"guard_banded", "fail"}};
  // The rules differ only over C3; C1 and C2 are clear cases that must come out the same under
  // both. The decision stands in column 9, which the header check confirms before the cells are
  // read.
  for (const auto& [rule, c3] : rules) {
    const Outcome decided = cli({"lot", reel, "--rule", rule});
    ASSERT_EQ(decided.status, 0) << decided.err;
    const std::vector<std::string> table = lines(decided.out);
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(fields(table[0])[9], "decision");
    EXPECT_EQ(fields(table[1])[9], "pass") << rule;
    EXPECT_EQ(fields(table[2])[9], "fail") << rule;
    EXPECT_EQ(fields(table[3])[9], c3) << rule;
  }
}

// A test line acts on the exit status: 0 guaranteed or as asked, 1 no accuracy statement,
// 2 usage, 3 answered but not as required.
struct StatusCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* err;  // a part of standard error
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class ExitStatus : public testing::TestWithParam<StatusCase> {};

// The rows set the same point side by side: 1.5 V where 1 V is the most permitted ends calc with
// 0, and with 3 once --require asks for a guarantee. Where there is no accuracy statement at all,
// status 1 takes precedence over the requirement. --json changes none of this.
TEST_P(ExitStatus, SaysWhetherTheAnswerIsAsRequired) {
  const Outcome r = cli(GetParam().args);
  EXPECT_EQ(r.status, GetParam().status) << r.out << r.err;
  EXPECT_THAT(r.err, HasSubstr(GetParam().err));
}

// 50 Ω at 100001 Hz from the 10 Ω source permits 10 mV to 1 V; 1 kΩ at 1 kHz is guaranteed.
INSTANTIATE_TEST_SUITE_P(
    Commands, ExitStatus,
    testing::Values(
        StatusCase{"CalcGuaranteedRequired",
                   {"calc", "-z", "1k", "-f", "1k", "--require", "guaranteed"},
                   0,
                   ""},
        StatusCase{"CalcLevelNotPermittedByDefault",
                   {"calc", "-z", "50", "-f", "100001", "--level", "1.5", "--source", "10R"},
                   0,
                   ""},
        StatusCase{"CalcLevelNotPermittedRequired",
                   {"calc", "-z", "50", "-f", "100001", "--level", "1.5", "--source", "10R",
                    "--require", "guaranteed"},
                   3,
                   ""},
        StatusCase{"CalcJsonRequired",
                   {"calc", "-z", "50", "-f", "100001", "--level", "1.5", "--source", "10R",
                    "--require", "guaranteed", "--json"},
                   3,
                   ""},
        StatusCase{"CalcNoStatementRequired",
                   {"calc", "-z", "1k", "-f", "1k", "--level", "20", "--require", "guaranteed"},
                   1,
                   "no accuracy statement"},
        StatusCase{"CalcRequireOnlyGuaranteed",
                   {"calc", "-z", "1k", "-f", "1k", "--require", "no_guarantee"},
                   2,
                   "--require"},
        StatusCase{
            "ComponentGuaranteedRequired",
            {"component", "-C", "100n", "-f", "1k", "-D", "0.001", "--require", "guaranteed"},
            0,
            ""},
        StatusCase{"ComponentLevelNotPermittedRequired",
                   {"component", "-C", "100n", "-f", "1k", "-D", "0.001", "--level", "5m",
                    "--require", "guaranteed", "--json"},
                   3,
                   ""},
        StatusCase{"ComponentNoStatementJsonRequired",
                   {"component", "-C", "100n", "-f", "1k", "-D", "0.001", "--level", "20",
                    "--require", "guaranteed", "--json"},
                   1,
                   ""},
        StatusCase{"CheckValid", {"check", "-z", "50", "-f", "100001", "--source", "10R"}, 0, ""},
        StatusCase{"CheckOutsideTheTables",
                   {"check", "-z", "1G", "-f", "1k", "--json"},
                   3,
                   "At the 100 \u03a9 source the impedance must lie from 100 m\u03a9 to below "
                   "100 M\u03a9."}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain test can share the name of the parameterised suite because the cases of that suite run
// under the prefixed name Commands/ExitStatus.
TEST(ExitStatus, IsDocumentedInEveryHelp) {
  for (const char* command : {"calc", "component", "check", "budget", "grid"}) {
    const Outcome r = cli({command, "--help"});
    EXPECT_THAT(r.out, HasSubstr("Exit status:\n  0  ")) << command;
    EXPECT_THAT(r.out, HasSubstr("  3  answered, but not as required")) << command;
  }
  EXPECT_THAT(cli({"calc", "--help"}).out, HasSubstr("--require"));
}

struct SlipCase {
  const char* name;
  std::vector<std::string> args;
  const char* err;  // a part of standard error
};
void PrintTo(const SlipCase& c, std::ostream* os) { *os << c.name; }

class Slip : public testing::TestWithParam<SlipCase> {};

// A suggestion is only a hint: the command is not carried out under the name it was taken for, so
// the status is 2 and standard output stays empty.
TEST_P(Slip, IsAUsageErrorThatNamesWhatWasMeant) {
  const Outcome r = cli(GetParam().args);
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_THAT(r.err, HasSubstr(GetParam().err));
}

// The rows cover subcommands, options, options with an attached value, and units written in the
// wrong case. "compnoent" has two neighbouring letters swapped, and "-v" in front shows that the
// subcommand is found behind an option. "frobnicate" resembles none of the names, so the known
// ones are listed instead.
INSTANTIATE_TEST_SUITE_P(
    Commands, Slip,
    testing::Values(
        SlipCase{"Subcommand",
                 {"calcc", "-z", "1k"},
                 R"(unknown subcommand "calcc"; did you mean "calc"?)"},
        SlipCase{"SwappedLetters", {"-v", "compnoent"}, R"(did you mean "component"?)"},
        SlipCase{"FarFromAny", {"frobnicate"}, "the subcommands are calc, reactance,"},
        SlipCase{"Option",
                 {"calc", "-z", "1k", "-f", "1k", "--levl", "1"},
                 R"(unknown option "--levl"; did you mean "--level"?)"},
        SlipCase{"OptionWithValue",
                 {"component", "-C", "1n", "-f", "1k", "--toleranse=5"},
                 R"(unknown option "--toleranse"; did you mean "--tolerance"?)"},
        SlipCase{"QuantityCase",
                 {"component", "-C", "10nf", "-f", "1k"},
                 R"(--capacitance: cannot read "10nf" as a number; did you mean "10nF"?)"},
        SlipCase{"FrequencyCase", {"calc", "-z", "1k", "-f", "1KHZ"}, R"(did you mean "1kHz"?)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Slip, AValueNamedLikeASubcommandIsNoSlip) {
  // The completion's shell and an option's value are not taken for subcommands.
  EXPECT_EQ(cli({"--completion", "bash"}).status, 0);
  // "10K" is a designation the tool knows; the same text with a small k is refused in the
  // RangeFails row above.
  EXPECT_EQ(cli({"range", "--designation", "10K"}).status, 0);
}

TEST(HumanOutput, EvaluatePrintsTheRecordsPrecisionAndJsonKeepsEveryDigit) {
  const Outcome json = cli({"evaluate", "-z", "1k", "-f", "1k", "--range", "1K", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json pair = nlohmann::json::parse(json.out);
  // The record rounds |Z| accuracy to 3 decimals of a percent and phase to 3 decimals.
  const double fraction = std::round(pair[0].get<double>() * 1e5) / 1e5;
  // The phase keeps three decimals of a degree. The fraction above keeps five, which are three
  // decimals once it is read as a percentage: 0.0008015 would become 0.0008, or 0.080 %.
  const double degrees = std::round(pair[1].get<double>() * 1e3) / 1e3;
  // Guards the test itself. If the JSON value had no more than three decimals, rounding would
  // change nothing, and the comparison below could not tell rounded output from unrounded.
  EXPECT_NE(degrees, pair[1].get<double>());  // the fixture has more digits than the record
  std::ostringstream expected;
  expected << "Absolute impedance accuracy  " << fraction << " (fraction)\n"
           << "Absolute phase accuracy      " << degrees << " \u00b0\n";
  EXPECT_EQ(cli({"evaluate", "-z", "1k", "-f", "1k", "--range", "1K"}).out, expected.str());
}

TEST(HumanOutput, ComponentStatesTheVerdictAndTheSettingsItAssumed) {
  const Outcome plain = cli({"component", "-C", "100n", "-f", "1k", "-D", "0.001"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::vector<std::string> out = lines(plain.out);
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out[1], "Settings: model QUORIN, source impedance 100R, frequency 1000 Hz,");
  EXPECT_EQ(out[2], "  test signal level 1 V, speed medium, cable 0m, DC bias Off, mode AC,");
  EXPECT_EQ(out[3], "  temperature 23 \u00b0C");
  EXPECT_EQ(out[4], "Verdict: Within the instrument's specified range");
  // Long settings are wrapped over several lines to stay below 80. The bound is on bytes, so the
  // degree sign counts as two.
  for (const std::string& line : out) EXPECT_LT(line.size(), 80u) << line;

  const Outcome low = cli(
      {"component", "-C", "100n", "-f", "1k", "-D", "0.001", "--level", "5m", "--model", "PELKAR"});
  EXPECT_THAT(low.out, HasSubstr("model PELKAR"));
  EXPECT_THAT(low.out, HasSubstr("test signal level 0.005 V"));
  // The settings state the level in volts as 0.005 V, while the sentence with the reason uses a
  // prefix and says 5 mV. Both spellings come from the same value.
  EXPECT_THAT(low.out, HasSubstr("Verdict: Test signal level not permitted here. A test signal "
                                 "level of 5 mV is not permitted here"));
}

TEST(HumanOutput, LimitsPrintLowToHighWhileTheJsonKeepsTheRecordsKeys) {
  const std::vector<std::string> args = {"limits", "--lower", "158", "--upper", "160.3", "--phase",
                                         "0.1",    "--unit",  "uF",  "-f",      "1k"};
  std::vector<std::string> asJson = args;
  asJson.push_back("--json");
  const nlohmann::json record = nlohmann::json::parse(cli(asJson).out);
  // The lower impedance is the larger capacitance: the record's "lower" is the larger value.
  ASSERT_GT(record["lower"].get<double>(), record["upper"].get<double>());
  // For a capacitor 158 Ω gives 1 / (2π × 1000 × 158) = 1.007 µF and 160.3 Ω gives 0.993 µF, so
  // the lower impedance belongs to the larger value. The readable output puts the smaller one
  // first. For an inductor the value rises with the impedance, and the two orders agree.
  const std::vector<std::string> out = lines(cli(args).out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_THAT(out[0], StartsWith("lower  0.993"));
  EXPECT_THAT(out[1], StartsWith("upper  1.007"));
}

// budget and component read how a part was measured through the same options.
TEST(PartOptions, BudgetAndComponentReadTheSamePart) {
  // Three ways to state the loss of a part: D with a chosen circuit, Q, and the phase angle, whose
  // negative value has to be read as a value and not as an option.
  for (const std::vector<std::string>& measured :
       {std::vector<std::string>{"-D", "0.001", "--circuit", "series"},
        std::vector<std::string>{"-Q", "20"}, std::vector<std::string>{"--phase", "-89"}}) {
    std::vector<std::string> component = {"component", "-C", "100n", "-f", "1k", "--json"};
    std::vector<std::string> budget = {"budget", "-p",     "100nF",           "-f",
                                       "1k",     "--json", "--no-monte-carlo"};
    // The same options are appended to both commands. budget takes the part with its unit, as
    // "100nF", because the unit tells it what kind of part it is; component knows that from -C.
    component.insert(component.end(), measured.begin(), measured.end());
    budget.insert(budget.end(), measured.begin(), measured.end());
    const Outcome c = cli(component);
    const Outcome b = cli(budget);
    ASSERT_EQ(c.status, 0) << c.err;
    ASSERT_EQ(b.status, 0) << b.err;
    // Only the description of the part is compared, since the rest of the two answers differs by
    // design.
    EXPECT_EQ(nlohmann::json::parse(b.out)["part"], nlohmann::json::parse(c.out)["part"])
        << measured[0];
  }
  for (const char* command : {"component", "budget"}) {
    // D and Q describe the same loss, so giving both is refused as a usage error, even where the
    // two agree, as 0.1 and 10 do here.
    const Outcome both = cli({command, std::string(command) == "budget" ? "-p" : "-C",
                              std::string(command) == "budget" ? "100nF" : "100n", "-f", "1k", "-D",
                              "0.1", "-Q", "10"});
    EXPECT_EQ(both.status, 2) << command;
    EXPECT_THAT(both.err, HasSubstr("--dissipation excludes --quality")) << command;
  }
}
