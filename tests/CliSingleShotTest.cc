// SPDX-License-Identifier: MIT
// The built tool run as a script would run it; the one-answer commands and how they print.
#include "CliTestSupport.h"

namespace {

using namespace clitest;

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

TEST(HumanOutput, EvaluatePrintsTheRecordsPrecisionAndJsonKeepsEveryDigit) {
  const Outcome json = cli({"evaluate", "-z", "1k", "-f", "1k", "--range", "1K", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json pair = nlohmann::json::parse(json.out);
  // The record rounds |Z| accuracy to 3 decimals of a percent and phase to 3 decimals.
  const double fraction = std::round(pair[0].get<double>() * 1e5) / 1e5;
  const double degrees = std::round(pair[1].get<double>() * 1e3) / 1e3;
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
  for (const std::string& line : out) EXPECT_LT(line.size(), 80u) << line;

  const Outcome low = cli(
      {"component", "-C", "100n", "-f", "1k", "-D", "0.001", "--level", "5m", "--model", "PELKAR"});
  EXPECT_THAT(low.out, HasSubstr("model PELKAR"));
  EXPECT_THAT(low.out, HasSubstr("test signal level 0.005 V"));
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
  const std::vector<std::string> out = lines(cli(args).out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_THAT(out[0], StartsWith("lower  0.993"));
  EXPECT_THAT(out[1], StartsWith("upper  1.007"));
}

}  // namespace
