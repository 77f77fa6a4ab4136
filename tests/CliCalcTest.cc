// SPDX-License-Identifier: MIT
// The built tool run as a script would run it; calc: the figures, verdicts, explanation and one
// text per number.
#include "CliTestSupport.h"

namespace {

using namespace clitest;

TEST(Calc, PrintsTheSevenFiguresWithUnits) {
  const Outcome r = cli(workedExample());
  EXPECT_EQ(r.status, 0) << r.err;
  // The whole text is compared, so a change of wording, column width or order shows up here. The
  // limits follow from the absolute accuracy: 500 Ω plus and minus about 1.522 % gives 507.612 and
  // 492.388 Ω.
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
  // The same record, in the same key order, stands under "result" in the first answer of the batch
  // test. Scripts may compare the text, so the order counts as well as the values.
  EXPECT_EQ(r.out,
            R"({"imp_acc":1.492,"abs_acc":1.522,"abs_pha":0.88,"upper":507.612,"lower":492.388,)"
            R"("pha_acc":0.8551,"abs_d":0.01536})"
            "\n");
}

TEST(Calc, AcceptsPrefixesAndUnits) {
  const Outcome plain = cli({"calc", "-z", "1000", "-f", "1000", "--json"});
  const Outcome prefixed =
      cli({"calc", "--impedance", "1kOhm", "--frequency", "1 kHz", "--level", "1000mV", "--json"});
  EXPECT_EQ(plain.status, 0);
  // Byte for byte the same output: the three spellings with units come to 1000 Ω, 1000 Hz and 1 V,
  // the last being the level used when none is given.
  EXPECT_EQ(prefixed.out, plain.out);
  // The page's defaults: medium speed, no cable, no bias, AC, 23 °C, 1 V.
  EXPECT_THAT(plain.out, HasSubstr(R"("abs_acc":0.18,)"));
  // The limit comes from the unrounded accuracy. The rounded 0.18 % would give 1000 × 0.9982 =
  // 998.2, while 998.196 needs about 0.1804 %.
  EXPECT_THAT(plain.out, HasSubstr(R"("lower":998.196)"));
}

TEST(Calc, FailsWithStatusOneOnTheFailureRecord) {
  const Outcome r = cli({"calc", "-z", "200", "-f", "1k", "--source", "10R", "--mode", "RDC"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.out, IsEmpty());
  // 200 Ω lies above the 105 Ω where the 10 Ω source's ranges end. The explanation goes to
  // standard error and standard output stays empty, so a script reading figures gets none.
  EXPECT_EQ(r.err,
            "No measurement range identified!\n"
            "lcr-accuracy-cli: calc: no accuracy statement for these settings\n"
            "  At the 10 \u03a9 source the resistance must lie from 10 m\u03a9 to 105 \u03a9.\n");
  const Outcome json = cli({"calc", "-z", "200", "-f", "1k", "--source", "10R", "--json"});
  EXPECT_EQ(json.status, 1);
  // With --json the failure record does go to standard output, with the text "undefined" where a
  // number would be. A reader must look at the status or the type before it calculates.
  EXPECT_THAT(json.out, StartsWith(R"({"imp_acc":"undefined",)"));
}

// One point and what the tool must say about it. `args` is the full command line after the program
// name, `verdict` must match the first line exactly, and `reason` need only occur somewhere in the
// output. `name` becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
struct VerdictCase {
  const char* name;
  std::vector<std::string> args;
  const char* verdict;
  const char* reason;
};
// GoogleTest finds this overload by the argument's namespace and uses it to show the parameter,
// which it would otherwise print as raw bytes.
void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

class CalcVerdicts : public testing::TestWithParam<VerdictCase> {};

TEST_P(CalcVerdicts, ComeBeforeTheFiguresWithTheirReasons) {
  const Outcome r = cli(GetParam().args);
  // Each of these verdicts leaves the status at 0, even those without a guarantee; status 1 is for
  // settings that have no accuracy statement at all.
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> out = lines(r.out);
  // Stops here on short output, before out[0] is read.
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0], std::string("Verdict: ") + GetParam().verdict);
  EXPECT_THAT(r.out, HasSubstr(GetParam().reason));
  EXPECT_THAT(r.out, HasSubstr("Absolute impedance accuracy"));
}

// In the temperature case the factor Kt is 98.7 at 1000 °C, and the worked example has 2.2 at 35
// °C. Both fit 1 + 0.1 × (T − 23): 1 + 97.7 and 1 + 1.2. The verdict there stays within range in
// spite of the large factor.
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
  const std::vector<std::string> point = {"calc", "--source", "10R",     "-z",  "0.3",
                                          "-f",   "4",        "--level", "10m", "--speed",
                                          "fast", "--bias",   "Current"};
  const Outcome r = cli(point);
  EXPECT_EQ(r.status, 0) << r.err;
  // The upper limit is 0.3 Ω × (1 + 3.0803) = 1.224 Ω. The lower one would be 0.3 × (1 − 3.0803) =
  // −0.624 Ω, which no impedance can be, so the text says there is none.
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
  // The JSON form keeps the raw −0.624 and the phase of 176.496°, so the wording above belongs to
  // the text output alone.
  EXPECT_THAT(cli(json).out, HasSubstr(R"("abs_pha":176.496,"upper":1.224,"lower":-0.624,)"));
}

TEST(Calc, ExplainShowsTheRowEachFactorAndTheCalibrationTerm) {
  const Outcome r = cli(workedExample({"--explain"}));
  EXPECT_EQ(r.status, 0) << r.err;
  // Cuts off the figures before the heading. Should the heading be absent, find gives npos and
  // substr throws, which GoogleTest reports as a failure.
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
  // The six factors multiply to 29.7, and 0.05025 × 29.7 = 1.492425. Each tolerance in these
  // checks is half a unit of the last digit printed, so a printed step that does not follow from
  // the one before it fails.
  const double impAcc = basic * 1.5 * 3 * 1.5 * 2 * 2.2 * 1;
  EXPECT_NEAR(impAcc, 1.49243, 5e-6);
  EXPECT_NEAR(impAcc + 0.03, 1.52243, 5e-6);
  // The percentage divided by 100 is taken as an angle in radians; 180/π turns it into degrees,
  // and the calibration term of 0.025° is added last.
  EXPECT_NEAR(impAcc * 180 / M_PI / 100 + 0.025, 0.880097, 5e-7);
  // The explanation shows degrees, while std::tan takes radians.
  EXPECT_NEAR(std::tan(0.880097 * M_PI / 180), 0.0153618, 5e-8);
  EXPECT_NEAR(500 * (1 - 1.52243 / 100), 492.388, 5e-4);
}

TEST(Calc, ExplainAsJsonIsTheWholeAssessment) {
  const Outcome r = cli(workedExample({"--explain", "--json"}));
  EXPECT_EQ(r.status, 0);
  const nlohmann::json a = nlohmann::json::parse(r.out);
  // Adding --explain changes the shape of the JSON: the figures move from the top level to
  // "result", beside the verdict and the breakdown.
  EXPECT_EQ(a["verdict"], "guaranteed");
  EXPECT_EQ(a["breakdown"]["accuracy_range"]["name"], "J");
  EXPECT_EQ(a["result"]["abs_acc"], 1.522);
}

// The same double prints as the same text wherever the tool writes it.
TEST(NumberText, TheSameInEveryOutput) {
  // The order is that of the CSV header further down, since the row is built from this list.
  const std::vector<std::string> settings = {"PELKAR", "100R", "19916",   "100000", "0.7",
                                             "medium", "0m",   "Voltage", "AC",     "28"};
  const char* const kText = "1.02137";
  // Source, speed, cable and mode are left out, so this also relies on the defaults being 100R,
  // medium, 0m and AC, as the list above spells them out.
  const Outcome human = cli({"calc", "--model", "PELKAR", "-z", "19916", "-f", "100000", "--level",
                             "0.7", "--bias", "Voltage", "--temperature", "28"});
  EXPECT_THAT(human.out, HasSubstr(std::string("Phase measurement accuracy      ") + kText));
  const Outcome json = cli({"calc", "--model", "PELKAR", "-z", "19916", "-f", "100000", "--level",
                            "0.7", "--bias", "Voltage", "--temperature", "28", "--json"});
  EXPECT_THAT(json.out, HasSubstr(std::string("\"pha_acc\":") + kText + ","));
  const std::string args = R"(["PELKAR","100R",19916,100000,0.7,"medium","0m","Voltage","AC",28])";
  // Within this test the name hides the helper lines(). Both operations get the same arguments, so
  // the check for stray digits covers the plain record and the full assessment.
  const Outcome lines = cli({"batch"}, R"({"op":"calculation","args":)" + args + "}\n" +
                                           R"({"op":"assessment","args":)" + args + "}\n");
  EXPECT_THAT(lines.out, HasSubstr(std::string("\"pha_acc\":") + kText + ","));
  // 1.02136999 is how the same value starts when it is printed with more digits than it needs.
  EXPECT_THAT(lines.out, testing::Not(HasSubstr("1.02136999")));
  std::string row;
  for (const std::string& s : settings) row += s + ",";
  // Drops the comma after the last field, which would otherwise count as an eleventh, empty field.
  row.pop_back();
  const Outcome csv =
      cli({"batch", "--csv"},
          "device,src_imp,imp,freq,test_volt,speed,cable,bias,mode,temperature\n" + row + "\n");
  EXPECT_THAT(csv.out, HasSubstr(std::string(",") + kText + ","));
  EXPECT_THAT(csv.out, testing::Not(HasSubstr("1.02136999")));
}

}  // namespace
