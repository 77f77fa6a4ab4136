// SPDX-License-Identifier: MIT
// The built tool run as a script would run it; the one-answer commands and how they print.
#include "CliTestSupport.h"

namespace {

using namespace clitest;

// One run of the tool with its complete expected outcome. Status and both output texts are
// compared whole, so a changed space or a missing line end in a message fails the case.
struct ShotCase {
  // The generator at the foot of the list turns this into the last part of the test's name, so it
  // must be unique in the list and hold only letters and digits (GoogleTest refuses spaces and
  // dashes).
  const char* name;
  std::vector<std::string> args;
  // 0 when the tool answers, even if the answer is "null" or comes with a warning; 1 when the
  // operation fails; 3 when check answers "not valid", so that a script can tell a negative answer
  // from a failure.
  int status;
  // UTF-8 text with its final line end. The unit is printed with the micro sign even where the
  // arguments spell it "uF". Where the status is 1 it is empty.
  const char* out;
  // Not tied to the status: EvaluateOutOfRange ends with 0 and still warns here, which keeps its
  // standard output parseable as JSON.
  const char* err;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ShotCase. Without it a failing case would be reported as a dump of the struct's bytes.
void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }

class SingleShots : public testing::TestWithParam<ShotCase> {};

// The three checks are EXPECT, not ASSERT: when the status is wrong, the error text that explains
// it is still shown.
TEST_P(SingleShots, PrintTheirAnswer) {
  const Outcome r = cli(GetParam().args);
  EXPECT_EQ(r.status, GetParam().status);
  EXPECT_EQ(r.out, GetParam().out);
  EXPECT_EQ(r.err, GetParam().err);
}

// The expected figures can be worked by hand. For Reactance, 1 / (2π · 1000 · 1e-6) = 159.155 Ω.
// CapacitanceLimits inverts this: 160.3 Ω gives 0.993 µF and 158 Ω gives 1.007 µF, so the larger
// impedance yields the lower limit. For InductanceLimitsJson the phase shows in the last digit:
// 6.2 · cos 0.1° / (2π · 1000) is 986.759 µH, where 6.2 alone would give 986.761. CheckValid and
// CheckInvalid differ only in the level of 1.5 V, above the 1 V allowed at that point.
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

// The commands call the service's typed functions; batch reaches the same through the operation
// table from JSON arguments. Both must give the same answer, written the same way.
struct BatchCase {
  // Used as the test's name like that of ShotCase; the same name may stand in both lists, as each
  // belongs to its own suite.
  const char* name;
  // The test appends the flag itself; a case that also carried it would pass it twice.
  std::vector<std::string> args;  // without --json
  // One line of JSON without its line end, which the test adds. Values are plain numbers in base
  // units, so "4.7u" on the command line is 4.7e-6 here, and they stand in the operation's own
  // order: calc_imp_cap takes the frequency first.
  const char* request;            // the batch line of the same question
};
void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

// A fixture of its own, since a parameterised test runs over every list instantiated for its
// fixture and the two lists have different types.
class JsonOfCommands : public testing::TestWithParam<BatchCase> {};

// Asks the same question twice, once as a command and once as a batch line, and takes batch's
// answer as the expected one. The cases therefore hold no figures: this proves that the two ways
// agree, while the figures themselves are pinned by tests such as SingleShots.
TEST_P(JsonOfCommands, IsTheBatchAnswer) {
  std::vector<std::string> args = GetParam().args;
  args.emplace_back("--json");
  const Outcome command = cli(args);
  // Batch reads its requests from standard input, one to a line; a single request gives a single
  // answer line, which is parsed whole below.
  const Outcome batch = cli({"batch"}, std::string(GetParam().request) + "\n");
  // Batch ends with 0 even when the request fails, because the failure is reported inside the
  // answer line. Any other status means that batch itself did not run properly.
  ASSERT_EQ(batch.status, 0) << batch.err;
  const nlohmann::json line = nlohmann::json::parse(batch.out);
  // ZeroCapacitance takes this branch: the division by zero is an "error" object in batch, but
  // status 1 and a message on standard error for the command.
  if (line.contains("error")) {
    EXPECT_EQ(command.status, 1);
    // Batch names the line of an error in the arguments: "line 1: component: D must be ...".
    std::string message = line["error"]["message"].get<std::string>();
    // The prefix is removed only where it stands, since errors raised by the operation itself may
    // come without it. The number is 1 because each run sends one request.
    if (message.starts_with("line 1: ")) message.erase(0, std::string("line 1: ").size());
    // The command puts its own names in front, as in "lcr-accuracy-cli: reactance: float division
    // by zero". The leading ": " makes the match start at the beginning of the message, so extra
    // words before it would fail.
    EXPECT_THAT(command.err, testing::EndsWith(": " + message + "\n"));
    EXPECT_EQ(command.out, "");
    // An error line has no "result", so the checks below would not apply to it.
    return;
  }
  // The text, not only the value: one writer for both.
  const std::string prefix = R"({"result":)";
  // Must be an ASSERT: the cut below counts on these ten characters being there.
  ASSERT_THAT(batch.out, StartsWith(prefix));
  EXPECT_EQ(command.status, 0) << command.err;
  // Cuts the result's text out of its wrapper: the prefix goes in front, the closing brace and the
  // line end (the 2) behind. For NoVoltageRow the answer {"result":null} with its line end has 16
  // characters, and 16 - 10 - 2 leaves the four of "null".
  EXPECT_EQ(command.out,
            batch.out.substr(prefix.size(), batch.out.size() - prefix.size() - 2) + "\n")
      << command.err;
}

// Builds the settings array by joining adjacent string literals, so each argument must itself be a
// literal. The first three are pasted bare, which lets "null" stand for no impedance; speed gets
// its quotes here. SETTINGS("null", "1000", "1", "slow") gives
// ["QUORIN","100R",null,1000,1,"slow","0m","Off","AC",23]. The fixed entries are the values the
// commands assume when no option is given, so a changed default must be changed here too.
#define SETTINGS(imp, freq, level, speed) \
  R"(["QUORIN","100R",)" imp "," freq "," level R"(,")" speed R"(","0m","Off","AC",23])"

// Several requests spell out what the command line leaves unsaid. StrictSweep passes false as its
// last argument for --strict. AdviceAtAPreset gives --level without --pin, yet the request pins
// "test_volt": a level that was asked for is held fixed. Its coverage of 0.9545 is likewise the
// command's default. AdviceOfTooManyFrequencies also pins "bogus", so that if the request is
// refused, both ways must name the same fault.
INSTANTIATE_TEST_SUITE_P(
    Commands, JsonOfCommands,
    testing::Values(
        BatchCase{"CapacitiveReactance",
                  {"reactance", "-C", "4.7u", "-f", "120"},
                  R"({"op":"calc_imp_cap","args":[120,4.7e-6,""]})"},
        BatchCase{"InductiveReactance",
                  {"reactance", "-L", "10m", "-f", "50k"},
                  R"({"op":"calc_imp_ind","args":[50000,0.01,""]})"},
        BatchCase{"ZeroCapacitance",
                  {"reactance", "-C", "0", "-f", "1k"},
                  R"({"op":"calc_imp_cap","args":[1000,0,""]})"},
        BatchCase{"CapacitanceLimits",
                  {"limits", "--lower", "158", "--upper", "160.3", "--phase", "0.1", "--unit", "uF",
                   "-f", "1k"},
                  R"({"op":"calc_back_cap","args":[1000,158,160.3,"µF",0.1]})"},
        BatchCase{"InductanceLimits",
                  {"limits", "--lower", "6.2", "--upper", "6.4", "--phase", "0.2", "--unit", "mH",
                   "-f", "1k"},
                  R"({"op":"calc_back_ind","args":[1000,6.2,6.4,"mH",0.2]})"},
        // At 2 MHz the frequency factor counts, so that its flag must reach the model.
        BatchCase{"AccuracyWithoutKf",
                  {"evaluate", "-z", "1k", "-f", "2M", "--range", "1K", "--speed", "fast",
                   "--temperature", "40", "--no-kf", "--generous"},
                  R"({"op":"getAccuracy","args":[1000,2e6,1,"100R","1K","fast",40,"0m","Off",)"
                  R"("QUORIN","AC",true,false]})"},
        BatchCase{"AccuracyOfAnUnknownRange",
                  {"evaluate", "-z", "1k", "-f", "1k", "--range", "XYZ"},
                  R"({"op":"getAccuracy","args":[1000,1000,1,"100R","XYZ","medium",23,"0m",)"
                  R"("Off","QUORIN","AC"]})"},
        BatchCase{"VoltageRow",
                  {"voltage-range", "-z", "50", "-f", "1M", "--source", "10R"},
                  R"({"op":"getVoltageRange","args":["10R",50,1e6]})"},
        BatchCase{"NoVoltageRow",
                  {"voltage-range", "-z", "50", "-f", "2"},
                  R"({"op":"getVoltageRange","args":["100R",50,2]})"},
        BatchCase{"StrictSweep",
                  {"sweep-limits", "--level", "0.5", "-z", "10k", "--strict"},
                  R"({"op":"getMinMaxFrequencyForSweepSettings","args":[0.5,10000,100,false]})"},
        BatchCase{"SweepBeyondItsLevels",
                  {"sweep-limits", "--level", "50", "-z", "10k", "--source", "10R"},
                  R"({"op":"getMinMaxFrequencyForSweepSettings","args":[50,10000,10]})"},
        BatchCase{"DesignationToOhms",
                  {"range", "-d", "2.2MEG"},
                  R"({"op":"RangeToFloat","args":["2.2MEG"]})"},
        BatchCase{"OhmsToDesignation",
                  {"range", "--value", "1500"},
                  R"({"op":"FloatToRange","args":[1500]})"},
        BatchCase{"InductorWithTolerance",
                  {"component", "-L", "10m", "-f", "1k", "-Q", "50", "--circuit", "series",
                   "--speed", "slow", "--tolerance", "2", "--reading", "10.1m"},
                  R"({"op":"component","args":[)" SETTINGS(
                      "null", "1000", "1",
                      "slow") R"(,{"value":0.01,"unit":"H","q":50,"circuit":"series"},)"
                              R"({"percent":2,"reading":0.0101}]})"},
        BatchCase{
            "ResistorWithoutStatement",
            {"component", "-z", "1e-3", "-f", "1k", "--phase", "-20"},
            R"({"op":"component","args":[)" SETTINGS(
                "null", "1000", "1", "medium") R"(,{"value":1e-3,"unit":"Ω","phase":-20},null]})"},
        BatchCase{
            "BadLoss",
            {"component", "-C", "10n", "-f", "1k", "-D", "-0.1"},
            R"({"op":"component","args":[)" SETTINGS(
                "null", "1000", "1", "medium") R"(,{"value":1e-8,"unit":"F","d":-0.1},null]})"},
        BatchCase{
            "AdviceOverABand",
            {"advise", "-L", "10u", "--band", "1k", "1M", "--count", "7", "--accuracy", "1",
             "--pin", "speed"},
            R"({"op":"advise","args":[)" SETTINGS(
                "null", "1000", "1",
                "medium") R"(,{"value":1e-5,"unit":"H","circuit":"auto"},{"kind":"accuracy",)"
                          R"("percent":1},{"kind":"band","from":1000,"to":1e6,"count":7},["speed"]]})"},
        BatchCase{
            "AdviceAtAPreset",
            {"advise", "-C", "10u", "-D", "0.01", "--preset", "--uncertainty", "2", "--quantity",
             "ESR", "--level", "0.5"},
            R"({"op":"advise","args":[)" SETTINGS(
                "null", "1000", "0.5",
                "medium") R"(,{"value":1e-5,"unit":"F","d":0.01},{"kind":"uncertainty","percent":2,)"
                          R"("quantity":"ESR","coverage":0.9545},{"kind":"preset","preset":"auto"},)"
                          R"(["test_volt"]]})"},
        BatchCase{"AdviceOfTooManyFrequencies",
                  {"advise", "-C", "100n", "--accuracy", "1", "--band", "1k", "1M", "--count",
                   "500", "--pin", "bogus"},
                  R"({"op":"advise","args":[)" SETTINGS(
                      "null", "1000", "1",
                      "medium") R"(,{"value":1e-7,"unit":"F"},{"kind":"accuracy","percent":1},)"
                                R"({"kind":"band","from":1000,"to":1e6,"count":500},["bogus"]]})"}),
    [](const auto& info) { return std::string(info.param.name); });

#undef SETTINGS

// Takes the expected text from the tool's own JSON answer, so a change in the accuracy figures
// does not break the test; only a change in rounding or layout does.
TEST(HumanOutput, EvaluatePrintsTheRecordsPrecisionAndJsonKeepsEveryDigit) {
  const Outcome json = cli({"evaluate", "-z", "1k", "-f", "1k", "--range", "1K", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json pair = nlohmann::json::parse(json.out);
  // The record rounds |Z| accuracy to 3 decimals of a percent and phase to 3 decimals.
  const double fraction = std::round(pair[0].get<double>() * 1e5) / 1e5;
  // Degrees are rounded directly, hence 1e3, while the fraction above needs 1e5: three decimals of
  // a percent are five of a fraction. A fraction of 0.0008015 would become 80.15, then 80, then
  // 0.0008.
  const double degrees = std::round(pair[1].get<double>() * 1e3) / 1e3;
  EXPECT_NE(degrees, pair[1].get<double>());  // the fixture has more digits than the record
  // A stream's default format writes up to six significant digits and drops trailing zeros, so
  // 0.0008 is expected without padding.
  std::ostringstream expected;
  expected << "Absolute impedance accuracy  " << fraction << " (fraction)\n"
           << "Absolute phase accuracy      " << degrees << " \u00b0\n";
  EXPECT_EQ(cli({"evaluate", "-z", "1k", "-f", "1k", "--range", "1K"}).out, expected.str());
}

// The first run leaves model, source, speed, level, cable, bias, mode and temperature to their
// defaults, and the text must name them all, as the verdict holds only for those settings.
TEST(HumanOutput, ComponentStatesTheVerdictAndTheSettingsItAssumed) {
  const Outcome plain = cli({"component", "-C", "100n", "-f", "1k", "-D", "0.001"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::vector<std::string> out = lines(plain.out);
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out[1], "Settings: model QUORIN, source impedance 100R, frequency 1000 Hz,");
  EXPECT_EQ(out[2], "  test signal level 1 V, speed medium, cable 0m, DC bias Off, mode AC,");
  EXPECT_EQ(out[3], "  temperature 23 \u00b0C");
  EXPECT_EQ(out[4], "Verdict: Within the instrument's specified range");
  // size() counts bytes, and the degree sign takes two in UTF-8, so the limit is at least as
  // strict as 79 columns.
  for (const std::string& line : out) EXPECT_LT(line.size(), 80u) << line;

  // Changes two settings from the first run, to show that the text follows the options and does
  // not merely recite the defaults.
  const Outcome low = cli(
      {"component", "-C", "100n", "-f", "1k", "-D", "0.001", "--level", "5m", "--model", "PELKAR"});
  EXPECT_THAT(low.out, HasSubstr("model PELKAR"));
  // The settings give the level in plain volts, the verdict's sentence in the prefixed form: 0.005
  // V there is 5 mV below.
  EXPECT_THAT(low.out, HasSubstr("test signal level 0.005 V"));
  // This verdict stands on one line of more than 80 characters, so the width check made on the
  // first run would not hold for this output.
  EXPECT_THAT(low.out, HasSubstr("Verdict: Test signal level not permitted here. A test signal "
                                 "level of 5 mV is not permitted here"));
}

// Capacitance falls as impedance rises, so the limits change places: 158 Ω gives 1.007 µF and
// 160.3 Ω gives 0.993 µF. The JSON names each value after the impedance it came from; the text
// sorts the two by size.
TEST(HumanOutput, LimitsPrintLowToHighWhileTheJsonKeepsTheRecordsKeys) {
  const std::vector<std::string> args = {"limits", "--lower", "158", "--upper", "160.3", "--phase",
                                         "0.1",    "--unit",  "uF",  "-f",      "1k"};
  // A copy, so that both runs put the same question and differ only in the output form.
  std::vector<std::string> asJson = args;
  asJson.push_back("--json");
  const nlohmann::json record = nlohmann::json::parse(cli(asJson).out);
  // The lower impedance is the larger capacitance: the record's "lower" is the larger value.
  ASSERT_GT(record["lower"].get<double>(), record["upper"].get<double>());
  const std::vector<std::string> out = lines(cli(args).out);
  // Stops the test before the two lines are indexed if the layout has changed.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_THAT(out[0], StartsWith("lower  0.993"));
  EXPECT_THAT(out[1], StartsWith("upper  1.007"));
}

}  // namespace
