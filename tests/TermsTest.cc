// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "LogCapture.h"
#include "calcmod/Terms.h"

namespace calcmod {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::LogCapture;

// The figure is the accuracy in percent before the correction, and expected is the sum of both. A
// figure of 0 therefore shows the correction alone.
struct BasicCase {
  const char* name;
  const char* model;
  double figure;
  const char* source;
  double f;
  double zm;
  double expected;
};

class BasicAccuracy : public testing::TestWithParam<BasicCase> {};

TEST_P(BasicAccuracy, AddsTheBandCorrection) {
  const BasicCase& c = GetParam();
  EXPECT_NEAR(getBasicAccuracy(c.model, c.figure, c.source, c.f, c.zm), c.expected, 1e-12);
}

// The figure plus the correction: the first case adds 0.00025 to 0.05. At 300 kHz and 1 kΩ the two
// models part, 0.000816666667 against 0.00125, and a model of another name gets the QUORIN value.
// At the 10R source the model makes no difference: PELKAR and "x" both give 1.5.
INSTANTIATE_TEST_SUITE_P(
    Bands, BasicAccuracy,
    testing::Values(
        BasicCase{"RowJWithEveryFactor", "QUORIN", 0.05, "100R", 10000, 500, 0.05025},
        BasicCase{"Quorin300kBand", "QUORIN", 0.1, "100R", 300000, 1000, 0.100816666667},
        BasicCase{"Pelkar300kBand", "PELKAR", 0.1, "100R", 300000, 1000, 0.10125},
        BasicCase{"QuorinTopBand", "QUORIN", 1, "100R", 10000000, 1000, 1.103},
        BasicCase{"OtherModelTakesQuorinBands", "other", 1, "100R", 10000000, 1000, 1.103},
        BasicCase{"TenOhmNoZ0Term", "QUORIN", 0, "10R", 1000, 1, 0.05},
        BasicCase{"TenOhmTopBand", "PELKAR", 0, "10R", 1000000, 0.1, 1.5},
        BasicCase{"TenOhmAnyModel", "x", 0, "10R", 1000000, 0.1, 1.5},
        BasicCase{"NoGuaranteeFigureIsCorrectionAlone", "QUORIN", 0, "100R", 50000, 50000000,
                  20.000000003},
        BasicCase{"NegativeFrequencyFirstBand", "QUORIN", 0.05, "100R", -5, 500, 0.050225}),
    [](const auto& info) { return info.param.name; });

// An impedance of zero must throw at both sources instead of giving infinity. 300001 Hz is one
// hertz past the last frequency taken for PELKAR in the table above, and 1R is no known source.
TEST(BasicAccuracy, FailuresOfTheAcRule) {
  EXPECT_THROW(getBasicAccuracy("QUORIN", 0.05, "100R", 1000, 0), ZeroDivisionError);
  EXPECT_THROW(getBasicAccuracy("QUORIN", 0.05, "10R", 1000, 0), ZeroDivisionError);
  EXPECT_THROW(getBasicAccuracy("PELKAR", 0.05, "100R", 300001, 500), ValueError);
  EXPECT_THROW(getBasicAccuracy("QUORIN", 0.05, "1R", 1000, 500), ValueError);
}

// The AC rule logs two entries, the DC rule a single one with a line break inside. The figures are
// rounded for the log: the correction 0.00025 shows as 0.0003%, and the sum 0.05025 as 0.050%.
TEST(BasicAccuracy, DebugLines) {
  LogCapture log;
  getBasicAccuracy("QUORIN", 0.05, "100R", 10000, 500);
  getBasicAccuracyRDC(1000);
  EXPECT_THAT(log.lines(),
              ElementsAre("Accuracy: 0.050%", "Basic Accuracy: 0.050% (Correction: 0.0003%)",
                          "Accuracy: 0.100%\nBasic Accuracy: 0.100% (Correction: 0.0001%)"));
}

struct DcCase {
  const char* name;
  double zm;
  double expected;
};

class BasicAccuracyRDC : public testing::TestWithParam<DcCase> {};

TEST_P(BasicAccuracyRDC, TakesTheFigureOfTheBand) {
  EXPECT_NEAR(getBasicAccuracyRDC(GetParam().zm), GetParam().expected, 1e-9);
}

// Each expected value is the band's figure + 0.1/zm + zm · 5e-9. For 1000 Ω that is 0.1 + 0.0001 +
// 0.000005 = 0.100105. The pairs around a border show which side owns it: 10 MΩ itself takes 2 and
// 9999999 Ω takes 0.5; 100 Ω takes 0.1 and 99.9 Ω takes 0.2; 0.3 Ω takes 0.5 and 0.29 Ω takes 2.
INSTANTIATE_TEST_SUITE_P(Resistances, BasicAccuracyRDC,
                         testing::Values(DcCase{"Kilohm", 1000, 0.100105},
                                         DcCase{"TopAccepted", 1e8, 2.500000001},
                                         DcCase{"TenMegohmTakesTwoPercent", 1e7, 2.05000001},
                                         DcCase{"JustBelowTenMegohm", 9999999, 0.550000005},
                                         DcCase{"JustBelowHundred", 99.9, 0.2010015005},
                                         DcCase{"Hundred", 100, 0.1010005},
                                         DcCase{"ThreeTenths", 0.3, 0.8333333348},
                                         DcCase{"BelowThreeTenths", 0.29, 2.3448275876}),
                         [](const auto& info) { return info.param.name; });

TEST(BasicAccuracyRDC, Failures) {
  // Written out with try and catch because the exact text is compared. FAIL is reached only if the
  // call returns. The value lies half an ohm above 1e8, which is still accepted.
  try {
    getBasicAccuracyRDC(100000000.5);
    FAIL() << "no failure";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "RDC impedance out of range (>100MEG).");
  }
  EXPECT_THROW(getBasicAccuracyRDC(0), ZeroDivisionError);
}

struct FactorCase {
  const char* name;
  double input;
  double expected;
};

class SignalLevelFactor : public testing::TestWithParam<FactorCase> {};

TEST_P(SignalLevelFactor, FallsWithinEachBand) {
  EXPECT_DOUBLE_EQ(getKsl(GetParam().input), GetParam().expected);
}

// The first band follows 1 + 0.2/V: 0.01 V gives 1 + 20 = 21, and 0.2 V, its top, gives 2. A
// negative level falls into the same band, so -1 V gives 1 - 0.2 = 0.8. The factor is not
// continuous: it is 1 at 1 V and 2.1 at 1.25 V.
INSTANTIATE_TEST_SUITE_P(
    Levels, SignalLevelFactor,
    testing::Values(FactorCase{"TenMillivolt", 0.01, 21}, FactorCase{"TenthVolt", 0.1, 3},
                    FactorCase{"TopOfFirstBand", 0.2, 2}, FactorCase{"HalfVolt", 0.5, 1.5},
                    FactorCase{"OneVolt", 1, 1}, FactorCase{"AboveOneVolt", 1.25, 2.1},
                    FactorCase{"TwoVolt", 2, 1.5}, FactorCase{"FiveVolt", 5, 2},
                    FactorCase{"TenVolt", 10, 2}, FactorCase{"NegativeVolt", -1, 0.8}),
    [](const auto& info) { return info.param.name; });

// 10 V is the last level accepted. Zero lies below that limit and fails differently, by the
// division through the level.
TEST(SignalLevelFactor, Failures) {
  try {
    getKsl(10.5);
    FAIL() << "no failure";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "Invalid voltage given");
  }
  EXPECT_THROW(getKsl(0), ZeroDivisionError);
}

// A key that is missing throws, where std::map would insert it. Keys are compared with their case,
// and the error text is the key in single quotes.
TEST(FactorMaps, SpeedAndCable) {
  EXPECT_EQ(Kms["slow"], 1);
  EXPECT_EQ(Kms["medium"], 3);
  EXPECT_EQ(Kms["fast"], 8);
  EXPECT_EQ(Kcl["0m"], 1);
  EXPECT_EQ(Kcl["1m"], 1.5);
  try {
    (void)Kms["Slow"];
    FAIL() << "no failure";
  } catch (const KeyError& e) {
    EXPECT_STREQ(e.what(), "'Slow'");
  }
  EXPECT_THROW((void)Kcl["1 m"], KeyError);
  EXPECT_THROW((void)Kcl[""], KeyError);
}

// The entry of a factor map that `key` finds, N for none.
template <std::size_t N>
int placeOf(const FactorMap<N>& map, std::string_view key) {
  // find returns a pointer to the factor inside the map, or null. Comparing addresses and not
  // values tells entries apart even if two had the same factor.
  const double* factor = map.find(key);
  for (std::size_t i = 0; i < N; ++i) {
    if (factor == &map.entries[i].factor) return static_cast<int>(i);
  }
  // A pointer that is neither null nor one of the entries gives -1, which equals no expected place
  // and so fails the test.
  return factor == nullptr ? static_cast<int>(N) : -1;
}

// The settings' words are told apart by their bytes in pairs: every word resolves, and every
// text one byte off (changed, dropped, added, NUL included) is no word, as plain comparison says.
TEST(SettingTexts, EachWordAndNoTextOneByteOff) {
  // The index of a word is the number its resolver must return, and the count of words is the
  // number for unknown. A new enum value needs its word at the same place here.
  struct Resolver {
    std::vector<std::string> words;  // in the order of the enum, then unknown
    int (*resolve)(std::string_view);
  };
  const Resolver resolvers[] = {
      {{"100R", "10R"}, [](std::string_view t) { return static_cast<int>(sourceOf(t)); }},
      {{"QUORIN", "PELKAR"}, [](std::string_view t) { return static_cast<int>(modelOf(t)); }},
      {{"AC", "RDC"}, [](std::string_view t) { return static_cast<int>(modeOf(t)); }},
      {{"Off", "Voltage", "Current"},
       [](std::string_view t) { return static_cast<int>(biasOf(t)); }},
      {{"slow", "medium", "fast"}, [](std::string_view t) { return placeOf(Kms, t); }},
      {{"0m", "1m"}, [](std::string_view t) { return placeOf(Kcl, t); }},
  };
  for (const Resolver& r : resolvers) {
    // Texts that are no setting at all, among them the empty one and two of eight characters, one
    // longer than the longest word.
    std::vector<std::string> texts = {"", "x", "12345678", "Voltage1"};
    for (const std::string& w : r.words) {
      // Runs one past the last character, so that the insertion below also appends. Changing and
      // dropping need a character at i, hence the inner test.
      for (std::size_t i = 0; i <= w.size(); ++i) {
        if (i < w.size()) {
          for (const char c :
               {'\0', 'x', static_cast<char>(w[i] ^ 0x20), static_cast<char>(w[i] + 1)}) {
            std::string changed = w;
            changed[i] = c;
            texts.push_back(changed);
          }
          texts.push_back(w.substr(0, i) + w.substr(i + 1));
        }
        // The pieces are std::string, which carries its length, so an inserted NUL stays part of
        // the text and does not end it.
        for (const char c : {'\0', ' ', 'R'}) texts.push_back(w.substr(0, i) + c + w.substr(i));
      }
      texts.push_back(w);
    }
    for (const std::string& t : texts) {
      // The expected place is worked out by plain comparison, not taken to be unknown, because a
      // changed text can be a word itself: "100R" without one zero is "10R".
      int expected = static_cast<int>(r.words.size());
      for (std::size_t k = 0; k < r.words.size(); ++k) {
        if (t == r.words[k]) expected = static_cast<int>(k);
      }
      EXPECT_EQ(r.resolve(t), expected) << '"' << t << '"';
    }
  }
}

// Only the current bias depends on the frequency: 5 below 1000 Hz, and 2 from 1000 Hz on. The
// words are matched with their case, so "current" is refused.
TEST(BiasFactor, ByModeAndFrequency) {
  EXPECT_EQ(getKb("Off", 10), 1);
  EXPECT_EQ(getKb("Voltage", 10), 2);
  EXPECT_EQ(getKb("Voltage", 1e7), 2);
  EXPECT_EQ(getKb("Current", 999.9), 5);
  EXPECT_EQ(getKb("Current", 1000), 2);
  try {
    getKb("current", 1000);
    FAIL() << "no failure";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "Invalid bias given");
  }
}

// Both ends of the window from 20 to 30 give exactly 1. Outside it the values follow 1 + 0.1 · |t
// - 23|: 19 gives 1.4, 31 gives 1.8 and 0 gives 3.3. The factor therefore jumps at the borders, to
// about 1.3 below 20 and 1.7 above 30.
TEST(TemperatureFactor, WindowAndFormula) {
  EXPECT_EQ(getKt(20), 1);
  EXPECT_EQ(getKt(30), 1);
  EXPECT_DOUBLE_EQ(getKt(19), 1.4);
  EXPECT_DOUBLE_EQ(getKt(31), 1.8);
  EXPECT_DOUBLE_EQ(getKt(0), 3.3);
  EXPECT_NEAR(getKt(19.99), 1.301, 1e-12);
  EXPECT_NEAR(getKt(30.01), 1.701, 1e-12);
}

// Flat at 1 up to 300 kHz, then a straight line to 3 at 10 MHz: 1 + 2 · (f - 300000) / 9700000.
// For 1 MHz that is 1 + 1.4/9.7 = 1.1443.
TEST(FrequencyFactor, ContinuousAt300k) {
  EXPECT_EQ(getKf(299999), 1);
  EXPECT_EQ(getKf(300000), 1);
  EXPECT_NEAR(getKf(1000000), 1.144329896907, 1e-12);
  EXPECT_NEAR(getKf(5000000), 1.969072164948, 1e-12);
  EXPECT_EQ(getKf(10000000), 3);
}

struct CalibrationCase {
  const char* name;
  const char* source;
  const char* range;
  double v;
  double f;
  double impedance;
  double phase;
};

class Calibration : public testing::TestWithParam<CalibrationCase> {};

TEST_P(Calibration, FirstBranchThatHolds) {
  const CalibrationCase& c = GetParam();
  const CalibrationAccuracy cal = getCalibrationAccuracy(c.source, c.range, c.v, c.f);
  EXPECT_EQ(cal.impedance, c.impedance);
  EXPECT_EQ(cal.phase, c.phase);
}

// The branches are tried in order. 2 V still counts as the low level, while 5 V gets the better
// impedance figure at the 300K and 1MEG ranges. A frequency above the last branch gives 0 and 0
// instead of throwing, and at the 10R source even an unknown range text does so.
INSTANTIATE_TEST_SUITE_P(
    Branches, Calibration,
    testing::Values(
        CalibrationCase{"LowLevelTwoMegahertz", "100R", "300K", 1, 2000000, 0.05, 0.025},
        CalibrationCase{"HighLevelAnyFrequency", "100R", "300K", 5, 2000000, 0.03, 0.025},
        CalibrationCase{"LowLevelMegohmRange", "100R", "1MEG", 1, 1000, 0.05, 0.05},
        CalibrationCase{"HighLevelOneMeg", "100R", "1MEG", 5, 1000, 0.03, 0.025},
        CalibrationCase{"HighLevelTenMeg", "100R", "10MEG", 5, 1000, 0.05, 0.05},
        CalibrationCase{"TwoVoltIsLowLevel", "100R", "100R", 2, 8000000, 0.2, 0.05},
        CalibrationCase{"AboveTenMegahertz", "100R", "100R", 1, 12000000, 0, 0},
        CalibrationCase{"TenOhmOneMegahertz", "10R", "1R", 1, 1000000, 0.03, 0.025},
        CalibrationCase{"TenOhmThreeMegahertz", "10R", "1R", 9, 3000000, 0.1, 0.05},
        CalibrationCase{"TenOhmAboveFiveMegahertz", "10R", "anything", 1, 6000000, 0, 0}),
    [](const auto& info) { return info.param.name; });

// The frequency is cut to whole hertz in the log, not rounded: 10000.9 shows as 10000. The result
// of zeros is logged as well, but the call that throws adds no line.
TEST(Calibration, DebugLineAndFailure) {
  LogCapture log;
  getCalibrationAccuracy("100R", "300R", 0.5, 10000.9);
  getCalibrationAccuracy("10R", "1R", 1, 6000000);
  try {
    getCalibrationAccuracy("1R", "1K", 1, 1000);
    FAIL() << "no failure";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "Invalid range");
  }
  EXPECT_THAT(log.lines(),
              ElementsAre("Calibration accuracy 300R@100R (0.500000 V@10000 Hz): 0.030000% "
                          "Impedance / 0.025000\u00b0 Phase",
                          "Calibration accuracy 1R@10R (1.000000 V@6000000 Hz): 0.000000% "
                          "Impedance / 0.000000\u00b0 Phase"));
}

// Six calls leave two lines: the two that throw write nothing, and neither do getKt and getKf. A
// log line added to one of those would fail here.
TEST(FactorDebugLines, WrittenAfterTheResultAndNotOnFailure) {
  LogCapture log;
  getKsl(0.5);
  getKb("Voltage", 1000);
  EXPECT_THROW(getKsl(11), ValueError);
  EXPECT_THROW(getKb("x", 1000), ValueError);
  getKt(10);
  getKf(1e6);
  EXPECT_THAT(log.lines(), ElementsAre("Test Signal Level Factor (Ksl): 1.500000",
                                       "Bias Correction Factor (Kb): 2.000000"));
}

TEST(FactorDebugLines, NoFormattingWhenHidden) {
  LogCapture log(spdlog::level::info);
  getKsl(0.5);
  EXPECT_THAT(log.lines(), IsEmpty());
}

}  // namespace
}  // namespace calcmod
