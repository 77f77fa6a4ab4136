// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/Operations.h"
#include "calcmod/Diagnostics.h"

namespace app {
namespace {

using app::CallError;
using app::ErrorKind;
using app::Json;

// The model's printed lines are not under test here; keep them out of the test's output.
class QuietPrints : public testing::Test {
 protected:
  // setPrintSink hands back the sink it replaces, so installing the empty one and remembering the
  // old one is a single step.
  QuietPrints() : previous_(calcmod::setPrintSink([](std::string_view) {})) {}
  // Puts the former sink back, as it is shared by the whole process and later tests may rely on
  // it.
  ~QuietPrints() override { calcmod::setPrintSink(previous_); }
  const app::Api api_{};

 private:
  // Held from construction to destruction; the sink to be restored.
  calcmod::PrintSink previous_;
};

// One call that must succeed. Both args and result are JSON texts, args being the array of
// positional arguments.
struct ResultCase {
  const char* name;
  const char* op;
  const char* args;
  const char* result;  // JSON
};
// Lets GoogleTest show the case by its name when it fails.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ModelOperationResults : public QuietPrints, public testing::WithParamInterface<ResultCase> {};

TEST_P(ModelOperationResults, TakeTheirFormsAsJson) {
  const ResultCase& c = GetParam();
  // Both sides are compared as parsed values, so the spacing and the spelling of a number in the
  // table do not matter. A CallError thrown here fails the case.
  EXPECT_EQ(app::call(api_, app::Analysis{}, c.op, Json::parse(c.args)), Json::parse(c.result));
}

// Several rows differ in one argument to show its effect: level 1 is a valid point and 1.5 is not,
// and leaving out the last sweep argument gives an upper limit of 10 MHz where false gives 5 MHz.
// A source of 10.0 passes as a whole number, while the failure table below has 10.5 refused.
// FloatToRange turns 2500 into "2K", so the text does not keep the half. The last row gives 1 /
// (2π · 1000 · 0.000001) = 159.155, rounded to three places.
INSTANTIATE_TEST_SUITE_P(
    Operations, ModelOperationResults,
    testing::Values(
        ResultCase{"Accuracy", "getAccuracy",
                   R"([1000,1000,1,"100R","1K","slow",23,"0m","Off","QUORIN","AC"])",
                   "[0.0008015,0.055]"},
        ResultCase{"AccuracyOutOfRange", "getAccuracy",
                   R"([1000,2e7,1,"100R","1K","slow",23,"0m","Off","QUORIN","AC"])", "[0.0,0.0]"},
        ResultCase{"AccuracyNoGuarantee", "getAccuracy",
                   R"([5e7,5e4,20,"100R","30MEG","turbo",23,"0m","Off","QUORIN","AC",true])",
                   "[0.0,0.0]"},
        ResultCase{"ValidPoint", "isValidMeasurementPoint", R"([50,100001,1,"","10R"])", "true"},
        ResultCase{"InvalidPoint", "isValidMeasurementPoint", R"([50,100001,1.5,"","10R"])",
                   "false"},
        ResultCase{"VoltageRange", "getVoltageRange", R"(["100R",5,0])",
                   R"({"name":"D","imp_l":3.0,"imp_h":10.0,"freq_l":0.0,"freq_h":0.0,)"
                   R"("voltage_l":0.05,"voltage_h":10.0,"guaranteed":true})"},
        ResultCase{"NoVoltageRange", "getVoltageRange", R"(["100R",50,2])", "null"},
        ResultCase{"SweepGenerousByDefault", "getMinMaxFrequencyForSweepSettings",
                   "[0.5,10000,100]", "[4.0,10000000.0]"},
        ResultCase{"SweepStrict", "getMinMaxFrequencyForSweepSettings", "[0.5,10000,100,false]",
                   "[4.0,5000000.0]"},
        ResultCase{"SweepSourceAsWholeDouble", "getMinMaxFrequencyForSweepSettings",
                   "[0.5,47.5,10.0]", "[4.0,1000000.0]"},
        ResultCase{"RangeToFloat", "RangeToFloat", R"(["2.2MEG"])", "2200000.0"},
        ResultCase{"FloatToRange", "FloatToRange", "[2500]", R"("2K")"},
        ResultCase{"PageOperation", "calc_imp_cap", R"([1000,0.000001,""])", "159.155"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuietPrints, GetAccuracyAnswersTheFractionAndTheDegreesOfAPoint) {
  const Json r = app::call(
      api_, app::Analysis{}, "getAccuracy",
      Json::parse(R"([100,1e6,1,"100R","100R","slow",23,"0m","Off","QUORIN","AC",false,false])"));
  // The tolerances are half a unit in the last digit written: 5e-9 for eight decimal places here
  // and 5e-7 for six on the next line.
  EXPECT_NEAR(r[0].get<double>(), 0.00231567, 5e-9);
  EXPECT_NEAR(r[1].get<double>(), 0.140489, 5e-7);
}

// One call that must throw a CallError, with the kind and the exact message it has to carry.
struct FailureCase {
  const char* name;
  const char* op;
  const char* args;
  ErrorKind kind;
  const char* message;
};
// As for ResultCase, names the case in GoogleTest's messages.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ModelOperationFailures : public QuietPrints,
                               public testing::WithParamInterface<FailureCase> {};

// Any exception other than CallError is not caught here, and GoogleTest then reports the case as
// failed.
TEST_P(ModelOperationFailures, HaveTheirKindAndMessage) {
  const FailureCase& c = GetParam();
  try {
    app::call(api_, app::Analysis{}, c.op, Json::parse(c.args));
    // Reached only if the call returned. FAIL records the failure and leaves the test function
    // without passing through the catch below.
    FAIL() << "no error";
  } catch (const CallError& e) {
    EXPECT_EQ(e.kind(), c.kind);
    // what() is a C string, so the characters are compared, not the pointers.
    EXPECT_STREQ(e.what(), c.message);
  }
}

// The rows cover errors raised about the arguments and errors that come out of the calculation.
// Names and settings are matched with their case: "Slow" is a missing key though "slow" is valid,
// and "getaccuracy" is unknown. Where arguments 4 and 5 are both numbers instead of texts, the
// message names just the first. Optional arguments show in the count, as in "11 to 13". A JSON
// true or false is required for a flag, so 1 is refused. The messages are compared in full, so
// rewording one means changing its row.
INSTANTIATE_TEST_SUITE_P(
    Operations, ModelOperationFailures,
    testing::Values(
        FailureCase{"ValueError", "getAccuracy",
                    R"([1000,1000,11,"100R","1K","slow",23,"0m","Off","QUORIN","AC"])",
                    ErrorKind::value, "Invalid voltage given"},
        FailureCase{"MissingKey", "getAccuracy",
                    R"([1000,1000,1,"100R","1K","Slow",23,"0m","Off","QUORIN","AC"])",
                    ErrorKind::missing_key, "'Slow'"},
        FailureCase{"ZeroDivision", "getAccuracy",
                    R"([0,1000,1,"100R","1K","slow",23,"0m","Off","QUORIN","RDC"])",
                    ErrorKind::zero_division, "float division by zero"},
        FailureCase{"NotFinite", "getAccuracy",
                    R"([1000,1000,1e-320,"100R","1K","slow",23,"0m","Off","QUORIN","AC"])",
                    ErrorKind::value, "Result is not a finite number"},
        FailureCase{"TooFewArguments", "getAccuracy", "[1,2,3]", ErrorKind::arguments,
                    "getAccuracy takes 11 to 13 arguments (3 given)"},
        FailureCase{"TooManyArguments", "RangeToFloat", R"(["1K","2K"])", ErrorKind::arguments,
                    "RangeToFloat takes 1 arguments (2 given)"},
        FailureCase{"TextForNumber", "getVoltageRange", R"(["100R","50",4])", ErrorKind::arguments,
                    "getVoltageRange: argument 2 (z) must be a number, not string"},
        FailureCase{"FirstWrongArgumentReported", "isValidMeasurementPoint", "[50,1000,1,2,3]",
                    ErrorKind::arguments,
                    "isValidMeasurementPoint: argument 4 (range) must be a text, not number"},
        FailureCase{"NumberForFlag", "getMinMaxFrequencyForSweepSettings", "[0.5,50,100,1]",
                    ErrorKind::arguments,
                    "getMinMaxFrequencyForSweepSettings: argument 4 (generous) must be a "
                    "boolean, not number"},
        FailureCase{"FractionalSource", "getMinMaxFrequencyForSweepSettings", "[0.5,50,10.5]",
                    ErrorKind::arguments,
                    "getMinMaxFrequencyForSweepSettings: argument 3 (r_source) must be a whole "
                    "number, not number"},
        FailureCase{"ArgumentsNotAnArray", "FloatToRange", R"({"value":1})", ErrorKind::arguments,
                    "FloatToRange: arguments must be a JSON array, not object"},
        FailureCase{"SweepMessage", "getMinMaxFrequencyForSweepSettings", "[0.5,0.5,50]",
                    ErrorKind::value,
                    "Could not resolve sweeppair: RSource 50 is not a valid setting."},
        FailureCase{"UnknownOperation", "getaccuracy", "[]", ErrorKind::arguments,
                    "unknown operation 'getaccuracy'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app
