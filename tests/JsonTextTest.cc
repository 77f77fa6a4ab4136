// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "JsonText.h"

namespace cli {
namespace {

using app::Json;

struct TextCase {
  const char* name;
  const char* text;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class SimpleJsonReads : public testing::TestWithParam<TextCase> {};

TEST_P(SimpleJsonReads, WhatTheGeneralParserReads) {
  Json quick;
  ASSERT_TRUE(readSimpleJson(GetParam().text, quick));
  const Json general = Json::parse(GetParam().text);
  EXPECT_EQ(quick, general);
  EXPECT_EQ(quick.dump(), general.dump());  // same number kinds, same member order
}

INSTANTIATE_TEST_SUITE_P(
    Requests, SimpleJsonReads,
    testing::Values(TextCase{"Calculation",
                             R"({"op":"calculation","args":["QUORIN","100R",500,10000,0.5,)"
                             R"("medium","1m","Voltage","AC",35]})"},
                    TextCase{"WhiteSpace", " {\t\"op\" : \"x\" ,\r\n \"args\" : [ 1 , 2 ] } "},
                    TextCase{"EmptyContainers", R"({"op":"x","args":[],"more":{}})"},
                    TextCase{"Literals", R"([true,false,null])"},
                    TextCase{"Numbers", R"([0,-0,12,-12,0.5,-1.25e-3,1E+2,123456789012345678])"},
                    TextCase{"NestedArray", R"({"args":[[1,[2]]]})"},
                    TextCase{"TopLevelScalar", R"("text")"}),
    [](const auto& info) { return std::string(info.param.name); });

class SimpleJsonDeclines : public testing::TestWithParam<TextCase> {};

TEST_P(SimpleJsonDeclines, WhatItLeavesToTheGeneralParser) {
  Json value;
  EXPECT_FALSE(readSimpleJson(GetParam().text, value));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SimpleJsonDeclines,
    testing::Values(
        TextCase{"Empty", ""}, TextCase{"Escape", R"(["a\"b"])"},
        TextCase{"NonAscii", "[\"\u00b5F\"]"}, TextCase{"ControlCharacter", "[\"a\tb\"]"},
        TextCase{"RepeatedKey", R"({"op":"a","op":"b"})"}, TextCase{"TooDeep", "[[[[[1]]]]]"},
        TextCase{"LongInteger", "[1234567890123456789]"}, TextCase{"Overflow", "[1e999]"},
        TextCase{"LeadingZero", "[01]"}, TextCase{"PlusSign", "[+1]"},
        TextCase{"BarePoint", "[1.]"}, TextCase{"TrailingComma", "[1,]"},
        TextCase{"Unclosed", R"({"op":"x")"}, TextCase{"TrailingText", "[1] x"},
        TextCase{"BadLiteral", "[tru]"}, TextCase{"SingleQuotes", "['a']"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteJson, ShortestRoundTripNumbersAndCompactLayout) {
  const Json value =
      Json::parse(R"({"imp_acc":1.492,"whole":20.0,"small":5e-05,"large":1e16,"negative":-0.0,)"
                  R"("integer":-3,"unsigned":7,"flag":true,"none":null,"list":[1.5,"undefined"]})");
  std::string out;
  writeJson(value, out);
  EXPECT_EQ(out, R"({"imp_acc":1.492,"whole":20.0,"small":5e-05,"large":1e+16,"negative":-0.0,)"
                 R"("integer":-3,"unsigned":7,"flag":true,"none":null,"list":[1.5,"undefined"]})");
  EXPECT_EQ(Json::parse(out), value);
}

TEST(WriteJson, EscapesTextsAndReplacesBytesThatAreNotUtf8) {
  std::string out;
  writeJson(Json::array({"a\"b\\c\n", "\u00b5F", std::string("x\xff")}), out);
  EXPECT_EQ(out, "[\"a\\\"b\\\\c\\n\",\"\u00b5F\",\"x\xef\xbf\xbd\"]");
}

TEST(WriteJson, NumbersThatAreNotFiniteBecomeNull) {
  std::string out;
  writeJson(Json::array({std::numeric_limits<double>::infinity(), std::nan("")}), out);
  EXPECT_EQ(out, "[null,null]");
}

}  // namespace
}  // namespace cli

namespace cli {
namespace {

TEST(CalculationRequest, ReadsThePlainForm) {
  CalculationRequest r{};
  ASSERT_TRUE(readCalculationRequest(
      R"({"op":"calculation","args":["QUORIN","100R",500,1e4,0.5,"medium","1m","Voltage","AC",-3]})",
      r));
  EXPECT_EQ(r.device, "QUORIN");
  EXPECT_EQ(r.src_imp, "100R");
  EXPECT_EQ(r.imp, 500);
  EXPECT_EQ(r.freq, 10000);
  EXPECT_EQ(r.test_volt, 0.5);
  EXPECT_EQ(r.speed, "medium");
  EXPECT_EQ(r.cable, "1m");
  EXPECT_EQ(r.bias, "Voltage");
  EXPECT_EQ(r.mode, "AC");
  EXPECT_EQ(r.temperature, -3);
}

class CalculationRequestDeclines : public testing::TestWithParam<TextCase> {};

TEST_P(CalculationRequestDeclines, WhatTakesTheGeneralRoad) {
  CalculationRequest r{};
  EXPECT_FALSE(readCalculationRequest(GetParam().text, r));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CalculationRequestDeclines,
    testing::Values(
        TextCase{"OtherOperation", R"({"op":"calc_imp_cap","args":[1,2,""]})"},
        TextCase{
            "NumericText",
            R"({"op":"calculation","args":["QUORIN","100R","500",1,1,"slow","0m","Off","AC",23]})"},
        TextCase{"NumberForSetting",
                 R"({"op":"calculation","args":["QUORIN",100,500,1,1,"slow","0m","Off","AC",23]})"},
        TextCase{"NineArguments",
                 R"({"op":"calculation","args":["QUORIN","100R",500,1,1,"slow","0m","Off","AC"]})"},
        TextCase{
            "ElevenArguments",
            R"({"op":"calculation","args":["QUORIN","100R",500,1,1,"slow","0m","Off","AC",23,1]})"},
        TextCase{
            "EscapedText",
            R"({"op":"calculation","args":["QUORIN","100R",500,1,1,"slow","0m","Off","A\u0043",23]})"},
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
