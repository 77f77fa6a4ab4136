// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/Analysis.h"
#include "app/JsonSurface.h"
#include "app/Operations.h"
#include "calcmod/CalcMod.h"

namespace app {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::IsEmpty;

// Both objects are const and shared by the tests, so no test can leave a changed state behind for
// another.
const Api kApi;
const Analysis kAnalysis;

// The arguments are given as JSON text, so a case can hold forms that the typed Settings calls
// further down do not show, such as a number sent as text. A CallError passes through to the
// caller.
Json assessJson(const char* args) {
  return call(Api{}, kAnalysis, "assessment", Json::parse(args));
}

// One point with the answer expected for it. The reasons must match in number as well as in order,
// so an empty list means that no reason may be given.
struct VerdictCase {
  const char* name;
  const char* args;
  Verdict verdict;
  std::vector<std::string> reasonParts;  // one part of each reason, in order
  double levelMin, levelMax;             // NaN: no permitted level
};

class AssessmentVerdict : public testing::TestWithParam<VerdictCase> {};

// NaN compares unequal even to itself, so the test has to ask std::isnan and cannot compare with
// this constant.
constexpr double kNone = std::nan("");

// Each case is run through the assessment and then through the plain calculation with the same
// arguments, so the verdict, the reasons, the permitted level and the figures are checked against
// one another.
TEST_P(AssessmentVerdict, SaysWhatHoldsAndWhy) {
  const VerdictCase& c = GetParam();
  const Json a = assessJson(c.args);
  EXPECT_EQ(a["verdict"], toString(c.verdict));
  // A wrong number of reasons ends the test here, before the loop could index past the end of the
  // list, and prints the reasons that were given.
  ASSERT_EQ(a["reasons"].size(), c.reasonParts.size()) << a["reasons"].dump();
  for (std::size_t i = 0; i < c.reasonParts.size(); ++i) {
    EXPECT_THAT(a["reasons"][i].get<std::string>(), HasSubstr(c.reasonParts[i]));
  }
  if (std::isnan(c.levelMin)) {
    EXPECT_TRUE(a["permitted_level"].is_null());
  } else {
    // The limits are compared exactly: they are expected to be the very values of the level range,
    // not results of arithmetic.
    EXPECT_EQ(a["permitted_level"]["min"], c.levelMin);
    EXPECT_EQ(a["permitted_level"]["max"], c.levelMax);
  }
  // The record is the one of calculation (but below absolute zero), and only `outside` has no
  // breakdown.
  const Json calculation = call(kApi, Analysis{}, "calculation", Json::parse(c.args));
  // An outside point has undefined figures. It is not compared with the calculation, because below
  // absolute zero the calculation still answers with numbers.
  if (c.verdict == Verdict::outside) {
    EXPECT_EQ(a["result"]["imp_acc"], "undefined");
  } else {
    EXPECT_EQ(a["result"], calculation);
  }
  // The two sides are compared as booleans, which checks both directions: an outside point has no
  // breakdown, and any other verdict must have one.
  EXPECT_EQ(a["breakdown"].is_null(), c.verdict == Verdict::outside);
}

// An outside point can still have a permitted level: below absolute zero, or past the frequency
// limit of PELKAR, the range from 10 mV to 10 V is given. Text in a number's place, such as "5k",
// gives the verdict outside and not an argument error. EveryCauseAtOnce shows that the reasons add
// up and do not stop at the first. The names become part of the test names, so they must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Points, AssessmentVerdict,
    testing::Values(
        VerdictCase{"RowJWithEveryFactor",
                    R"(["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC",35])",
                    Verdict::guaranteed,
                    {},
                    0.01,
                    10},
        VerdictCase{
            "RowWithoutGuarantee",
            R"(["QUORIN","100R",5e7,5e4,1,"slow","0m","Off","AC",23])",
            Verdict::no_guarantee,
            {"Row P", "No voltage range of the 100 \u03a9 source holds 50 M\u03a9 at 50 kHz"},
            kNone,
            kNone},
        // The DC rows of the 10 Ω source end below 100 Ω, its measurement ranges at 105 Ω.
        VerdictCase{"ResistanceWithoutDcLevelRow",
                    R"(["QUORIN","10R",102,1000,5,"medium","0m","Off","RDC",23])",
                    Verdict::no_guarantee,
                    {"No voltage range of the 10 \u03a9 source holds 102 \u03a9 at DC"},
                    kNone,
                    kNone},
        VerdictCase{"HighestDcResistanceHasNoLevelRow",
                    R"(["QUORIN","100R",1e8,1000,1,"slow","0m","Off","RDC",23])",
                    Verdict::no_guarantee,
                    {"holds 100 M\u03a9 at DC"},
                    kNone,
                    kNone},
        VerdictCase{"HighFrequencyRowWithoutGuarantee",
                    R"(["QUORIN","100R",0.2,7e6,1,"slow","0m","Off","AC",23])",
                    Verdict::no_guarantee,
                    {"Row U", "holds 200 m\u03a9 at 7 MHz"},
                    kNone,
                    kNone},
        VerdictCase{"LevelAboveTheVoltageRange",
                    R"(["QUORIN","10R",50,1e6,1.5,"medium","0m","Off","AC",23])",
                    Verdict::level_not_permitted,
                    {"from 10 mV to 1 V"},
                    0.01,
                    1},
        VerdictCase{"TenVoltsAtTheLowSource",
                    R"(["QUORIN","10R",50,1e6,10,"medium","0m","Off","AC",23])",
                    Verdict::level_not_permitted,
                    {"10 V is not permitted"},
                    0.01,
                    1},
        VerdictCase{"DcResistanceUsesTheDcRows",
                    R"(["QUORIN","100R",5,1e6,0.01,"slow","0m","Off","RDC",23])",
                    Verdict::level_not_permitted,
                    {"from 50 mV to 10 V"},
                    0.05,
                    10},
        VerdictCase{"AccuracyOfHundredsOfPercent",
                    R"(["QUORIN","10R",0.3,4,0.01,"fast","0m","Current","AC",23])",
                    Verdict::beyond_meaning,
                    {"308.03 %", "from 50 mV to 2 V"},
                    0.05,
                    2},
        VerdictCase{"AtAbsoluteZero",
                    R"(["QUORIN","100R",1000,1000,1,"slow","0m","Off","AC",-273.15])",
                    Verdict::guaranteed,
                    {},
                    0.01,
                    10},
        VerdictCase{"BelowAbsoluteZero",
                    R"(["QUORIN","100R",1000,1000,1,"slow","0m","Off","AC",-300])",
                    Verdict::outside,
                    {"-300 \u00b0C is below absolute zero (-273.15 \u00b0C)"},
                    0.01,
                    10},
        VerdictCase{"ModelEndsBelowTheFrequency",
                    R"(["PELKAR","100R",500,500000,1,"medium","0m","Off","AC",23])",
                    Verdict::outside,
                    {"PELKAR is specified up to 300 kHz at the 100 \u03a9 source; QUORIN reaches "
                     "10 MHz"},
                    0.01,
                    10},
        VerdictCase{"EveryCauseAtOnce",
                    R"(["QUORIN","100R",1e3,1,0,"fastest","2m","on","AC",23])",
                    Verdict::outside,
                    {"from 4 Hz", "0 V", "\"fastest\" is not one of slow, medium, fast",
                     "\"2m\" is not one of 0m, 1m", "\"on\""},
                    kNone,
                    kNone},
        VerdictCase{"ImpedanceBeyondTheTables",
                    R"(["QUORIN","10R",200,1000,1,"slow","0m","Off","AC",23])",
                    Verdict::outside,
                    {"from 10 m\u03a9 to below 100 \u03a9"},
                    kNone,
                    kNone},
        VerdictCase{"ResistanceAboveTheDcLimit",
                    R"(["QUORIN","100R",2e8,0,1,"slow","0m","Off","RDC",23])",
                    Verdict::outside,
                    {"up to 100 M\u03a9"},
                    kNone,
                    kNone},
        VerdictCase{"ResistanceOutsideTheMeasurementRanges",
                    R"(["QUORIN","10R",200,0,20,"slow","0m","Off","RDC",23])",
                    Verdict::outside,
                    {"from 10 m\u03a9 to 105 \u03a9", "up to 10 V"},
                    kNone,
                    kNone},
        VerdictCase{"UnknownTexts",
                    R"(["QUORIN","1R",500,1000,1,"slow","0m","Off","dc",23])",
                    Verdict::outside,
                    {"mode \"dc\"", "source impedance \"1R\""},
                    kNone,
                    kNone},
        VerdictCase{"NumbersThatAreNot",
                    R"(["QUORIN","100R","5k","inf",1,"slow","0m","Off","AC","nan"])",
                    Verdict::outside,
                    {"impedance is not a number", "frequency is not a finite number",
                     "temperature is not a finite number"},
                    kNone,
                    kNone}),
    [](const auto& info) { return info.param.name; });

// What a figure reads as where it has lost its meaning: the one rule the tool and the page show.
TEST(AssessmentFigures, ReadAsNotMeaningfulWhereTheyHaveLostIt) {
  struct Case {
    Field field;
    double value;
    Verdict verdict;
    const char* instead;  // nullptr: the number reads as itself
  };
  // The pairs pin the edges. A phase accuracy of 90 is replaced and 89.99 is not; a lower limit
  // has to be above 0; a negative abs_d is replaced even where the verdict is guaranteed. Beyond
  // meaning, the phase and D figures go whatever their size, while abs_acc and upper stay as
  // numbers.
  const Case cases[] = {
      {Field::abs_pha, 0.88, Verdict::guaranteed, nullptr},
      {Field::abs_pha, 0.88, Verdict::beyond_meaning, "not meaningful"},
      {Field::pha_acc, 90, Verdict::no_guarantee, "not meaningful"},
      {Field::pha_acc, 89.99, Verdict::no_guarantee, nullptr},
      {Field::abs_d, -0.06, Verdict::guaranteed, "not meaningful"},
      {Field::abs_d, 0.2, Verdict::beyond_meaning, "not meaningful"},
      {Field::abs_acc, 308.03, Verdict::beyond_meaning, nullptr},
      {Field::upper, 1.2, Verdict::beyond_meaning, nullptr},
      {Field::lower, 0, Verdict::beyond_meaning, "no lower limit"},
      {Field::lower, -0.62, Verdict::beyond_meaning, "no lower limit"},
      {Field::lower, 0.001, Verdict::guaranteed, nullptr},
  };
  for (const Case& c : cases) {
    const auto instead = figureInstead(c.field, c.value, c.verdict);
    // Whether there is a text is checked first. The text itself is compared only when both sides
    // have one, so a mismatch is reported without reading an empty optional or a null pointer.
    EXPECT_EQ(instead.has_value(), c.instead != nullptr) << info(c.field).name << " " << c.value;
    if (instead && c.instead) {
      EXPECT_EQ(*instead, c.instead) << info(c.field).name;
    }
  }
}

// The answer names each figure that is no figure, with its text, so that no surface re-applies
// the rule; a point with ordinary figures and an outside point name none.
// Each setting out of its span is named with the reason about it, so a surface can show the
// reason at that setting's field; settings within their spans are not named.
struct AtSettingCase {
  const char* name;
  const char* args;
  // The names are those of the members of Settings. An empty list means that no setting may be
  // named.
  std::vector<std::pair<std::string, std::string>> at;  // setting, a part of its reason
};

class AssessmentAtSetting : public testing::TestWithParam<AtSettingCase> {};

// The equal sizes and the lookup of each expected name together prove that exactly the expected
// settings are named, with none left over.
TEST_P(AssessmentAtSetting, NamesTheSettingsOutOfTheirSpan) {
  const AtSettingCase& c = GetParam();
  const Json a = assessJson(c.args);
  ASSERT_EQ(a["at_setting"].size(), c.at.size()) << a["at_setting"].dump();
  for (const auto& [setting, part] : c.at) {
    // The assertion ends the test before a member that is not there would be read.
    ASSERT_TRUE(a["at_setting"].contains(setting)) << a["at_setting"].dump();
    const std::string reason = a["at_setting"][setting].get<std::string>();
    EXPECT_THAT(reason, HasSubstr(part));
    // The same text is among the reasons, not a second wording.
    EXPECT_THAT(a["reasons"].get<std::vector<std::string>>(), testing::Contains(reason));
  }
}

// The level has three different reasons: 20 V is above what the instrument reaches, 0.001 V is a
// level this point does not permit, and 0 V is not specified at all. ImpedanceAndLevel shows two
// settings named at once, each with its own reason.
INSTANTIATE_TEST_SUITE_P(
    Points, AssessmentAtSetting,
    testing::Values(
        AtSettingCase{
            "Guaranteed", R"(["QUORIN","100R",1000,1000,1,"medium","0m","Off","AC",23])", {}},
        AtSettingCase{"LevelAboveTheInstrument",
                      R"(["QUORIN","100R",1000,1000,20,"medium","0m","Off","AC",23])",
                      {{"test_volt", "specified up to 10 V"}}},
        AtSettingCase{"LevelNotPermittedHere",
                      R"(["QUORIN","100R",1000,1000,0.001,"medium","0m","Off","AC",23])",
                      {{"test_volt", "not permitted here"}}},
        AtSettingCase{"ZeroLevel",
                      R"(["QUORIN","100R",1000,1000,0,"medium","0m","Off","AC",23])",
                      {{"test_volt", "0 V is not specified"}}},
        AtSettingCase{"FrequencyAboveTheModel",
                      R"(["QUORIN","100R",1000,15e6,1,"medium","0m","Off","AC",23])",
                      {{"freq", "up to 10 MHz"}}},
        AtSettingCase{"ImpedanceAndLevel",
                      R"(["QUORIN","100R",1e9,1000,1000,"medium","0m","Off","AC",23])",
                      {{"imp", "must lie from"}, {"test_volt", "up to 10 V"}}},
        AtSettingCase{"DcResistanceTooHigh",
                      R"(["QUORIN","100R",1e9,1000,1,"medium","0m","Off","RDC",23])",
                      {{"imp", "DC resistance is specified up to"}}},
        AtSettingCase{"BelowAbsoluteZero",
                      R"(["QUORIN","100R",1000,1000,1,"medium","0m","Off","AC",-300])",
                      {{"temperature", "below absolute zero"}}},
        AtSettingCase{"Unreadable",
                      R"(["QUORIN","100R","abc",1000,1,"medium","0m","Off","AC",23])",
                      {{"imp", "not a number"}}}),
    [](const testing::TestParamInfo<AtSettingCase>& info) { return std::string(info.param.name); });

TEST(AssessmentJson, SaysWhatFiguresReadAsInstead) {
  const Json beyond = assessJson(R"(["QUORIN","10R",0.3,4,0.01,"fast","0m","Current","AC",23])");
  ASSERT_EQ(beyond["verdict"], "beyond_meaning");
  EXPECT_EQ(beyond["instead"]["abs_pha"], "not meaningful");
  EXPECT_EQ(beyond["instead"]["pha_acc"], "not meaningful");
  EXPECT_EQ(beyond["instead"]["abs_d"], "not meaningful");
  EXPECT_FALSE(beyond["instead"].contains("abs_acc"));
  // The expectation is taken from the figure in the same answer: the text for lower must be there
  // exactly when the figure is not above 0. The check therefore holds for either sign.
  EXPECT_EQ(beyond["instead"].contains("lower"), !(beyond["result"]["lower"].get<double>() > 0));
  const Json worked =
      assessJson(R"(["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC",35])");
  // With nothing to replace, the member is an empty object and not null, so a reader can look up a
  // figure without checking first. The outside point below answers in the same way.
  EXPECT_EQ(worked["instead"], Json::object());
  const Json outside = assessJson(R"(["PELKAR","100R",500,500000,1,"slow","0m","Off","AC",23])");
  ASSERT_EQ(outside["verdict"], "outside");
  EXPECT_EQ(outside["instead"], Json::object());
}

TEST(AssessmentBreakdown, RowJMultipliesOut) {
  // The settings are those of the case RowJWithEveryFactor, given here as typed values so that the
  // breakdown can be read member by member.
  const Assessment a = kAnalysis.assessment(
      Settings{"QUORIN", "100R", 500.0, 10000.0, 0.5, "medium", "1m", "Voltage", "AC", 35.0});
  ASSERT_TRUE(a.breakdown);
  const Breakdown& b = *a.breakdown;
  ASSERT_TRUE(b.accuracy_range);
  EXPECT_EQ(b.accuracy_range->table, "accuracy_ranges_100R");
  EXPECT_EQ(b.accuracy_range->name, "J");
  EXPECT_EQ(b.accuracy_range->row_class, "main");
  EXPECT_EQ(b.figure, 0.05);
  // The basic accuracy is the row's figure plus this correction: 0.05 + 0.00025 = 0.05025 %.
  EXPECT_DOUBLE_EQ(b.correction, 0.00025);
  EXPECT_EQ(b.basic, b.figure + b.correction);
  // The factors multiply to 1.5 × 3 × 1.5 × 2 × 2.2 × 1 = 29.7, so a basic accuracy of 0.05025 %
  // becomes 1.492425 %.
  EXPECT_THAT((std::vector{b.ksl, b.kms, b.kcl, b.kb, b.kt, b.kf}),
              testing::Pointwise(testing::DoubleEq(), std::vector{1.5, 3.0, 1.5, 2.0, 2.2, 1.0}));
  // The range is chosen by the impedance: 500 Ω lies between its ends of 270 and 1000 Ω.
  EXPECT_EQ(b.measurement_range, "300R");
  EXPECT_EQ(b.range_low, 270);
  EXPECT_EQ(b.range_high, 1000);
  EXPECT_EQ(b.calibration_impedance, 0.03);
  EXPECT_EQ(b.calibration_phase, 0.025);
  // The product is formed in this order because the next checks are exact, and floating-point
  // multiplication in another order may differ in the last bit.
  const double imp_acc = b.basic * b.ksl * b.kms * b.kcl * b.kb * b.kt * b.kf;
  EXPECT_EQ(b.unrounded[0], imp_acc);
  // The calibration part is added after the factors and is not scaled by them: 1.492425 + 0.03 =
  // 1.522425 %.
  EXPECT_EQ(b.unrounded[1], imp_acc + b.calibration_impedance);
  // The figures stand in the order of the fields, from imp_acc to abs_d. The limits follow from
  // the absolute accuracy: 500 Ω ± 1.522425 % gives 507.612 and 492.388 Ω. The phase adds its
  // calibration part in the same way: 0.8551 + 0.025 = 0.8801, rounded to 0.88.
  EXPECT_EQ(b.rounded, (Figures{1.492, 1.522, 0.88, 507.612, 492.388, 0.8551, 0.01536}));
}

// Below absolute zero the model's Kt still gives figures, which calculation answers; the
// assessment says there is no such temperature. Far above, the verdict is the model's, with its
// Kt in the breakdown.
TEST(AssessmentTemperature, AbsoluteZeroIsTheEdge) {
  const Assessment below = kAnalysis.assessment(
      Settings{"QUORIN", "100R", 1000.0, 1000.0, 1.0, "slow", "0m", "Off", "AC", -300.0});
  EXPECT_EQ(below.verdict, Verdict::outside);
  EXPECT_FALSE(below.result.defined);
  EXPECT_FALSE(below.breakdown);
  // The same settings go to the plain calculation, which does answer. The limit thus belongs to
  // the assessment alone, and the calculation's results stay as they are.
  EXPECT_TRUE(
      kApi.calculation("QUORIN", "100R", 1000.0, 1000.0, 1.0, "slow", "0m", "Off", "AC", -300.0)
          .defined);

  const Assessment hot = kAnalysis.assessment(
      Settings{"QUORIN", "100R", 1000.0, 1000.0, 1.0, "slow", "0m", "Off", "AC", 1000.0});
  ASSERT_TRUE(hot.breakdown);
  EXPECT_DOUBLE_EQ(hot.breakdown->kt, 98.7);  // 1 + 0.1 × (1000 − 23)
  // A large Kt alone does not change the verdict: the temperature is checked against absolute
  // zero, and at 1000 °C the figures are still given as guaranteed.
  EXPECT_EQ(hot.verdict, Verdict::guaranteed);
  EXPECT_EQ(hot.result.imp_acc, 4.95);  // 0.05015 % × 98.7, rounded
}

TEST(AssessmentBreakdown, DcResistanceHasNoAccuracyRow) {
  // A frequency of 0 is accepted in RDC mode, whereas the AC cases above have a lower limit of 4
  // Hz.
  const Assessment a = kAnalysis.assessment(
      Settings{"QUORIN", "100R", 1000.0, 0.0, 1.0, "slow", "0m", "Off", "RDC", 23.0});
  ASSERT_TRUE(a.breakdown);
  // The row is an empty optional while the breakdown itself exists, so code that reads the row has
  // to check it separately. In JSON it becomes null, as the last check shows.
  EXPECT_FALSE(a.breakdown->accuracy_range);
  EXPECT_EQ(a.breakdown->figure, 0.1);
  EXPECT_EQ(a.breakdown->measurement_range, "1K");
  EXPECT_EQ(
      assessJson(R"(["QUORIN","100R",1000,0,1,"slow","0m","Off","RDC",23])")["breakdown"]
                                                                            ["accuracy_range"],
      nullptr);
}

// The calculation and the accuracy evaluation are one composition: where the evaluation's
// options change nothing (a main row, Kf applied, a phase above the floor, the selected range),
// they give the same absolute figures.
TEST(Compositions, CalculationAndEvaluationAgree) {
  // Counts the points that get past the two skips in the loop, for the check at its end.
  int compared = 0;
  for (const char* device : {"QUORIN", "PELKAR"}) {
    for (const char* source : {"100R", "10R"}) {
      // The steps are geometric, so a few dozen points per source span the decades of impedance
      // and frequency without landing on round values only.
      for (double z = 0.01; z < 1e8; z *= 3.7) {
        for (double f = 4; f <= 1e7; f *= 4.3) {
          const Assessment a = kAnalysis.assessment(
              Settings{device, source, z, f, 0.7, "fast", "1m", "Current", "AC", 27.0});
          // A point outside the specification has no breakdown and is passed over; this has to be
          // tested before the row is read. Rows of another class are left out because the
          // evaluation's options could change their result.
          if (!a.breakdown || a.breakdown->accuracy_range->row_class != "main") continue;
          const Breakdown& b = *a.breakdown;
          if (b.unrounded[static_cast<int>(Field::pha_acc)] < 0.03) continue;
          // The measurement range is taken from the breakdown, so the evaluation works in the
          // range that the assessment selected and not in one of its own.
          const auto [impedance, phase] = calcmod::getAccuracy(
              z, f, 0.7, source, b.measurement_range, "fast", 27, "1m", "Current", device, "AC");
          // The evaluation gives the impedance accuracy as a fraction, the breakdown in percent:
          // 1.5 % is 0.015. The phase is in the same unit on both sides and needs no conversion.
          EXPECT_EQ(impedance, b.unrounded[static_cast<int>(Field::abs_acc)] / 100)
              << z << " " << f;
          EXPECT_EQ(phase, b.unrounded[static_cast<int>(Field::abs_pha)]) << z << " " << f;
          ++compared;
        }
      }
    }
  }
  // The skips could leave out every point and the loop would still pass, so a minimum number of
  // comparisons is required.
  EXPECT_GT(compared, 100);
}

TEST(AssessmentArguments, WrongFormsAreArgumentErrors) {
  // In turn: one argument too few, one too many, null for a text, a boolean and an array for a
  // number, and an object in place of the array. These are faults of form and throw, unlike values
  // that are merely out of range, which are answered with a verdict.
  const char* calls[] = {
      R"(["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC"])",
      R"(["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC",35,1])",
      R"([null,"100R",500,10000,0.5,"medium","1m","Voltage","AC",35])",
      R"(["QUORIN","100R",true,10000,0.5,"medium","1m","Voltage","AC",35])",
      R"(["QUORIN","100R",500,[1],0.5,"medium","1m","Voltage","AC",35])",
      R"({"device":"QUORIN"})",
  };
  for (const char* args : calls) {
    try {
      assessJson(args);
      ADD_FAILURE() << args;
    } catch (const CallError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::arguments) << args;
    }
  }
}

// A deeply nested argument is refused before anything recursive reads it.
TEST(JsonSurfaceNesting, DeepArgumentsAreRefused) {
  // The nesting is built from the inside out, and each level is moved into the next. Copying
  // instead would repeat all the inner levels at every step.
  Json args = Json::array();
  for (int i = 0; i < 100000; ++i) {
    Json outer = Json::array();
    outer.push_back(std::move(args));
    args = std::move(outer);
  }
  // The operations take different arguments, yet each must give the nesting message and not one
  // about its own parameters, which shows that the depth is checked before they are looked at.
  for (const char* op : {"calculation", "assessment", "grid", "calc_imp_cap"}) {
    try {
      answer(kApi, kAnalysis, op, args);
      ADD_FAILURE() << op;
    } catch (const CallError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::arguments) << op;
      EXPECT_THAT(e.what(), HasSubstr("nested deeper")) << op;
    }
  }
}

TEST(JsonAnswer, NumbersInTheirShortestText) {
  const Answer a = answer(kApi, kAnalysis, "calculation",
                          Json::parse(R"(["PELKAR","100R",19916,100000,0.7,"medium","0m",)"
                                      R"("Voltage","AC",28])"));
  EXPECT_FALSE(a.binary);
  // Looking for "999" catches a figure written with the tail of its binary value, such as
  // 1.0213699999999999 in place of 1.02137.
  EXPECT_THAT(a.bytes, AllOf(HasSubstr(R"("pha_acc":1.02137,)"), testing::Not(HasSubstr("999"))));
  // An answer can be a bare number and not an object. A zero of type double keeps its decimal
  // point.
  EXPECT_EQ(answer(kApi, kAnalysis, "calc_imp_ind", Json::parse(R"([0,0.001,"H"])")).bytes, "0.0");
}

TEST(JsonWriter, WritesTheShortestRoundTrip) {
  struct Case {
    Json value;
    const char* text;
  };
  // The first literal is the same double as 1.02137, so the shorter text loses nothing. A whole
  // double keeps ".0" while an integer has none, NaN becomes null and negative zero keeps its
  // sign. The byte 0xff is not valid UTF-8 and is written as the replacement character U+FFFD. In
  // the last case b stays before a: members keep their order and are not sorted.
  const Case cases[] = {
      {1.0213699999999999, "1.02137"},
      {20.0, "20.0"},
      {5e-05, "5e-05"},
      {1e16, "1e+16"},
      {std::nan(""), "null"},
      {-0.0, "-0.0"},
      {Json(42), "42"},
      {Json("a\"b\xff"), "\"a\\\"b\xef\xbf\xbd\""},
      {Json::parse(R"({"b":[1,2.5,null,true],"a":"x"})"), R"({"b":[1,2.5,null,true],"a":"x"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(jsonText(c.value), c.text);
  EXPECT_THAT(
      assessJson(R"(["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC",35])")["reasons"],
      IsEmpty());
}

}  // namespace
}  // namespace app
