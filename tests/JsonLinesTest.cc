// SPDX-License-Identifier: MIT
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "JsonLines.h"
#include "JsonText.h"
#include "PointMix.h"
#include "app/JsonSurface.h"
#include "app/JsonWriter.h"
#include "app/Operations.h"
#include "calcmod/Diagnostics.h"

namespace cli {
namespace {

// Checks that answerJsonLine turns one input record into one line of JSON, either a result or an
// error with its kind and message. Fixed lines are compared with answers written out in full, and
// calculation lines with what the JSON surface gives for the same request. A last test builds
// requests from seeded points and sends each down two roads, the quick one read by
// readCalculationRequest and the general one forced by an extra member, and expects equal bytes.
// Tests that run calculations swap calcmod's print sink and put the earlier one back, because it
// is state shared between tests.
constexpr std::size_t kMaxLength = 200;

struct LineCase {
  const char* name;
  std::string line;
  const char* answer;  // without the line break
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the fields,
// which matters for the case whose line holds 100000 brackets.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class JsonLineAnswers : public testing::TestWithParam<LineCase> {
 protected:
  // setPrintSink hands back the sink it replaces, so one call both silences the output and saves
  // what the destructor has to restore.
  JsonLineAnswers() : previous_(calcmod::setPrintSink([](std::string_view) {})) {}
  // Restoring here rather than in the test body also covers a body that is left early.
  ~JsonLineAnswers() override { calcmod::setPrintSink(previous_); }

 private:
  calcmod::PrintSink previous_;
};

TEST_P(JsonLineAnswers, OneOutputLinePerInputLine) {
  const app::Api api;
  // Text already in the buffer shows that the answer is appended and that earlier answers stay as
  // they were.
  std::string out = "before\n";
  answerJsonLine(api, Record{GetParam().line, 7, false}, kMaxLength, out);
  EXPECT_EQ(out, std::string("before\n") + GetParam().answer + "\n");
}

// A calculation that cannot be done, such as one with the mode "ac" in lower case, is still a
// result, with "undefined" in each field. Errors raised inside an operation, such as a zero
// division, carry no line number, while unknown names, wrong argument counts and unreadable input
// do. The x( delimiter is needed where the expected text has a closing parenthesis followed by a
// quote, which would end a plain raw string.
INSTANTIATE_TEST_SUITE_P(
    Lines, JsonLineAnswers,
    testing::Values(
        LineCase{"WorkedExample",
                 R"({"op": "calculation", "args": ["QUORIN", "100R", 500, 10000, 0.5, "medium",)"
                 R"( "1m", "Voltage", "AC", 35]})",
                 R"({"result":{"imp_acc":1.492,"abs_acc":1.522,"abs_pha":0.88,"upper":507.612,)"
                 R"("lower":492.388,"pha_acc":0.8551,"abs_d":0.01536}})"},
        LineCase{"FailureRecordIsAResult",
                 R"({"op":"calculation","args":["QUORIN","100R",500,10000,0.5,"medium","1m",)"
                 R"("Voltage","ac",35]})",
                 R"({"result":{"imp_acc":"undefined","abs_acc":"undefined","abs_pha":)"
                 R"("undefined","upper":"undefined","lower":"undefined","pha_acc":"undefined",)"
                 R"("abs_d":"undefined"}})"},
        LineCase{"EscapedTextTakesTheGeneralParser",
                 R"({"op":"calc_back_cap","args":[1000,158.0,160.3,"\u00b5F",0.1]})",
                 R"({"result":{"lower":1.007,"upper":0.993}})"},
        LineCase{"ModelOperation", R"({"op":"FloatToRange","args":[0.96]})",
                 R"({"result":"1.0R"})"},
        LineCase{"ValueError", R"({"op":"RangeToFloat","args":["10k"]})",
                 R"({"error":{"kind":"value","message":"Invalid range designation \"10k\""}})"},
        LineCase{"ZeroDivision", R"({"op":"calc_imp_cap","args":[0,1,""]})",
                 R"({"error":{"kind":"zero_division","message":"float division by zero"}})"},
        LineCase{"MissingKey",
                 R"({"op":"getAccuracy","args":[1000,1000,1,"100R","1K","turbo",23,"0m","Off",)"
                 R"("QUORIN","AC"]})",
                 R"({"error":{"kind":"missing_key","message":"'turbo'"}})"},
        LineCase{"WrongArgumentCount", R"({"op":"calc_imp_ind","args":[1000]})",
                 R"({"error":{"kind":"arguments","message":"line 7: calc_imp_ind takes 3 )"
                 R"x(arguments (1 given)"}})x"},
        LineCase{"UnknownOperation", R"({"op":"calc","args":[]})",
                 R"({"error":{"kind":"arguments","message":"line 7: unknown operation 'calc'"}})"},
        LineCase{
            "NotJson", "op=calculation",
            R"({"error":{"kind":"input","message":"line 7: not valid JSON: malformed JSON"}})"},
        LineCase{"NumberBeyondADouble",
                 R"({"op":"calculation","args":["QUORIN","100R",500,1e999,0.5,"medium","1m",)"
                 R"("Voltage","AC",35]})",
                 R"({"error":{"kind":"input","message":"line 7: not valid JSON: a malformed )"
                 R"(number, or one beyond the range of a double"}})"},
        LineCase{"NestedFiftyThousandDeep",
                 "{\"op\":\"calc_imp_cap\",\"args\":[1000,1e-6," + std::string(50000, '[') +
                     std::string(50000, ']') + "]}",
                 R"({"error":{"kind":"input","message":"line 7: not valid JSON: nested deeper )"
                 R"(than 33 levels"}})"},
        LineCase{"Empty", "   ", R"({"error":{"kind":"input","message":"line 7: empty line"}})"},
        LineCase{"NoArguments", R"({"op":"calculation"})",
                 R"({"error":{"kind":"input","message":"line 7: expected {\"op\": NAME, )"
                 R"(\"args\": [ARGUMENTS]}"}})"},
        LineCase{"ArgumentsNotAnArray", R"({"op":"calculation","args":{}})",
                 R"({"error":{"kind":"input","message":"line 7: expected {\"op\": NAME, )"
                 R"(\"args\": [ARGUMENTS]}"}})"},
        LineCase{"NotAnObject", "[1,2]",
                 R"({"error":{"kind":"input","message":"line 7: expected {\"op\": NAME, )"
                 R"(\"args\": [ARGUMENTS]}"}})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonLineAnswer, ReportsALineThatWasTooLong) {
  const app::Api api;
  std::string out;
  // The flag, not the empty text, decides this answer. The 12 and the 200 in the message are the
  // record's number and kMaxLength.
  answerJsonLine(api, Record{{}, 12, true}, kMaxLength, out);
  EXPECT_EQ(out, R"({"error":{"kind":"input","message":"line 12: longer than 200 bytes"}})"
                 "\n");
}

}  // namespace
}  // namespace cli

namespace cli {
namespace {

// The quick road of calculation lines must answer exactly as the JSON surface does.
class CalculationLinesAsTheSurfaceAnswers : public testing::TestWithParam<const char*> {};

TEST_P(CalculationLinesAsTheSurfaceAnswers, ByteForByte) {
  const calcmod::PrintSink previous = calcmod::setPrintSink([](std::string_view) {});
  const app::Api api;
  const app::Json request = app::Json::parse(GetParam());
  std::string expected = R"({"result":)";
  app::writeJson(app::call(api, app::Analysis{}, "calculation", request["args"]), expected);
  expected += "}\n";
  std::string out;
  answerJsonLine(api, Record{GetParam(), 1, false}, kMaxLength, out);
  calcmod::setPrintSink(previous);
  EXPECT_EQ(out, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CalculationLinesAsTheSurfaceAnswers,
    testing::Values(
        R"({"op":"calculation","args":["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC",35]})",
        R"( { "args" : [ "QUORIN" , "100R" , 5e2 , 1E4 , 5E-1 , "medium" , "1m" , "Voltage" , "AC" , 35.0 ] , "op" : "calculation" } )",
        R"({"op":"calculation","args":["PELKAR","10R",0.01,1000,1,"slow","0m","Off","AC",23]})",
        R"({"op":"calculation","args":["QUORIN","100R",1000,0,1,"slow","0m","Off","RDC",23]})",
        R"({"op":"calculation","args":["QUORIN","100R",50000000,50000,1,"slow","0m","Off","AC",-40]})",
        R"({"op":"calculation","args":["QUORIN","100R",-1000,1000,-1,"slow","0m","Off","AC",23]})",
        R"({"op":"calculation","args":["PELKAR","100R",500,500000,1,"slow","0m","Off","AC",23]})",
        R"({"op":"calculation","args":["QUORIN","100R",123456789012345678,1000,1,"slow","0m","Off","RDC",23]})",
        R"({"op":"calculation","args":["QUORIN","100R",1e-300,1000,1e-320,"slow","0m","Off","RDC",23]})",
        R"({"op":"calculation","args":["QUORIN","100R",500,1e4,-1e-400,"slow","0m","Off","AC",1e-999]})",
        R"({"op":"calculation","args":["QUORIN","100R",500,1e4,1,"slow","0m","Off","RDC",1e-43133331333333333300]})",
        R"({"op":"calculation","args":["QUORIN","100R",5,1E3,5E-2,"medium","1m","Voltage","AC",0.792233720368547758080]})",
        R"({"op":"calculation","args":["QUORIN","100R","500","10000",0.5,"medium","1m","Voltage","AC",35]})",
        R"({"op":"calculation","args":["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage",1,35]})",
        R"({"op":"calculation","args":["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC",true]})",
        R"({"op":"calculation","args":["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC",35],"id":7})",
        R"({"op":"calculation","args":["QU\u004fRIN","100R",500,10000,0.5,"medium","1m","Voltage","A\u0043",35]})",
        R"({"\u006fp":"calculation","args":["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC",35]})",
        R"({"op":"calculation","args":["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","\u00b5",35]})",
        R"({"op":"calculation","args":["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC",35],"op":"calculation"})"));

}  // namespace
}  // namespace cli

namespace cli {
namespace {

using testing_support::MixPoint;
using testing_support::requestLine;

// Seeded lines of every kind: the quick road answers each exactly as the general road does
// (a member that the quick reader does not know sends a line there).
TEST(CalculationLinesAsTheGeneralRoadAnswers, SeededMixes) {
  const calcmod::PrintSink previous = calcmod::setPrintSink([](std::string_view) {});
  const app::Api api;
  // Fixed seeds give the same points on each run, so a reported line can be reproduced.
  std::vector<MixPoint> points = testing_support::edgeMix(10000, 77);
  for (MixPoint& p : testing_support::realisticMix(3000, 78)) points.push_back(std::move(p));
  std::size_t quick = 0, mismatches = 0;
  for (const MixPoint& p : points) {
    const std::string line = requestLine(p, "");
    CalculationRequest request;
    // Asks the quick reader directly, since equal answers alone would not show which road a line
    // took.
    quick += readCalculationRequest(line, request) ? 1u : 0u;
    std::string answer, general;
    answerJsonLine(api, Record{line, 1, false}, 4096, answer);
    // The quick reader declines an object with a third member, so this copy of the request takes
    // the general road. The answer must not depend on that member.
    answerJsonLine(api, Record{requestLine(p, R"("id":0,)"), 1, false}, 4096, general);
    // The count goes up for each difference, but just the first five are printed. Both answers end
    // in a line break, which is why the message adds none between them.
    if (answer != general && ++mismatches <= 5) {
      ADD_FAILURE() << line << "\n  quick:   " << answer << "  general: " << general;
    }
  }
  calcmod::setPrintSink(previous);
  EXPECT_EQ(mismatches, 0u);
  // Multiplying before dividing keeps the integer arithmetic from dropping to zero: for 13000
  // points more than 10400 must be quick. Without this check the test could pass by comparing the
  // general road with itself.
  EXPECT_GT(quick, points.size() * 8 / 10);  // the quick road is the one tried
}

}  // namespace
}  // namespace cli
