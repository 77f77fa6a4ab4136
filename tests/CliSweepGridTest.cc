// SPDX-License-Identifier: MIT
// The built tool run as a script would run it; sweep and grid: a figure along one or two axes.
#include "CliTestSupport.h"

namespace {

using namespace clitest;

// Sets level, cable, bias and temperature away from their defaults in both commands, so that a
// setting lost on the way through the sweep can show as a differing figure.
TEST(Sweep, GivesTheFiguresOfCalcAtEachValue) {
  const Outcome r = cli({"sweep", "-z", "500", "--level", "0.5", "--cable", "1m", "--bias",
                         "Voltage", "--temperature", "35", "--from", "1k", "--to", "100k",
                         "--count", "3", "--figures", "abs_acc,pha_acc,upper"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines(r.out);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], "frequency,abs_acc,pha_acc,upper,verdict");
  for (std::size_t i = 1; i < rows.size(); ++i) {
    // The printed value goes back to calc as its argument, so both commands work from the same
    // frequency; a sweep that printed it rounded could disagree with calc.
    const std::string frequency = rows[i].substr(0, rows[i].find(','));
    const nlohmann::json record = nlohmann::json::parse(
        cli({"calc", "-z", "500", "-f", frequency, "--level", "0.5", "--cable", "1m", "--bias",
             "Voltage", "--temperature", "35", "--json"})
            .out);
    // Reading the figure as a double before dumping it gives the writer's form for numbers: the
    // shortest text that reads back as the same value, with ".0" on whole ones.
    const auto text = [&record](const char* name) {
      return nlohmann::json(record[name].get<double>()).dump();
    };
    EXPECT_EQ(rows[i], frequency + "," + text("abs_acc") + "," + text("pha_acc") + "," +
                           text("upper") + ",guaranteed");
  }
  // The axis is logarithmic: the middle of 1 kHz and 100 kHz is √(1e3 · 1e5) = 10 kHz, where even
  // steps would give 50500. The text must be exact, with no trace of the power calculation.
  EXPECT_EQ(rows[2].substr(0, rows[2].find(',')), "10000.0");
}

// The sweep's CSV holds numbers and fixed names only: a negative value stays a number.
TEST(Sweep, NegativeValuesStayNumbers) {
  // "-40" begins like an option, so this also shows that the parser takes it as the value of
  // --from.
  const Outcome r =
      cli({"sweep", "--over", "temperature", "--from", "-40", "--to", "-20", "--count", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines(r.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_THAT(rows[1], StartsWith("-40.0,"));
  EXPECT_THAT(rows[2], StartsWith("-20.0,"));
}

// Four frequencies by three impedances give 12 cells. The CSV has a header above them, hence 13
// lines; in JSON lines each record carries its own names, so there are 12.
TEST(Grid, WritesOneRowPerCellAsCsvOrJsonLines) {
  const std::vector<std::string> args = {"grid",      "--x-from",  "100",      "--x-to", "1M",
                                         "--x-count", "4",         "--y-from", "1",      "--y-to",
                                         "10M",       "--y-count", "3"};
  const Outcome csv = cli(args);
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::vector<std::string> rows = lines(csv.out);
  ASSERT_EQ(rows.size(), 1u + 4 * 3);
  EXPECT_EQ(rows[0], "frequency,impedance,abs_acc,abs_pha,verdict");
  // The first and last cells are opposite corners of the grid and must show the given bounds
  // exactly.
  EXPECT_THAT(rows[1], StartsWith("100.0,1.0,"));
  EXPECT_THAT(rows[12], StartsWith("1000000.0,10000000.0,"));
  std::vector<std::string> jsonArgs = args;
  jsonArgs.insert(jsonArgs.end(), {"--format", "jsonl"});
  const std::vector<std::string> records = lines(cli(jsonArgs).out);
  ASSERT_EQ(records.size(), 12u);
  const nlohmann::json first = nlohmann::json::parse(records[0]);
  EXPECT_EQ(first["frequency"], 100.0);
  EXPECT_EQ(first["impedance"], 1.0);
  EXPECT_TRUE(first.contains("verdict"));
}

// Where a figure has lost its meaning (infinite at a vanishing level) the line stays JSON: the
// figure is null, the verdict says why; the CSV leaves the cell empty.
TEST(Sweep, FiguresThatAreNoNumbersAreNullInJsonLines) {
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
  // An exact comparison: the value must pass through argument, axis and output without becoming
  // zero.
  EXPECT_EQ(tiny["level"], 1e-300);
  EXPECT_TRUE(tiny["abs_acc"].is_null());
  EXPECT_TRUE(tiny["lower"].is_null());
  EXPECT_EQ(tiny["verdict"], "beyond_meaning");
  // The middle of the logarithmic axis is 1e-150 V, still far too small for a figure.
  EXPECT_TRUE(nlohmann::json::parse(records[1])["abs_acc"].is_null());
  // The last row sits on the upper bound of 1 V, where the figures have meaning again; one bad
  // point does not spoil the rows after it.
  const nlohmann::json one = nlohmann::json::parse(records[2]);
  EXPECT_EQ(one["abs_acc"], 0.18);
  EXPECT_EQ(one["verdict"], "guaranteed");
  const std::vector<std::string> rows = lines(cli(args).out);
  ASSERT_EQ(rows.size(), 4u);
  // The empty cells keep their commas, so the columns stay in step with the header: abs_acc and
  // lower are both empty here.
  EXPECT_THAT(rows[1], StartsWith("1e-300,,,"));
  EXPECT_THAT(rows[1], testing::EndsWith(",beyond_meaning"));
}

// The longest sweep accepted; RefusesAxesOutsideTheLimits tries one value more. The first and last
// rows must still be the exact bounds after so many steps.
TEST(Sweep, TakesAHundredThousandValues) {
  const Outcome r = cli({"sweep", "-z", "1k", "--from", "20", "--to", "10M", "--count", "100000",
                         "--figures", "abs_acc"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines(r.out);
  ASSERT_EQ(rows.size(), 100001u);
  EXPECT_EQ(rows[0], "frequency,abs_acc,verdict");
  EXPECT_THAT(rows[1], StartsWith("20.0,"));
  EXPECT_THAT(rows.back(), StartsWith("10000000.0,"));
}

// Given values are the rows' points themselves: each row is calc's answer there, 10 MHz on
// QUORIN included, whose data sheet gives 10.127 % at 1 kΩ.
TEST(Grid, GivenValuesAreCalcsPoints) {
  const Outcome r = cli({"grid", "--x-values", "100k,1MHz,10M", "--y-values", "10,1k", "--figures",
                         "abs_acc,abs_pha"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines(r.out);
  ASSERT_EQ(rows.size(), 1u + 3 * 2);
  // Row 0 is the header; each row after it names the point that calc is asked about.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::size_t comma = rows[i].find(',');
    const std::string f = rows[i].substr(0, comma);
    // The second cell, between the first two commas. In "100000.0,10.0,..." they stand at 8 and
    // 13, so 13 - 8 - 1 = 4 characters are taken: "10.0".
    const std::string z = rows[i].substr(comma + 1, rows[i].find(',', comma + 1) - comma - 1);
    const nlohmann::json record =
        nlohmann::json::parse(cli({"calc", "-z", z, "-f", f, "--json"}).out);
    EXPECT_EQ(rows[i], f + "," + z + "," + nlohmann::json(record["abs_acc"].get<double>()).dump() +
                           "," + nlohmann::json(record["abs_pha"].get<double>()).dump() +
                           ",guaranteed");
  }
  EXPECT_THAT(rows[6], StartsWith("10000000.0,1000.0,10.127,"));
  // Status 2 marks a command line that is refused as such, apart from the 1 of an operation that
  // fails.
  const Outcome descending = cli({"sweep", "--values", "1k,100"});
  EXPECT_EQ(descending.status, 2);
  EXPECT_THAT(descending.err, HasSubstr("values must ascend"));
  EXPECT_EQ(cli({"grid", "--x-values", "1k", "--x-from", "100"}).status,
            2);  // one form or the other
  EXPECT_EQ(cli({"sweep", "--values", "1k,ten"}).status, 2);
}

TEST(Grid, RefusesAxesOutsideTheLimits) {
  // Zero has no logarithm, so a logarithmic axis cannot start there.
  EXPECT_EQ(cli({"grid", "--x-from", "0"}).status, 2);
  EXPECT_EQ(cli({"grid", "--x-from", "0"}).err,
            "lcr-accuracy-cli: grid: axis x (frequency): bounds must be positive on a log axis\n");
  // A grid's axis has a far lower limit than a sweep's: 401 values are refused here, while a sweep
  // takes 100000.
  EXPECT_EQ(cli({"grid", "--x-count", "401"}).status, 2);
  const Outcome longest = cli({"sweep", "--count", "100001"});
  EXPECT_EQ(longest.status, 2);
  EXPECT_THAT(longest.err, HasSubstr("100000"));
  // The count is checked before anything is written, so not even a header reaches a script that
  // reads the output.
  EXPECT_THAT(longest.out, IsEmpty());
  EXPECT_EQ(cli({"sweep", "--from", "10k", "--to", "1k"}).status, 2);
  // The y axis is impedance unless told otherwise, so naming it for x alone is enough to clash.
  EXPECT_EQ(cli({"grid", "--x", "impedance"}).status, 2);  // the same quantity twice
  // "speed" is a setting of the instrument and not a computed figure; the valid name before it
  // does not save the list.
  EXPECT_THAT(cli({"sweep", "--figures", "abs_acc,speed"}).err, HasSubstr("unknown figure"));
}

}  // namespace
