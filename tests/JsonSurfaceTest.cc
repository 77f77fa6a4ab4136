// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "app/JsonSurface.h"
#include "app/Operations.h"

namespace app {
namespace {

// Both roads below use this one object, so a difference between their answers cannot come from how
// it was set up.
const Api kApi;

// Runs one operation and returns the result as text. The arguments are parsed first, so a row
// whose args are not valid JSON throws nlohmann's exception here and never reaches the operation.
// A CallError from the operation passes through to the caller.
std::string call(std::string_view op, const char* args) {
  return jsonText(call(kApi, Analysis{}, op, Json::parse(args)));
}

// The page's road, which writes some answers without a Json value.
std::string answerText(std::string_view op, const char* args) {
  // The parameters match those of call exactly, which lets JsonFailure hold either function in one
  // pointer type.
  return answer(kApi, Analysis{}, op, Json::parse(args)).bytes;
}

// The answer of a calculation whose settings cannot be used: an ordinary result with all seven
// fields set to a text, and not an exception. The tests compare text, so the order of the members
// here matters as much as their values.
constexpr const char* kFailureRecord =
    R"({"imp_acc":"undefined","abs_acc":"undefined","abs_pha":"undefined","upper":"undefined",)"
    R"("lower":"undefined","pha_acc":"undefined","abs_d":"undefined"})";

// One call and its exact answer. args is the text of a JSON array, and result must match byte for
// byte, including the ".0" of whole figures and the order of members.
struct RoundTrip {
  const char* name;
  const char* op;
  const char* args;
  const char* result;
};

class JsonRoundTrip : public testing::TestWithParam<RoundTrip> {};

// Holds both roads to one expected text. The two checks are independent, so a failure shows which
// road departed from it, or that both did.
TEST_P(JsonRoundTrip, AnswersAsThePageReceives) {
  EXPECT_EQ(call(GetParam().op, GetParam().args), GetParam().result);
  EXPECT_EQ(answerText(GetParam().op, GetParam().args), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, JsonRoundTrip,
    testing::Values(
        RoundTrip{"RowJWithEveryFactor", "calculation",
                  R"(["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC",35])",
                  R"({"imp_acc":1.492,"abs_acc":1.522,"abs_pha":0.88,"upper":507.612,)"
                  R"("lower":492.388,"pha_acc":0.8551,"abs_d":0.01536})"},
        RoundTrip{"TextsForNumbers", "calculation",
                  R"(["QUORIN","100R","500","10000","0.5","medium","1m","Voltage","AC","35"])",
                  R"({"imp_acc":1.492,"abs_acc":1.522,"abs_pha":0.88,"upper":507.612,)"
                  R"("lower":492.388,"pha_acc":0.8551,"abs_d":0.01536})"},
        RoundTrip{"WholeFiguresStayNumbers", "calculation",
                  R"(["QUORIN","100R",5e7,5e4,1,"slow","0m","Off","AC",23])",
                  R"({"imp_acc":20.0,"abs_acc":20.05,"abs_pha":11.509,"upper":60025000.001,)"
                  R"("lower":39974999.998,"pha_acc":11.45916,"abs_d":0.20362})"},
        RoundTrip{"FailureRecord", "calculation",
                  R"(["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","ac",35])",
                  kFailureRecord},
        RoundTrip{"BooleanNumberIsFailureRecord", "calculation",
                  R"(["QUORIN","100R",true,10000,0.5,"medium","1m","Voltage","AC",35])",
                  kFailureRecord},
        RoundTrip{"NullNumberIsFailureRecord", "calculation",
                  R"(["QUORIN","100R",500,null,0.5,"medium","1m","Voltage","AC",35])",
                  kFailureRecord},
        RoundTrip{"NumberForTextIsFailureRecord", "calculation",
                  R"(["QUORIN","100R",500,10000,0.5,3,"1m","Voltage","AC",35])", kFailureRecord},
        RoundTrip{"UnreadModelMayBeAnything", "calculation",
                  R"([null,"100R",1000,0,1,"slow","0m","Off","RDC",23])",
                  R"({"imp_acc":0.1,"abs_acc":0.13,"abs_pha":0.082,"upper":1001.301,)"
                  R"("lower":998.699,"pha_acc":0.05736,"abs_d":0.00144})"},
        RoundTrip{"CapacitorReactance", "calc_imp_cap", R"([1000,0.000001,"F"])", "159.155"},
        RoundTrip{"InductorReactance", "calc_imp_ind", R"([1000,0.001,"H"])", "6.283"},
        RoundTrip{"ZeroReactance", "calc_imp_ind", R"([0,0.001,"H"])", "0.0"},
        RoundTrip{"CapacitanceLimits", "calc_back_cap", R"([1000,158.0,160.3,"nF",0.1])",
                  R"({"lower":1007.311,"upper":992.858})"},
        RoundTrip{"InductanceLimits", "calc_back_ind", R"([1000,6.2,6.4,"µH",0.1])",
                  R"({"lower":986.759,"upper":1018.59})"}),
    [](const auto& info) { return info.param.name; });

// One call that must throw a CallError, with the kind and the full message it has to carry.
// Changing the wording of a message means changing its row too.
struct FailedCall {
  const char* name;
  const char* op;
  const char* args;
  ErrorKind kind;
  const char* message;
};

class JsonFailure : public testing::TestWithParam<FailedCall> {};

// Expects the same failure from both roads. An exception of another type is not caught here: it
// ends the test as failed before the second road is tried.
TEST_P(JsonFailure, CarriesKindAndMessage) {
  const FailedCall& c = GetParam();
  using Road = std::string (*)(std::string_view, const char*);
  // The braces convert each function to the common pointer type, so one loop body serves both.
  for (const Road road : {Road{&call}, Road{&answerText}}) {
    try {
      road(c.op, c.args);
      // Reached only when the call returns normally. It records a failure without throwing, so the
      // loop still goes on to the other road.
      ADD_FAILURE() << "no failure";
    } catch (const CallError& e) {
      EXPECT_EQ(e.kind(), c.kind);
      // Compares the characters of the two C strings; EXPECT_EQ would compare their addresses.
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// These rows mark the line between an exception and the failure record. For calculation, a wrong
// number of arguments or a value that is not an array throws, whereas an element of the wrong type
// gives the record tested above. The reactance and limit operations throw for a wrong type as
// well, and do not take "1000" as a number. Messages count arguments from 1, so the "f" that
// stands first in the array is argument 1. Division by zero has a kind of its own: a frequency of
// 0 makes 2πfC zero.
INSTANTIATE_TEST_SUITE_P(
    Calls, JsonFailure,
    testing::Values(
        FailedCall{"TooFewForCalculation", "calculation",
                   R"(["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC"])",
                   ErrorKind::arguments, "calculation takes 10 arguments (9 given)"},
        FailedCall{"TooManyForReactance", "calc_imp_cap", R"([1000,1e-6,"F",1])",
                   ErrorKind::arguments, "calc_imp_cap takes 3 arguments (4 given)"},
        FailedCall{"NoArgumentsForLimits", "calc_back_ind", "[]", ErrorKind::arguments,
                   "calc_back_ind takes 5 arguments (0 given)"},
        FailedCall{"TextForFrequency", "calc_imp_cap", R"(["1000",1e-6,"F"])", ErrorKind::arguments,
                   "calc_imp_cap: argument 1 (f) must be a number, not string"},
        FailedCall{"NullForPhase", "calc_back_cap", R"([1000,158,160,"nF",null])",
                   ErrorKind::arguments,
                   "calc_back_cap: argument 5 (pha_acc) must be a number, not null"},
        FailedCall{"BooleanForInductance", "calc_imp_ind", R"([1000,true,"H"])",
                   ErrorKind::arguments,
                   "calc_imp_ind: argument 2 (L) must be a number, not boolean"},
        FailedCall{"NumberForUnit", "calc_back_cap", R"([1000,158,160,1,0.1])",
                   ErrorKind::arguments,
                   "calc_back_cap: argument 4 (unit) must be a text, not number"},
        FailedCall{"CalculationNotOnAnArray", "calculation", R"({"imp":1})", ErrorKind::arguments,
                   "calculation: arguments must be a JSON array, not object"},
        FailedCall{"TooManyForCalculation", "calculation",
                   R"(["QUORIN","100R",500,1e4,0.5,"medium","1m","Voltage","AC",35,1])",
                   ErrorKind::arguments, "calculation takes 10 arguments (11 given)"},
        FailedCall{"NotAnArray", "calc_imp_cap", R"({"f":1000})", ErrorKind::arguments,
                   "calc_imp_cap: arguments must be a JSON array, not object"},
        FailedCall{"UnknownOperation", "getKsl", "[1]", ErrorKind::arguments,
                   "unknown operation 'getKsl'"},
        FailedCall{"ZeroDivisor", "calc_imp_cap", R"([0,1e-6,"F"])", ErrorKind::zero_division,
                   "float division by zero"},
        FailedCall{"RightAngleCapacitance", "calc_back_cap", R"([1000,158,160,"nF",90])",
                   ErrorKind::zero_division, "float division by zero"}),
    [](const auto& info) { return info.param.name; });

// Builds the error directly, without a call, to fix the form of the object alone. The kind is
// written as its name and not as the number of the enumerator, and it comes before the message.
TEST(JsonFailure, ErrorObjectForTheBridges) {
  const CallError error(ErrorKind::zero_division, "float division by zero");
  EXPECT_EQ(errorObject(error).dump(),
            R"({"kind":"zero_division","message":"float division by zero"})");
}

}  // namespace
}  // namespace app
