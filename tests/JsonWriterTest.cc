// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "app/Api.h"
#include "app/JsonSurface.h"
#include "app/JsonWriter.h"

namespace app {
namespace {

// Checks the text that the JSON writers put into a string, against fixed expected texts and by
// reading it back with Json::parse. Single floats go through floatText, whole objects through
// JsonMembers, whose calls are chained and ended by close(), and calculation records through
// writeRecordJson, which must agree with the text of the record's Json value. The object tests
// compare the raw text first, because parsing alone would not notice a changed order of members or
// another spelling of a number.
std::string floatText(float x) {
  std::string out;
  writeJsonNumber(x, out);
  return out;
}

// A grid's figures are floats: the shortest text of the float, not of the double it widens to.
TEST(JsonWriter, FloatsAsTheirShortestText) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const struct {
    float x;
    const char* text;
  } cases[] = {{0.18f, "0.18"},
               {1000.0f, "1000.0"},
               {-20.0f, "-20.0"},
               {1e-5f, "1e-05"},
               {std::numeric_limits<float>::max(), "3.4028235e+38"},
               {kInf, "null"},
               {-kInf, "null"},
               {std::numeric_limits<float>::quiet_NaN(), "null"}};
  for (const auto& c : cases) EXPECT_EQ(floatText(c.x), c.text) << c.x;
  // Read back by another reader, every text gives the float again.
  std::mt19937 rng(7);
  // Drawing the bits rather than a value spreads the samples over all exponents, both signs and
  // the subnormals; a uniform range of floats would almost never give a tiny one.
  std::uniform_int_distribution<std::uint32_t> bits;
  int mismatches = 0;
  for (int i = 0; i < 20000; ++i) {
    float x;
    const std::uint32_t b = bits(rng);
    std::memcpy(&x, &b, sizeof x);
    // NaN and the infinities are written as null, which holds no number to read back.
    if (!std::isfinite(x)) continue;
    const Json read = Json::parse(floatText(x));
    // The reader yields a double, so the narrowing must land on the starting float: "0.18" is read
    // as the double 0.18 and narrows to 0.18f.
    if (static_cast<float>(read.get<double>()) != x) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(JsonWriter, MembersMakeOneObjectOfJson) {
  std::string out;
  JsonMembers(out).close();
  EXPECT_EQ(out, "{}");
  out.clear();
  JsonMembers record(out);
  // The float overload matters for abs_d: widened to double first, 0.00194f would show extra
  // digits. The last key holds a quote, a two-byte letter and a line break, and its value is a
  // byte that is not valid UTF-8, so keys and values both pass through the escaping.
  record.number("frequency", 1000.0)
      .number("abs_acc", std::numeric_limits<float>::infinity())
      .number("abs_d", 0.00194f)
      .text("verdict", "beyond_meaning")
      .text("say \"\xce\xbc\"\n", "\xff");
  record.close();
  EXPECT_EQ(out,
            R"({"frequency":1000.0,"abs_acc":null,"abs_d":0.00194,"verdict":"beyond_meaning",)"
            "\"say \\\"\xce\xbc\\\"\\n\":\"\xef\xbf\xbd\"}");  // escapes, U+FFFD
  const Json read = Json::parse(out);
  EXPECT_TRUE(read["abs_acc"].is_null());
  EXPECT_EQ(read["frequency"], 1000.0);
}

// Absent and non-finite numbers are null; a rounded figure is written as the record writes it.
TEST(JsonWriter, MembersOfEveryKind) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::string reasons[] = {"a \"b\"", "\xce\xa9\x01"};
  std::string out;
  JsonMembers record(out);
  // The largest 64-bit integer needs 20 digits, more than a double can hold, so it shows that
  // integers are not written by way of a double.
  record.integer("line", std::numeric_limits<std::uint64_t>::max())
      .number("theta", std::optional<double>())
      .number("phase", std::optional<double>(-kInf))
      .number("d", std::optional<double>(0.5))
      .rounded("abs_acc", 0.13, 3)
      .rounded("upper", kNaN, 3)
      .rounded("lower", kInf, 5)
      .null("result")
      .texts("none", {})
      .texts("reasons", reasons);
  record.close();
  EXPECT_EQ(out, R"({"line":18446744073709551615,"theta":null,"phase":null,"d":0.5,"abs_acc":0.13,)"
                 R"("upper":null,"lower":null,"result":null,"none":[],)"
                 "\"reasons\":[\"a \\\"b\\\"\",\"\xce\xa9\\u0001\"]}");
  const Json read = Json::parse(out);
  EXPECT_EQ(read["line"].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(read["reasons"][1], "\xce\xa9\x01");
}

// The batch's records, written without a Json value, are the text of the record's Json value.
TEST(JsonWriter, RecordsAsTheirJsonValueWrites) {
  const Api api;
  const CalculationResult records[] = {
      api.calculation("QUORIN", "100R", 500.0, 10000.0, 0.5, "medium", "1m", "Voltage", "AC", 35.0),
      api.calculation("PELKAR", "10R", 0.01, 1000.0, 1.0, "slow", "0m", "Off", "AC", 23.0),
      api.calculation("QUORIN", "100R", 1000.0, 1000.0, 1e-300, "slow", "0m", "Off", "AC", 23.0),
      api.calculation("QUORIN", "100R", 1000.0, 1000.0, 1.0, "slow", "0m", "Off", "DC", 23.0),
  };
  for (const CalculationResult& r : records) {
    std::string written;
    writeRecordJson(r, written);
    EXPECT_EQ(written, jsonText(toJson(r)));
  }
  // An undefined record holds the text "undefined" in its members, not null as a non-finite number
  // would give.
  std::string undefined;
  writeRecordJson(CalculationResult::undefined(), undefined);
  EXPECT_EQ(Json::parse(undefined)["abs_acc"], "undefined");
}

}  // namespace
}  // namespace app
