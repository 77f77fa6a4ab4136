// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>

#include "app/Annotation.h"
#include "app/JsonSurface.h"

namespace app {
namespace {

using ::testing::HasSubstr;

constexpr double kPi = std::numbers::pi;

// A 1 µH inductor with 0.5 Ω in series, at 1, 10 and 100 kHz, |Z| and θ worked out here.
std::string inductorCsv() {
  std::string text = "# a script's sweep\nFrequency (Hz);|Z| (ohm);theta (deg)\n";
  for (double f : {1e3, 1e4, 1e5}) {
    // The reactance 2πfL runs from about 0.0063 Ω at 1 kHz to 0.63 Ω at 100 kHz, so the resistance
    // rules the first point and the angle climbs from about 0.7° to 51.5°.
    const double x = 2 * kPi * f * 1e-6;
    std::ostringstream line;
    // Seventeen significant digits carry a double through text unchanged; the stream's default of
    // six would shift the points away from 1 µH and 0.5 Ω.
    line.precision(17);
    line << f << ';' << std::hypot(0.5, x) << ';' << std::atan2(x, 0.5) * 180 / kPi << '\n';
    std::string s = line.str();
    for (char& c : s) {
      if (c == '.') c = ',';  // a decimal comma, as the semicolon allows
    }
    text += s;
  }
  return text;
}

// The settings travel by position, not by name, so this order is part of the call's form. A new or
// moved setting has to change here as well.
Json settingsArray(const Settings& s) {
  return Json::array({s.device, s.src_imp, s.imp, s.freq, s.test_volt, s.speed, s.cable, s.bias,
                      s.mode, s.temperature});
}

// Parsing the answer also proves that it is valid JSON: a malformed one throws here and fails the
// calling test.
Json call(std::string_view op, const Json& args) {
  return Json::parse(callAnnotate(Analysis(), op, args));
}

// The points come from the reader one at a time and go through one annotator, with the same p and
// a filled again on each turn. Each record is compared with a direct calculation, and the
// intervals with the known parts.
TEST(SweepAnnotator, EachPointHasTheFiguresOfCalculationAndThePartsIntervals) {
  std::istringstream in(inductorCsv());
  auto reader = readers::openSweep(in, "sweep.csv");
  // Only the device is set. The impedance and frequency come from each point of the file, as the
  // direct calculation below shows by taking p.impedance and p.frequency.
  Settings settings;
  settings.device = "PELKAR";
  const Analysis analysis;
  const SweepAnnotator annotator(analysis, {settings, PartKind::inductor, Circuit::series});
  // The size is asserted before anything is indexed. For an inductor the order is Ls, Lp, Q, Rs,
  // so index 0 is Ls and index 3 is Rs in the loop below.
  ASSERT_EQ(annotator.derived().size(), 4u);
  EXPECT_EQ(annotator.derived()[0].name, "Ls");
  const Api api;
  readers::SweepPoint p;
  AnnotatedPoint a;
  int points = 0;
  while (reader->next(p)) {
    annotator.annotate(p, a);
    EXPECT_EQ(a.line, 3u + static_cast<unsigned>(points));
    // The same record as a direct calculation at the point.
    const CalculationResult r =
        api.calculation("PELKAR", settings.src_imp, Numeric(p.impedance), Numeric(p.frequency),
                        Numeric(settings.test_volt), settings.speed, settings.cable, settings.bias,
                        settings.mode, Numeric(settings.temperature));
    // The figures are compared exactly, without a tolerance, because both ways must run the same
    // computation on the same doubles.
    ASSERT_EQ(a.result.defined, r.defined);
    EXPECT_EQ(a.result.abs_acc, r.abs_acc);
    EXPECT_EQ(a.result.upper, r.upper);
    // Ls holds the 1 µH the file was made from, Rs its 0.5 Ω, where they resolve.
    ASSERT_TRUE(a.quantities[0].has_value());
    // At the low end the reactance is a small part of |Z|, so Ls need not resolve there, and its
    // bounds are checked only where it does. Rs has to resolve at all three points.
    if (a.quantities[0]->resolved) {
      EXPECT_LT(a.quantities[0]->lower, 1e-6);
      EXPECT_GT(a.quantities[0]->upper, 1e-6);
    }
    ASSERT_TRUE(a.quantities[3]->resolved);
    EXPECT_LT(a.quantities[3]->lower, 0.5);
    EXPECT_GT(a.quantities[3]->upper, 0.5);
    ++points;
  }
  // Without this count the test would pass on a reader that yields no points, since the checks
  // above sit inside the loop.
  EXPECT_EQ(points, 3);
}

// The header's unit scales the column, so the 1 under "f [kHz]" is 1000 Hz. With no angle, the
// series or parallel parts cannot be split out of |Z|.
TEST(SweepAnnotator, APointWithoutPhaseSaysWhyItHasNoIntervals) {
  std::istringstream in("f [kHz],|Z|\n1,100\n");
  auto reader = readers::openSweep(in, "z.csv");
  const Analysis analysis;
  const SweepAnnotator annotator(analysis, {Settings{}, PartKind::capacitor, Circuit::automatic});
  readers::SweepPoint p;
  ASSERT_TRUE(reader->next(p));
  AnnotatedPoint a;
  annotator.annotate(p, a);
  // A missing phase costs the intervals but not the verdict, which rests on the accuracy at the
  // point's |Z| and frequency.
  EXPECT_EQ(a.verdict, Verdict::guaranteed);
  ASSERT_EQ(a.quantities.size(), 4u);
  EXPECT_FALSE(a.quantities[0].has_value());
  ASSERT_FALSE(a.reasons.empty());
  EXPECT_EQ(a.reasons.back(), "The file gives no phase: the part's quantities need it.");
  std::string csv;
  writeSweepCsv(a, annotator.derived(), csv);
  // The 24 characters cover the line number, frequency, |Z|, an empty theta and the start of the
  // verdict. Stopping there keeps the accuracy figures that follow out of the comparison.
  EXPECT_EQ(csv.substr(0, 24), "2,1000.0,100.0,,guarante");
  // Eight empty bounds, then the reason.
  EXPECT_THAT(csv, HasSubstr(",,,,,,,,,The file gives no phase: the part's quantities need it.\n"));
}

// A figure or bound that is not finite (Q of an ideal part) has no JSON number: null, and the
// row stays JSON.
TEST(AnnotatedRows, WriteWhatIsNotFiniteAsNull) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // The row is filled by hand, without a reader or annotator, so that infinities and NaN reach the
  // writer directly.
  AnnotatedPoint a;
  a.line = 7;
  a.frequency = 1000;
  a.impedance = kInf;
  a.theta = kNaN;
  a.verdict = Verdict::guaranteed;
  a.result.defined = true;
  a.result.imp_acc = kNaN;
  a.result.abs_acc = 0.25;
  QuantityInterval bounded;
  bounded.resolved = true;
  bounded.lower = 1e-6;
  bounded.upper = kInf;
  // A quantity has three forms in the row: resolved with two bounds, unresolved with only
  // at_least, and absent, which is written as null.
  QuantityInterval open;
  open.resolved = false;
  open.at_least = -kInf;
  // The entries pair by position with the derived quantities: bounded goes to Ls, nothing to Lp,
  // open to Q and nothing to Rs.
  a.quantities = {bounded, std::nullopt, open, std::nullopt};
  a.reasons = {"why \"so\""};
  std::string out;
  writeSweepJson(a, derivedQuantities(PartKind::inductor), out);
  // The whole text is compared, so the order of the members and the form of the numbers count too:
  // 1000 is written 1000.0, 1e-6 as 1e-06, and the quotes in the reason are escaped.
  EXPECT_EQ(out,
            R"({"line":7,"frequency":1000.0,"impedance":null,"theta":null,"verdict":"guaranteed",)"
            R"("result":{"imp_acc":null,"abs_acc":0.25,"abs_pha":0.0,"upper":0.0,"lower":0.0,)"
            R"("pha_acc":0.0,"abs_d":0.0},"quantities":{"Ls":{"lower":1e-06,"upper":null},)"
            R"("Lp":null,"Q":{"resolved":false,"at_least":null},"Rs":null},)"
            R"("reasons":["why \"so\""]})");
  EXPECT_TRUE(Json::parse(out)["quantities"]["Ls"]["upper"].is_null());

  // The lot row follows the same rule for figures and acceptance limits. No decision is set on
  // this part, and its member is still written, as null.
  JudgedPart j;
  j.part.line = 3;
  j.part.id = "L1";
  j.part.nominal = kInf;
  j.part.tolerance = 1;
  j.part.reading = kNaN;
  j.unit = "H";
  j.verdict = LotVerdict::undetermined;
  j.accept_lower = -kInf;
  j.accept_upper = 2.5;
  std::string lot;
  writeLotJson(j, true, lot);
  EXPECT_EQ(lot,
            R"({"line":3,"id":"L1","nominal":null,"unit":"H","tolerance":1.0,"reading":null,)"
            R"("verdict":"undetermined","acceptance":{"lower":null,"upper":2.5},"decision":null,)"
            R"("reasons":[]})");
  EXPECT_TRUE(Json::parse(lot)["acceptance"]["lower"].is_null());
}

TEST(AnnotateCall, AnswersThePointsAndTheMappingOfAFilesText) {
  Settings s;
  // The third argument holds the options; the part chosen there decides which quantities are
  // derived.
  const Json answer =
      call("annotate", Json::array({settingsArray(s),
                                    {{"name", "sweep.csv"}, {"text", inductorCsv()}},
                                    {{"part", "inductor"}}}));
  ASSERT_TRUE(answer["error"].is_null()) << answer.dump();
  EXPECT_EQ(answer["mapping"]["separator"], ";");
  EXPECT_EQ(answer["mapping"]["decimal_comma"], true);
  EXPECT_EQ(answer["mapping"]["header_line"], 2);
  EXPECT_EQ(answer["mapping"]["columns"][0]["meaning"], "frequency");
  EXPECT_EQ(answer["mapping"]["columns"][2]["meaning"], "theta");
  EXPECT_EQ(answer["data_line"], 3);
  EXPECT_EQ(answer["quantities"], Json::array({"Ls", "Lp", "Q", "Rs"}));
  ASSERT_EQ(answer["points"].size(), 3u);
  EXPECT_EQ(answer["points"][2]["line"], 5);
  EXPECT_DOUBLE_EQ(answer["points"][2]["frequency"].get<double>(), 1e5);
  // Rs is an object whether it resolves or not; null would mean that the point has no such
  // quantity.
  EXPECT_TRUE(answer["points"][0]["quantities"]["Rs"].is_object());
}

TEST(AnnotateCall, APieceAfterThePrefixIsNumberedAsInTheWholeFile) {
  // The page sends lines 5 on with the two lines before the data repeated.
  const std::string whole = "f,|Z|\n1k,10\n2k,20\n3k,30\n4k,40\n5k,oops\n";
  const Json answer = call("annotate", Json::array({settingsArray(Settings{}),
                                                    {{"name", "a.csv"},
                                                     {"text", "4k,40\n5k,oops\n"},
                                                     {"prefix", "f,|Z|\n"},
                                                     {"first_line", 5}}}));
  // The points read before the faulty line are kept and answered beside the error, so one bad row
  // does not discard the rest.
  ASSERT_EQ(answer["points"].size(), 1u);
  EXPECT_EQ(answer["points"][0]["line"], 5);
  EXPECT_EQ(answer["error"]["line"], 6);
  EXPECT_EQ(answer["error"]["message"],
            "a.csv:6: cannot read \"oops\" as a number in column \"|Z|\"");

  // The whole file read in one call must give the same message, line number included, as the piece
  // did.
  const Json all = call(
      "annotate", Json::array({settingsArray(Settings{}), {{"name", "a.csv"}, {"text", whole}}}));
  EXPECT_EQ(all["points"].size(), 4u);
  EXPECT_EQ(all["error"]["message"], answer["error"]["message"]);
}

TEST(AnnotateCall, AFileThatCannotBeReadIsAnErrorWithNoPoints) {
  // The explicit length of 8 keeps the NUL and the byte after it; built from the bare literal, the
  // string would end at the NUL and hold only the header.
  const Json binary = call(
      "annotate", Json::array({settingsArray(Settings{}),
                               {{"name", "x.csv"}, {"text", std::string("f,|Z|\n\0\x01", 8)}}}));
  EXPECT_TRUE(binary["points"].empty());
  EXPECT_THAT(binary["error"]["message"].get<std::string>(), HasSubstr("not a text file"));
  const Json noImpedance = call(
      "annotate",
      Json::array({settingsArray(Settings{}), {{"name", "x.csv"}, {"text", "f,Status\n1,OK\n"}}}));
  // The header's columns, to set by hand.
  EXPECT_EQ(noImpedance["mapping"]["columns"][0]["meaning"], "frequency");
  EXPECT_EQ(noImpedance["mapping"]["columns"][1]["header"], "Status");
  EXPECT_EQ(noImpedance["mapping"]["columns"][1]["meaning"], "");
  // A file refused as not being text has no columns to report, whereas one with a readable header
  // keeps its mapping beside the error.
  EXPECT_TRUE(binary["mapping"].is_null());
  EXPECT_EQ(noImpedance["error"]["line"], 1);
}

TEST(AnnotateCall, AColumnSetByHandIsReadSo) {
  // A column is picked by its number, counted from 1, or by its header, and the value is read like
  // a header with a unit. So 1 becomes 1000 Hz and 2,5 becomes 2500 Ω.
  const Json answer =
      call("annotate", Json::array({settingsArray(Settings{}),
                                    {{"name", "m.csv"}, {"text", "a;b;Status\n1;2,5;OK\n"}},
                                    {{"map", {{"1", "f [kHz]"}, {"b", "|Z| [kΩ]"}}}}}));
  ASSERT_TRUE(answer["error"].is_null()) << answer.dump();
  EXPECT_EQ(answer["mapping"]["columns"][0]["by_hand"], true);
  // A column without a meaning is ignored, so the text OK under it is no error.
  EXPECT_EQ(answer["mapping"]["columns"][2]["meaning"], "");
  EXPECT_DOUBLE_EQ(answer["points"][0]["frequency"].get<double>(), 1000);
  EXPECT_DOUBLE_EQ(answer["points"][0]["impedance"].get<double>(), 2500);
}

TEST(AnnotateCall, ArgumentsOfTheWrongFormAreArgumentsErrors) {
  // These settings and this file are valid, so each case that uses them fails for the one thing
  // its name says.
  const Json s = settingsArray(Settings{});
  const Json file = {{"name", "a.csv"}, {"text", "f,|Z|\n1k,1\n"}};
  struct Case {
    const char* name;
    Json args;
    const char* message;
  };
  const Case cases[] = {
      {"one argument", Json::array({s}), "annotate: takes 2 or 3 arguments"},
      {"file not an object", Json::array({s, "a.csv"}), "the file must be an object"},
      {"no text", Json::array({s, {{"name", "a.csv"}}}), "the file needs a name and a text"},
      {"unknown member", Json::array({s, {{"name", "a"}, {"text", ""}, {"path", "/etc"}}}),
       "unknown member 'path'"},
      {"too large",
       Json::array({s, {{"name", "a.csv"}, {"text", std::string(kMaxAnnotateText + 1, 'x')}}}),
       "more than 56 KiB"},
      {"first line in the prefix",
       Json::array(
           {s, {{"name", "a"}, {"text", "1,1\n"}, {"prefix", "f,|Z|\n"}, {"first_line", 1}}}),
       "must come after the prefix"},
      {"bad part", Json::array({s, file, {{"part", "diode"}}}), "options.part must be"},
      {"bad option", Json::array({s, file, {{"rule", "simple"}}}), "unknown member 'rule'"},
      {"separator", Json::array({s, file, {{"separator", ";;"}}}), "one character"},
  };
  // A case that does not throw is recorded with its name and the loop goes on, so one run shows
  // all the failing cases.
  for (const Case& c : cases) {
    try {
      (void)answer(Api(), Analysis(), "annotate", c.args);
      ADD_FAILURE() << c.name;
    } catch (const CallError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::arguments) << c.name;
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.name;
    }
  }
}

TEST(LotCall, JudgesEachPartAndCountsThem) {
  Settings s;
  s.freq = 1000;
  // 100 nF ± 5 % read well inside; ± 1 % read outside; ± 1 % read inside the tolerance but
  // within the instrument's accuracy of its limit; then a line that does not read.
  const std::string reel =
      "Part;Nominal;Tolerance (%);Reading;D\nC1;100nF;5;99,9nF;0,001\nC2;100nF;1;103nF;0,001\n"
      "C3;100nF;1;100,9nF;0,001\nC4;100nF;1;x;0\n";
  // Limits for ± 1 % of 100 nF are 99 and 101 nF: 103 nF is clearly out, while 100.9 nF is only
  // 0.1 nF inside.
  const Json answer = call("lot", Json::array({settingsArray(s),
                                               {{"name", "reel.csv"}, {"text", reel}},
                                               {{"rule", "guard_banded"}}}));
  ASSERT_EQ(answer["parts"].size(), 3u);
  EXPECT_EQ(answer["parts"][0]["verdict"], "pass");
  EXPECT_EQ(answer["parts"][1]["verdict"], "fail");
  EXPECT_EQ(answer["parts"][2]["verdict"], "undetermined");
  // The verdict says what the measurement shows, the decision what the rule makes of it. Under
  // guard_banded the undetermined C3 is decided as a fail, which with C2 gives the two fails
  // counted below.
  EXPECT_EQ(answer["parts"][2]["decision"], "fail");
  EXPECT_EQ(answer["counts"]["parts"], 3);
  EXPECT_EQ(answer["counts"]["decisions"]["fail"], 2);
  EXPECT_EQ(answer["error"]["line"], 5);
  EXPECT_EQ(answer["mapping"]["columns"][0]["meaning"], "id");
  // The acceptance zone lies inside nominal ± tolerance.
  EXPECT_GT(answer["parts"][2]["acceptance"]["lower"].get<double>(), 99e-9);
  EXPECT_LT(answer["parts"][2]["acceptance"]["upper"].get<double>(), 101e-9);
}

}  // namespace
}  // namespace app
