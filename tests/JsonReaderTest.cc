// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "PointMix.h"
#include "app/JsonReader.h"

namespace {

using app::Json;
using app::JsonRead;
using app::readJson;

// The limit handed to readJson wherever it is compared with nlohmann's parser, which sets no limit
// of its own. The texts compared must stay well below it, or too_deep would turn up as a false
// difference. The edited texts hold at most 4 opening brackets and gain at most 3, so they reach 7
// at the deepest.
constexpr int kDepth = 32;

// nlohmann's own parser, the reader that readJson must agree with.
JsonRead byNlohmann(std::string_view text, Json& out) {
  try {
    // A throwing parse leaves this assignment undone, so on failure out keeps what the caller put
    // there.
    out = Json::parse(text);
    return JsonRead::ok;
  } catch (const Json::out_of_range&) {
    // Json::out_of_range derives from Json::exception, so its handler must come first. Behind the
    // general one it would never run, and 1e999 would count as malformed.
    return JsonRead::out_of_range;
  } catch (const Json::exception&) {
    return JsonRead::malformed;
  }
}

// Equal values of equal kinds all the way down: nlohmann's == takes 1, 1u and 1.0 for equal.
bool same(const Json& a, const Json& b) {
  // Signed, unsigned and floating numbers are three separate types here, so 1 against 1.0 stops at
  // this line.
  if (a.type() != b.type()) return false;
  if (a.is_array() || a.is_object()) {
    // Equal sizes let the loop below test only i against its end. With a shorter b, j would run
    // past the last element.
    if (a.size() != b.size()) return false;
    auto i = a.begin();
    auto j = b.begin();
    for (; i != a.end(); ++i, ++j) {
      // Members are paired by position, so the same keys in another order count as different.
      // key() may be called only on an object's iterator, which is why is_object is asked first.
      if ((a.is_object() && i.key() != j.key()) || !same(*i, *j)) return false;
    }
    return true;
  }
  // Scalars are compared by their printed form, which keeps the sign of zero: -0.0 and 0.0 print
  // differently although == calls them equal.
  return a.dump() == b.dump();
}

// Runs both readers over one text and compares the answer and then the value. The checks are
// non-fatal, so a wrong answer is reported together with what was read, and a caller that loops
// must look at HasFailure itself.
void expectAsNlohmann(std::string_view text) {
  Json expected;
  // Starts out non-null, so the null check after a refusal passes only if readJson itself cleared
  // the value.
  Json read = "left over";
  const JsonRead want = byNlohmann(text, expected);
  const JsonRead got = readJson(text, read, kDepth);
  EXPECT_EQ(got, want) << text;
  if (want == JsonRead::ok) {
    EXPECT_TRUE(same(read, expected)) << text << ": " << read.dump() << " != " << expected.dump();
  } else {
    EXPECT_TRUE(read.is_null()) << text;
  }
}

// One row of the table. The text is a view, so whatever it points into must live as long as the
// table does.
struct Case {
  const char* name;
  std::string_view text;
  JsonRead expected;  // what nlohmann's parser answers too
};

// This is 10 to the power 400, written out in digits and far beyond the largest double of about
// 1.8e308. It must be defined before kCases, because objects in one source file are initialised in
// order and the table takes a view of this string. A temporary in its place would leave that view
// dangling.
const std::string kLongInteger = "[1" + std::string(400, '0') + "]";

// Many rows stand in pairs on the two sides of an edge. 18446744073709551615 is the largest 64-bit
// unsigned integer, and one more turns into a double. Half the smallest subnormal is about
// 2.47e-324, so 2.4703282292062328e-324 rounds up to that subnormal, while 2e-324 falls to zero.
// Names become test names with other characters replaced by underscores, so they must still differ
// after that.
const Case kCases[] = {
    // Numbers and their kinds.
    {"zero", "0", JsonRead::ok},
    {"minus zero is a signed integer", "-0", JsonRead::ok},
    {"minus zero point zero", "-0.0", JsonRead::ok},
    {"fraction", "[1.5, 0.1, 3.000]", JsonRead::ok},
    {"exponents", "[1e5, 1E+5, -1e-5, 0e0, 2.5E-3]", JsonRead::ok},
    {"largest unsigned", "18446744073709551615", JsonRead::ok},
    {"beyond unsigned is a double", "18446744073709551616", JsonRead::ok},
    {"smallest signed", "-9223372036854775808", JsonRead::ok},
    {"below signed is a double", "-9223372036854775809", JsonRead::ok},
    {"long integer", "123456789012345678901234567890", JsonRead::ok},
    {"many digits", "[0.1000000000000000055511151231257827021181583404541015625]", JsonRead::ok},
    {"halfway digits", "[9007199254740993, 9007199254740993.0, 2.2250738585072011e-308]",
     JsonRead::ok},
    {"largest double", "1.7976931348623157e308", JsonRead::ok},
    {"subnormal", "[4.9e-324, 2.4703282292062328e-324]", JsonRead::ok},
    {"below the smallest is zero", "[2e-324, -1e-400]", JsonRead::ok},
    {"huge exponent of zero", "0e999999999999", JsonRead::ok},
    {"beyond the largest double", "1e309", JsonRead::out_of_range},
    {"beyond, negative", "[-1.8e308]", JsonRead::out_of_range},
    {"a long integer beyond", kLongInteger, JsonRead::out_of_range},
    {"leading zero", "01", JsonRead::malformed},
    {"minus leading zero", "[-01]", JsonRead::malformed},
    {"minus alone", "[-]", JsonRead::malformed},
    {"plus", "+1", JsonRead::malformed},
    {"point without digits", "[1.]", JsonRead::malformed},
    {"point first", "[.5]", JsonRead::malformed},
    {"exponent without digits", "[1e]", JsonRead::malformed},
    {"exponent sign only", "[1e+]", JsonRead::malformed},
    {"words", "[NaN, Infinity]", JsonRead::malformed},
    {"hexadecimal", "0x10", JsonRead::malformed},
    {"number run on", "[1x]", JsonRead::malformed},
    // The first fault decides.
    {"range before a malformed rest", "[1e999, x]", JsonRead::out_of_range},
    {"range in an open array", "[1e999", JsonRead::out_of_range},
    {"malformed before a range", "[x, 1e999]", JsonRead::malformed},
    {"range where no value goes", "[1 1e999]", JsonRead::malformed},
    {"range as a key", "{1e999: 1}", JsonRead::malformed},
    // Strings.
    {"escapes", R"(["\" \\ \/ \b \f \n \r \t"])", JsonRead::ok},
    {"unicode escapes", R"(["\u00e9\u00B5\u20ac\u0000x"])", JsonRead::ok},
    {"surrogate pair", R"(["\ud83d\ude00"])", JsonRead::ok},
    {"high surrogate alone", R"(["\ud83d"])", JsonRead::malformed},
    {"high surrogate then text", R"(["\ud83dx"])", JsonRead::malformed},
    {"high surrogate then no low", R"(["\ud83d\u0041"])", JsonRead::malformed},
    {"low surrogate alone", R"(["\ude00"])", JsonRead::malformed},
    {"short unicode escape", R"(["\u12"])", JsonRead::malformed},
    {"bad hex", R"(["\u12g4"])", JsonRead::malformed},
    {"unknown escape", R"(["\x41"])", JsonRead::malformed},
    {"raw control character", "[\"a\tb\"]", JsonRead::malformed},
    {"raw delete is text", "[\"a\x7f\"]", JsonRead::ok},
    {"raw UTF-8", "[\"\xc2\xb5 \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf\"]", JsonRead::ok},
    {"overlong two bytes", "[\"\xc0\x80\"]", JsonRead::malformed},
    {"overlong three bytes", "[\"\xe0\x80\x80\"]", JsonRead::malformed},
    {"encoded surrogate", "[\"\xed\xa0\x80\"]", JsonRead::malformed},
    {"beyond U+10FFFF", "[\"\xf4\x90\x80\x80\"]", JsonRead::malformed},
    {"lone continuation", "[\"\x80\"]", JsonRead::malformed},
    {"cut character", "[\"\xe2\x82\"]", JsonRead::malformed},
    {"open string", "[\"abc", JsonRead::malformed},
    {"escape at the end", "[\"abc\\", JsonRead::malformed},
    // Structure.
    {"empty", "", JsonRead::malformed},
    {"white space only", " \t\r\n", JsonRead::malformed},
    {"white space around", " \t\r\n[ 1 , 2 ]\n ", JsonRead::ok},
    {"other white space", "[1,\f2]", JsonRead::malformed},
    {"empty containers", "[[], {}, [[]], {\"a\": {}}]", JsonRead::ok},
    {"literals", "[true, false, null]", JsonRead::ok},
    {"cut literal", "[tru]", JsonRead::malformed},
    {"long literal", "[nulll]", JsonRead::malformed},
    {"capital literal", "[True]", JsonRead::malformed},
    {"trailing comma", "[1,]", JsonRead::malformed},
    {"leading comma", "[,1]", JsonRead::malformed},
    {"missing comma", "[1 2]", JsonRead::malformed},
    {"open array", "[1, 2", JsonRead::malformed},
    {"wrong closer", "[1}", JsonRead::malformed},
    {"object", R"({"a": 1, "b": [2, {"c": "d"}]})", JsonRead::ok},
    {"repeated key: last value, first place", R"({"a": 1, "b": 2, "a": [3]})", JsonRead::ok},
    {"object trailing comma", R"({"a": 1,})", JsonRead::malformed},
    {"object without colon", R"({"a" 1})", JsonRead::malformed},
    {"number as key", "{1: 2}", JsonRead::malformed},
    {"key without value", R"({"a":})", JsonRead::malformed},
    {"second value", "[1] [2]", JsonRead::malformed},
    {"text after", "[1] x", JsonRead::malformed},
    {"bare value", "\"text\"", JsonRead::ok},
    {"byte-order mark", "\xef\xbb\xbf[1]", JsonRead::ok},
    {"byte-order mark alone", "\xef\xbb\xbf", JsonRead::malformed},
    {"cut byte-order mark", "\xef\xbb[1]", JsonRead::malformed},
    {"byte-order mark later", "[\xef\xbb\xbf 1]", JsonRead::malformed},
    {"comment", "[1 /* one */]", JsonRead::malformed},
    {"a call's arguments",
     R"(["QUORIN","10R","3.000",100.00000000000001,0.0027807384868656203,"slow","1m","Voltage","RDC",61.27])",
     JsonRead::ok},
};

// GoogleTest finds this overload through the namespace of Case and uses it to show the parameter.
// Without it a failure would print the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class JsonReaderCase : public ::testing::TestWithParam<Case> {};

TEST_P(JsonReaderCase, AnswersAsNlohmannsParser) {
  const Case& c = GetParam();
  Json expected;
  // Checks the row against nlohmann's parser first. If the table is wrong, the test stops here and
  // the fault is not laid on readJson.
  ASSERT_EQ(byNlohmann(c.text, expected), c.expected) << "the case's own expectation";
  expectAsNlohmann(c.text);
}

// Makes one test for each row, so a single text can be run or filtered by its name.
INSTANTIATE_TEST_SUITE_P(JsonReader, JsonReaderCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char c : std::string_view(info.param.name)) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "beyond U+10FFFF" becomes "beyond_U_10FFFF". The cast is needed
                             // because isalnum is undefined for a negative char.
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

// States the expected kinds outright, without nlohmann's parser as the measure.
TEST(JsonReader, KeepsKindsAndPlaces) {
  Json out;
  ASSERT_EQ(readJson(R"([0, -0, 7, -7, 1.0, {"a": 1, "b": 2, "a": 3}])", out, kDepth),
            JsonRead::ok);
  EXPECT_TRUE(out[0].is_number_unsigned());
  // is_number_integer holds for unsigned numbers too, so the second condition is what shows that
  // -0 was kept as signed.
  EXPECT_TRUE(out[1].is_number_integer() && !out[1].is_number_unsigned());
  // An integer has no negative zero: "-0" is read as 0 and converts to +0.0. Only "-0.0" keeps its
  // sign.
  EXPECT_FALSE(std::signbit(out[1].get<double>()));
  EXPECT_TRUE(out[2].is_number_unsigned());
  EXPECT_EQ(out[3].get<std::int64_t>(), -7);
  EXPECT_TRUE(out[4].is_number_float());
  // The second "a" replaces the value 1 by 3 but does not move the member behind "b".
  EXPECT_EQ(out[5].dump(), R"({"a":3,"b":2})");
}

// nlohmann's parser takes a NUL byte for the end of the text and keeps what came before; a call
// body with one in it is not JSON, whatever follows.
TEST(JsonReader, RefusesANulByteWhereNlohmannStops) {
  using namespace std::string_view_literals;
  // The sv suffix takes the length from the literal. Built from a plain char pointer, each view
  // would end at its first NUL and the bytes under test would be lost.
  for (const std::string_view text : {"9\0"sv, "[1]\0x"sv, "{\"a\": 1}\0\0\0"sv, "\"a\0b\""sv}) {
    Json out;
    // PrintToString writes the NUL bytes as visible escapes in the failure message.
    EXPECT_EQ(readJson(text, out, kDepth), JsonRead::malformed) << testing::PrintToString(text);
    EXPECT_TRUE(out.is_null());
  }
}

TEST(JsonReader, BoundsNesting) {
  // Builds depth arrays around the number 1. The number is not a level of its own, so nested(32)
  // is exactly 32 deep.
  const auto nested = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + "1" +
           std::string(static_cast<std::size_t>(depth), ']');
  };
  Json out;
  EXPECT_EQ(readJson(nested(kDepth), out, kDepth), JsonRead::ok);
  EXPECT_EQ(readJson(nested(kDepth + 1), out, kDepth), JsonRead::too_deep);
  // out still held the array from the accepted read above, so this shows that a refusal for depth
  // clears it.
  EXPECT_TRUE(out.is_null());
  // Objects and arrays count alike. This text has three containers, object, array and object,
  // against a limit of 2; the next line drops the inner object and just fits.
  EXPECT_EQ(readJson(R"({"a": [{"b": 1}]})", out, 2), JsonRead::too_deep);
  EXPECT_EQ(readJson(R"({"a": [1]})", out, 2), JsonRead::ok);
  // Far deeper than any stack would take by recursion.
  EXPECT_EQ(readJson(std::string(1'000'000, '['), out, kDepth), JsonRead::too_deep);
}

// Seeded edits of call-like texts: every one answers as nlohmann's parser does, whatever the
// edit broke.
TEST(JsonReader, EditedTextsAnswerAsNlohmannsParser) {
  // The starting texts are well formed and cover mixed arguments, nested containers and escapes.
  // The last holds a two-byte character that an edit can cut in half, and an integer below the
  // signed 64-bit range.
  static constexpr std::string_view kTexts[] = {
      R"(["PELKAR","100R",9.999999999999998,17236.939752546612,"nan","medium","0m","Off","AC",30])",
      R"([["QUORIN","10R",1e3,"1k",-0.5,"slow","1m","Voltage","RDC",null],{"quantity":"frequency","from":20,"to":1E7,"count":40,"scale":"log"},["imp_acc"]])",
      R"({"a":[true,false,{"b":"\u00e9\ud83d\ude00\n"}],"c":-12345678901234567890,"d":"µ"})",
  };
  static constexpr std::string_view kPieces[] = {"[",
                                                 "]",
                                                 "{",
                                                 "}",
                                                 ",",
                                                 ":",
                                                 "\"",
                                                 "\\",
                                                 "-",
                                                 "+",
                                                 ".",
                                                 "e",
                                                 "E",
                                                 "0",
                                                 "1",
                                                 "9",
                                                 " ",
                                                 "\t",
                                                 "\n",
                                                 "u",
                                                 "d83d",
                                                 "\\u",
                                                 "1e999",
                                                 "\xc3",
                                                 "\xa9",
                                                 "\x80",
                                                 "\xff",
                                                 "\x01",
                                                 "nul",
                                                 "true",
                                                 "18446744073709551616",
                                                 "0.1",
                                                 "\xef\xbb\xbf"};
  // The seed is a constant, so a failing text comes back on the next run.
  testing_support::Rng rng(20270103);
  for (int i = 0; i < 20000; ++i) {
    std::string text(kTexts[rng.below(std::size(kTexts))]);
    const std::size_t edits = 1 + rng.below(3);
    for (std::size_t k = 0; k < edits; ++k) {
      // The + 1 lets an edit fall at the very end, and gives an empty text one valid position. Any
      // larger position would make the string functions throw.
      const std::size_t at = rng.below(text.size() + 1);
      const std::string_view piece = kPieces[rng.below(std::size(kPieces))];
      switch (rng.below(3)) {
        case 0:
          text.insert(at, piece);
          break;
        case 1:
          // Takes out one to four bytes, fewer when the end comes first. It works on bytes and not
          // characters, so it can leave half a UTF-8 sequence behind.
          text.erase(at, 1 + rng.below(4));
          break;
        default:
          // Overwrites as many bytes as the piece is long. Near the end there are fewer to remove,
          // so the text grows: "1e999" placed two bytes before the end replaces 2 and adds 3.
          text.replace(at, piece.size(), piece);
          break;
      }
    }
    expectAsNlohmann(text);
    if (HasFailure()) break;  // one edit's text is enough to see the fault
  }
}

}  // namespace
