// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "JsonText.h"
#include "app/JsonWriter.h"

namespace cli {
namespace {

using app::Json;

// A named request text. It serves two suites: the texts that both general readers must accept, and
// the lines that the quick calculation reader must decline.
struct TextCase {
  const char* name;
  const char* text;
};
// Lets GoogleTest show the name of the case, where it would otherwise print the bytes of two
// pointers.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// Both readers of request lines: simdjson's, and nlohmann's event parser (the Windows tool's).
struct Road {
  const char* name;
  // Returns whether the text was read. The value goes into the second parameter, and a refusal
  // puts its reason into the third.
  bool (*read)(std::string_view, Json&, std::string&);
};
// The tests of general reading loop over this table, so a reader added here is held to the same
// texts, reasons and depth limit.
constexpr Road kRoads[] = {{"simdjson", &readJson}, {"events", &readJsonByEvents}};

class JsonReads : public testing::TestWithParam<TextCase> {};

// There are no expected values to keep up by hand: nlohmann's parser supplies them from the same
// text.
TEST_P(JsonReads, WhatTheGeneralParserReads) {
  const Json general = Json::parse(GetParam().text);
  for (const Road& road : kRoads) {
    // Adds the name of the reader to a failure message, which would otherwise not tell which pass
    // of the loop failed.
    SCOPED_TRACE(road.name);
    // Value and error are new for each reader, so the second cannot pass on what the first left
    // behind.
    Json read;
    std::string error;
    ASSERT_TRUE(road.read(GetParam().text, read, error)) << error;
    // This comparison takes 1 and 1.0 for equal, so it is not enough without the one below.
    EXPECT_EQ(read, general);
    EXPECT_EQ(read.dump(), general.dump());  // same number kinds, same member order
  }
}

// LongIntegers crosses both ends of the 64-bit range: 18446744073709551615 is still an integer and
// 18446744073709551616 is a double. The escapes in the raw strings reach the readers as backslash
// sequences, while in the Utf8 row the compiler has already turned them into characters.
// RepeatedKey must come out as {"op":"b","args":[]}, the last value in the first place.
INSTANTIATE_TEST_SUITE_P(
    Requests, JsonReads,
    testing::Values(TextCase{"Calculation",
                             R"({"op":"calculation","args":["QUORIN","100R",500,10000,0.5,)"
                             R"("medium","1m","Voltage","AC",35]})"},
                    TextCase{"WhiteSpace", " {\t\"op\" : \"x\" ,\r\n \"args\" : [ 1 , 2 ] } "},
                    TextCase{"EmptyContainers", R"({"op":"x","args":[],"more":{}})"},
                    TextCase{"Literals", R"([true,false,null])"},
                    TextCase{"Numbers", R"([0,-0,12,-12,0.5,-1.25e-3,1E+2,123456789012345678])"},
                    TextCase{"LongIntegers",
                             R"([1234567890123456789,18446744073709551615,18446744073709551616,)"
                             R"(-9223372036854775808,-9223372036854775809])"},
                    TextCase{"Underflow", "[1e-400,-1e-400]"},
                    TextCase{"UnderflowWithALongExponent", "[1e-43133331333333333300]"},
                    TextCase{"Nested", R"({"args":[[1,[2,{"a":[[[]]]}]]]})"},
                    TextCase{"Escapes", R"(["a\"b\\c\/\b\f\n\r\t\u00b5\ud83d\ude00"])"},
                    TextCase{"Utf8", "[\"\u00b5F \u2126\"]"},
                    TextCase{"RepeatedKey", R"({"op":"a","args":[],"op":"b"})"},
                    TextCase{"TopLevelScalar", R"("text")"}, TextCase{"TopLevelNumber", "42"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  // A std::string, because some texts are built by repetition and one contains a NUL byte that a C
  // string would end at.
  std::string text;
  const char* reason;
};
// Printing the name also keeps failures short, since the longest text here has 100000 characters.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class JsonRefuses : public testing::TestWithParam<RefusalCase> {};

// Both readers must give the same reason word for word, although they are built on different
// parsers.
TEST_P(JsonRefuses, WithTheReason) {
  for (const Road& road : kRoads) {
    SCOPED_TRACE(road.name);
    Json value;
    std::string error;
    EXPECT_FALSE(road.read(GetParam().text, value, error));
    EXPECT_EQ(error, GetParam().reason);
  }
}

// One reason covers two faults, so a caller cannot tell "[01]" from "[1e999]" by it. "[+1]" does
// not belong here, as a plus sign does not begin a number.
constexpr const char* kBadNumber = "a malformed number, or one beyond the range of a double";

// Where a text has several faults, the row fixes which is reported. A bracket left open comes
// before the bad number in LeftOpen, and before the depth in FiftyThousandDeepUnclosed. In
// RoundsToInfinity the number lies more than halfway from the largest double,
// 1.7976931348623157e308, to the next power of two, so it rounds to infinity. The explicit length
// 6 keeps the NUL and the two characters after it in the string.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonRefuses,
    testing::Values(RefusalCase{"Empty", "", "no value"},
                    RefusalCase{"Overflow", "[1e999]", kBadNumber},
                    RefusalCase{"RoundsToInfinity", "[1.7976931348623159e308]", kBadNumber},
                    RefusalCase{"NegativeOverflow", R"({"args":[-1e400]})", kBadNumber},
                    RefusalCase{"LeadingZero", "[01]", kBadNumber},
                    RefusalCase{"PlusSign", "[+1]", "malformed JSON"},
                    RefusalCase{"BarePoint", "[1.]", kBadNumber},
                    RefusalCase{"NumberRunsOn", "[1x]", kBadNumber},
                    RefusalCase{"UnclosedText", R"({"op":"calc)", "a malformed text"},
                    RefusalCase{"ExtraBracket", R"({"args":[1]]})", "malformed JSON"},
                    // What a first pass over the whole line finds comes before any value.
                    RefusalCase{"LeftOpen", R"({"a":[1x)", "malformed JSON"},
                    RefusalCase{"ClosedTwice", "[]]", "text after the value"},
                    RefusalCase{"OpenTextAfterABadNumber", R"([1x,"])", "a malformed text"},
                    RefusalCase{"TrailingComma", "[1,]", "malformed JSON"},
                    RefusalCase{"Unclosed", R"({"op":"x")", "malformed JSON"},
                    RefusalCase{"TrailingText", "[1] x", "malformed JSON"},
                    RefusalCase{"SecondValue", "[1] [2]", "text after the value"},
                    RefusalCase{"NulAfterTheValue", {"[1]\0 ]", 6}, "text after the value"},
                    RefusalCase{"BadLiteral", "[tru]", "malformed JSON"},
                    RefusalCase{"SingleQuotes", "['a']", "malformed JSON"},
                    RefusalCase{"BadEscape", R"(["\x"])", "a malformed text"},
                    RefusalCase{"NotUtf8", "[\"\xff\"]", "bytes that are not UTF-8"},
                    RefusalCase{"TooDeep", std::string(65, '[') + std::string(65, ']'),
                                "nested deeper than 33 levels"},
                    // Deep enough to overflow the stack of a recursive reader.
                    RefusalCase{"FiftyThousandDeep",
                                std::string(50000, '[') + std::string(50000, ']'),
                                "nested deeper than 33 levels"},
                    RefusalCase{"FiftyThousandDeepUnclosed", "{\"args\":" + std::string(50000, '['),
                                "malformed JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

// The reason for a malformed line is the line's own, whatever longer line was read before it.
TEST(JsonRefusal, WhateverLineCameBefore) {
  for (const Road& road : kRoads) {
    SCOPED_TRACE(road.name);
    std::vector<std::string> reasons;
    // Each filler would leave something different behind the short line: white space, a closing
    // bracket or a digit.
    for (const char c : {' ', ']', '1'}) {
      Json value;
      std::string error;
      // The outcome of this read does not matter. It is there to put 100 bytes through the reader
      // before the 3 bytes of "[]]".
      road.read(std::string(100, c), value, error);
      EXPECT_FALSE(road.read("[]]", value, error));
      reasons.push_back(error);
    }
    // The reasons are compared with one another and not with a fixed wording, which the
    // ClosedTwice case checks.
    EXPECT_EQ(reasons[1], reasons[0]);
    EXPECT_EQ(reasons[2], reasons[0]);
  }
}

// A line is an object around an argument list nested as deep as the service takes (32).
TEST(JsonReadsAtTheLimit, ThirtyThreeLevels) {
  for (const Road& road : kRoads) {
    SCOPED_TRACE(road.name);
    Json value;
    std::string error;
    EXPECT_TRUE(road.read(std::string(33, '[') + std::string(33, ']'), value, error)) << error;
    // One level more is refused, which fixes the limit from both sides.
    EXPECT_FALSE(road.read(std::string(34, '[') + std::string(34, ']'), value, error));
  }
}

// Whole doubles keep a ".0" and large ones an exponent, so 20.0 reads back as a double and not as
// the integer 20. The members come out in the order in which they were parsed.
TEST(WriteJson, ShortestRoundTripNumbersAndCompactLayout) {
  const Json value =
      Json::parse(R"({"imp_acc":1.492,"whole":20.0,"small":5e-05,"large":1e16,"negative":-0.0,)"
                  R"("integer":-3,"unsigned":7,"flag":true,"none":null,"list":[1.5,"undefined"]})");
  std::string out;
  app::writeJson(value, out);
  EXPECT_EQ(out, R"({"imp_acc":1.492,"whole":20.0,"small":5e-05,"large":1e+16,"negative":-0.0,)"
                 R"("integer":-3,"unsigned":7,"flag":true,"none":null,"list":[1.5,"undefined"]})");
  // Reading the text again must give the value that was written, so no digits may be lost on the
  // way.
  EXPECT_EQ(Json::parse(out), value);
}

// A Json string can hold bytes that are not UTF-8; the matter only comes up on writing. The byte
// \xff comes out as \xef\xbf\xbd, the UTF-8 form of the replacement character U+FFFD, whereas
// nlohmann's dump would by default throw. The µ is valid and passes through without an escape.
TEST(WriteJson, EscapesTextsAndReplacesBytesThatAreNotUtf8) {
  std::string out;
  app::writeJson(Json::array({"a\"b\\c\n", "\u00b5F", std::string("x\xff")}), out);
  EXPECT_EQ(out, "[\"a\\\"b\\\\c\\n\",\"\u00b5F\",\"x\xef\xbf\xbd\"]");
}

// JSON has no notation for infinity or NaN, so writing them as numbers would produce text that no
// JSON parser accepts.
TEST(WriteJson, NumbersThatAreNotFiniteBecomeNull) {
  std::string out;
  app::writeJson(Json::array({std::numeric_limits<double>::infinity(), std::nan("")}), out);
  EXPECT_EQ(out, "[null,null]");
}

}  // namespace
}  // namespace cli

namespace cli {
namespace {

double numberOf(const app::Numeric& n) {
  double x = std::nan("");
  EXPECT_TRUE(n.toDouble(x));
  return x;
}

TEST(CalculationRequest, ReadsThePlainForm) {
  CalculationRequest r{};
  // Fatal on refusal, since the fields checked below mean nothing after that.
  ASSERT_TRUE(readCalculationRequest(
      R"({"op":"calculation","args":["QUORIN","100R",500,1e4,0.5,"medium","1m","Voltage","AC",-3]})",
      r));
  EXPECT_EQ(r.device, "QUORIN");
  EXPECT_EQ(r.src_imp, "100R");
  EXPECT_EQ(numberOf(r.imp), 500);
  EXPECT_EQ(numberOf(r.freq), 10000);
  EXPECT_EQ(numberOf(r.test_volt), 0.5);
  EXPECT_EQ(r.speed, "medium");
  EXPECT_EQ(r.cable, "1m");
  EXPECT_EQ(r.bias, "Voltage");
  EXPECT_EQ(r.mode, "AC");
  EXPECT_EQ(numberOf(r.temperature), -3);
}

// Numeric settings given as texts stay on the quick road; the calculation reads them.
TEST(CalculationRequest, ReadsNumbersGivenAsTexts) {
  CalculationRequest r{};
  ASSERT_TRUE(readCalculationRequest(
      R"({"op":"calculation","args":["QUORIN","100R","500"," 1e4",0.5,"medium","1m","Voltage","AC","x"]})",
      r));
  // Quotes around a number, and a blank in front of it, make no difference: "500" and " 1e4" give
  // 500 and 10000.
  EXPECT_EQ(numberOf(r.imp), 500);
  EXPECT_EQ(numberOf(r.freq), 10000);
  double t = 0;
  EXPECT_FALSE(r.temperature.toDouble(t));
}

// The quick road's number is the general parser's: every double bit for bit, the integers
// converted as such ("-0" is 0), whatever the form; checked against an independent reader on
// the usual forms and at the edges of the quick road's own arithmetic.
TEST(CalculationRequest, ReadsEveryNumberAsTheGeneralParser) {
  // Values around the limits of double arithmetic. 1e22 is the largest power of ten that a double
  // holds exactly, and 1e23 is the first that it does not. 9007199254740993 is 2^53 + 1, halfway
  // between two doubles, and rounds to the even one, 9007199254740992. The list also holds the
  // smallest normal and subnormal numbers, one that underflows to zero and one that overflows.
  std::vector<std::string> numbers = {"0",
                                      "-0",
                                      "0.0",
                                      "-0.0",
                                      "7",
                                      "-3",
                                      "0.5",
                                      "1e4",
                                      "1E-3",
                                      "2.5e+06",
                                      "1e22",
                                      "1e23",
                                      "1e-22",
                                      "1e-23",
                                      "9007199254740991.0",
                                      "9007199254740993.0",
                                      "900719925474099.3",
                                      "123456789012345678",
                                      "-123456789012345678",
                                      "9007199254740993",
                                      "0.1",
                                      "0.30000000000000004",
                                      "1.7976931348623157e308",
                                      "2.2250738585072014e-308",
                                      "5e-324",
                                      "4.9e-324",
                                      "1e-400",
                                      "12345678901234567.89",
                                      "0.000000000000000000000000001",
                                      "1e+999999",
                                      "3.14159e-0"};
  // The forms callers print, at random magnitudes.
  std::uint64_t state = 5;
  const auto next = [&state] {
    // A linear congruential step. Unsigned overflow is defined to wrap modulo 2^64, which the
    // generator relies on. Its low bits repeat after short periods, so the shift drops 11 of them.
    // The start value is constant, so each run draws the same sequence.
    state = state * 6364136223846793005u + 1442695040888963407u;
    return state >> 11;
  };
  // With 2000 draws for each of the eight forms, this adds 16000 numbers. "%.3f" turns tiny values
  // into 0.000 or -0.000, and "%.19g" prints more digits than the 17 that identify a double.
  for (const char* form : {"%.17g", "%g", "%.3f", "%e", "%.12E", "%.19g", "%.1f", "%.6e"}) {
    for (int i = 0; i < 2000; ++i) {
      // The exponent runs from -12 to just under 18 in steps of a thousandth: a draw of 15000
      // gives 15 - 12 = 3, and so 1000. About one number in four is negative.
      const double x = std::pow(10.0, static_cast<double>(next() % 30000) / 1000 - 12) *
                       (next() % 4 == 0 ? -1 : 1);
      char text[64];
      std::snprintf(text, sizeof text, form, x);
      numbers.emplace_back(text);
    }
  }
  for (const std::string& number : numbers) {
    // The number is pasted in as text, so the reader sees exactly this spelling. It stands third,
    // which is the place of imp.
    const std::string line = R"({"op":"calculation","args":["QUORIN","100R",)" + number +
                             R"(,1,1,"slow","0m","Off","AC",23]})";
    CalculationRequest r{};
    Json general;
    try {
      // The element is copied out before the parsed document, a temporary, is destroyed at the end
      // of the statement.
      general = Json::parse(line)["args"][2];
    } catch (const Json::exception&) {
      // For a number like 1e+999999 the general parser throws, and the quick reader must then
      // decline the line and not deliver an infinity.
      EXPECT_FALSE(readCalculationRequest(line, r)) << number;  // beyond a double
      continue;
    }
    if (!readCalculationRequest(line, r)) {
      // Declined: the general road reads it (integers beyond 18 digits, for one).
      std::string error;
      // Declining is allowed as long as the general reader takes the line, so the caller still
      // gets an answer. The number itself is not compared on this path.
      EXPECT_TRUE(readJson(line, general, error)) << number;
      continue;
    }
    double quick = 0;
    ASSERT_TRUE(r.imp.toDouble(quick)) << number;
    // Comparing the bits tells -0.0 from 0.0, which == does not, and lets no rounding difference
    // through. An integer from the general parser is converted to double first, so "-0" gives +0.0
    // on both sides.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(quick),
              std::bit_cast<std::uint64_t>(general.get<double>()))
        << number;
  }
}

class CalculationRequestDeclines : public testing::TestWithParam<TextCase> {};

// Only the return value is checked. What a declined line leaves in the request is not laid down,
// so callers should not use it.
TEST_P(CalculationRequestDeclines, WhatTakesTheGeneralRoad) {
  CalculationRequest r{};
  EXPECT_FALSE(readCalculationRequest(GetParam().text, r));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CalculationRequestDeclines,
    testing::Values(
        TextCase{"OtherOperation", R"({"op":"calc_imp_cap","args":[1,2,""]})"},
        TextCase{
            "NumericTextWithEscape",
            R"({"op":"calculation","args":["QUORIN","100R","5\u0030",1,1,"slow","0m","Off","AC",23]})"},
        TextCase{"NumberForSetting",
                 R"({"op":"calculation","args":["QUORIN",100,500,1,1,"slow","0m","Off","AC",23]})"},
        TextCase{"NineArguments",
                 R"({"op":"calculation","args":["QUORIN","100R",500,1,1,"slow","0m","Off","AC"]})"},
        TextCase{
            "ElevenArguments",
            R"({"op":"calculation","args":["QUORIN","100R",500,1,1,"slow","0m","Off","AC",23,1]})"},
        TextCase{
            "Overflow",
            R"({"op":"calculation","args":["QUORIN","100R",1e999,1,1,"slow","0m","Off","AC",23]})"},
        TextCase{
            "ExtraKey",
            R"({"op":"calculation","args":["QUORIN","100R",500,1,1,"slow","0m","Off","AC",23],"id":1})"},
        TextCase{
            "RepeatedOp",
            R"({"op":"calculation","op":"calculation","args":["QUORIN","100R",500,1,1,"slow","0m","Off","AC",23]})"},
        TextCase{"NoArguments", R"({"op":"calculation"})"},
        TextCase{
            "TrailingText",
            R"({"op":"calculation","args":["QUORIN","100R",500,1,1,"slow","0m","Off","AC",23]}x)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cli
