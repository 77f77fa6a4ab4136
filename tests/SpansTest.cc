// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/Analysis.h"
#include "app/JsonSurface.h"
#include "app/Operations.h"
#include "app/Spans.h"

namespace app {
namespace {

using testing::HasSubstr;

const Analysis kAnalysis;
constexpr double kTwoPi = 2 * std::numbers::pi;

// The point of a path's value, worked out here from the path's definition.
Settings pointOf(const SpanRequest& r, double p) {
  Settings s = r.settings;
  switch (r.path) {
    case PathKind::impedance:
      s.freq = p;
      break;
    case PathKind::inductance:
      s.freq = p;
      s.imp = kTwoPi * p * r.part;
      break;
    case PathKind::capacitance:
      s.freq = p;
      s.imp = 1 / (kTwoPi * p * r.part);
      break;
    case PathKind::level:
      s.test_volt = p;
      break;
    case PathKind::temperature:
      s.temperature = p;
      break;
  }
  return s;
}

// Guaranteed and the record's figure at most the limit: what a user reads off the point.
bool within(const SpanRequest& r, double p) {
  const Assessment a = kAnalysis.assessment(pointOf(r, p));
  return a.verdict == Verdict::guaranteed && figure(a.result, r.figure) <= r.limit;
}

struct Edge {
  double at;
  bool rising;  // the span starts here
};

// A dense scan of the path, each change narrowed by bisection to 1e-13 relative.
std::vector<Edge> scannedEdges(const SpanRequest& r, int samples) {
  const bool log = r.from > 0;
  const auto value = [&](int i) {
    const double t = static_cast<double>(i) / samples;
    return i == samples ? r.to
           : log        ? r.from * std::pow(r.to / r.from, t)
                        : r.from + (r.to - r.from) * t;
  };
  std::vector<Edge> edges;
  bool before = within(r, r.from);
  if (before) edges.push_back({r.from, true});
  for (int i = 1; i <= samples; ++i) {
    double lo = value(i - 1), hi = value(i);
    const bool now = within(r, hi);
    if (now == before) continue;
    while (hi - lo > 1e-13 * std::fabs(hi)) {
      const double mid = lo + (hi - lo) / 2;
      (within(r, mid) == before ? lo : hi) = mid;
    }
    // A span starts at its first point within, and ends at its last one.
    edges.push_back({now ? hi : lo, now});
    before = now;
  }
  if (before) edges.push_back({r.to, false});
  return edges;
}

SpanRequest request(PathKind path, double part, double from, double to, double limit) {
  SpanRequest r;
  r.path = path;
  r.part = part;
  r.from = from;
  r.to = to;
  r.limit = limit;
  return r;
}

// The question that the page once answered from curve samples ("from 524 kHz to 917 kHz"):
// over what frequencies is 1 µH measurable within 1 % (QUORIN, 100 Ω, 1 V, medium, no cable)?
// From the 3 Ω border of the accuracy rows and measurement ranges (1.74 % at 477 kHz, 0.807 % at
// 478 kHz) to 1 MHz, the top of row E (0.799 % there, 2.31 % at 1.01 MHz).
TEST(Spans, OneMicrohenryWithinOnePercent) {
  const Spans s = kAnalysis.spans(request(PathKind::inductance, 1e-6, 1, 2e7, 1));
  ASSERT_EQ(s.within.size(), 1U);
  EXPECT_NEAR(s.within[0].from, 3 / (kTwoPi * 1e-6), 1e-9 * 477464.8);
  EXPECT_DOUBLE_EQ(s.within[0].to, 1e6);
  EXPECT_TRUE(s.within[0].to_included);
  EXPECT_FALSE(within(request(PathKind::inductance, 1e-6, 1, 2e7, 1), 1.01e6));
  // The border names what changes there.
  const auto at = std::find_if(s.borders.begin(), s.borders.end(),
                               [](const PathBorder& b) { return std::fabs(b.at - 477464.8) < 1; });
  ASSERT_NE(at, s.borders.end());
  std::vector<std::string> changed;
  for (const BorderChange& c : at->changes)
    changed.push_back(c.table + " " + c.before + ">" + c.after);
  EXPECT_THAT(changed, testing::IsSupersetOf({"accuracy_row F>E", "measurement_range 3R>10R"}));
}

struct Case {
  const char* name;
  SpanRequest request;
};

std::vector<Case> cases() {
  std::vector<Case> out;
  const auto add = [&](const char* name, SpanRequest r, auto&& change) {
    change(r.settings);
    out.push_back({name, r});
  };
  const auto none = [](Settings&) {};
  add("Inductor1u", request(PathKind::inductance, 1e-6, 1, 2e7, 1), none);
  add("Inductor10mTight", request(PathKind::inductance, 10e-3, 4, 1e7, 0.2), none);
  add("Capacitor100n", request(PathKind::capacitance, 100e-9, 4, 1e7, 0.5), none);
  add("Capacitor10pPelkarSlow", request(PathKind::capacitance, 10e-12, 4, 3e5, 2), [](Settings& s) {
    s.device = "PELKAR";
    s.speed = "slow";
  });
  add("FixedImpedance50Ohm10RSource", request(PathKind::impedance, 0, 1, 2e7, 0.6),
      [](Settings& s) {
        s.src_imp = "10R";
        s.imp = 50;
      });
  add("FixedImpedance1kCableBias", request(PathKind::impedance, 0, 4, 1e7, 1), [](Settings& s) {
    s.cable = "1m";
    s.bias = "Current";
  });
  add("LevelAt1k", request(PathKind::level, 0, 1e-3, 10, 0.5), [](Settings& s) { s.imp = 1e3; });
  add("LevelAt5MHz", request(PathKind::level, 0, 1e-3, 10, 6), [](Settings& s) {
    s.imp = 100;
    s.freq = 5e6;
  });
  add("TemperatureFast", request(PathKind::temperature, 0, -40, 80, 1.2),
      [](Settings& s) { s.speed = "fast"; });
  // Nothing below absolute zero, however small the figures the model answers there.
  add("TemperatureFromBelowAbsoluteZero", request(PathKind::temperature, 0, -400, 1000, 30), none);
  add("PhaseOfInductor", request(PathKind::inductance, 1e-3, 4, 1e7, 0.5),
      [](Settings& s) { s.imp = 0; });
  add("RdcWithCurrentBias", request(PathKind::impedance, 0, 4, 1e7, 0.4), [](Settings& s) {
    s.mode = "RDC";
    s.bias = "Current";
    s.imp = 1e4;
  });
  add("Capacitor1u10RSource", request(PathKind::capacitance, 1e-6, 4, 1e7, 0.8),
      [](Settings& s) { s.src_imp = "10R"; });
  out[9].request.figure = Field::abs_pha;
  // Through the lowest correction (|Z| near 1.4 kΩ at 500 Hz): within only around the bottom of
  // a dip that lies between two borders (|Z| of 1 kΩ and 2.7 kΩ).
  add("DipInsideAPiece", request(PathKind::inductance, 0.45, 4, 1e4, 0.08619), none);
  out.back().request.figure = Field::pha_acc;
  add("DOfCapacitor", request(PathKind::capacitance, 1e-9, 4, 1e7, 0.01), none);
  out.back().request.figure = Field::abs_d;
  return out;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SpansScan : public testing::TestWithParam<Case> {};

// The spans against a dense scan of the assessment with bisection: the same edges, each within
// 1e-9 of the scan's (the promise is 1e-9; the page needs 0.1 %).
TEST_P(SpansScan, AgreesWithADenseScan) {
  const SpanRequest& r = GetParam().request;
  const Spans s = kAnalysis.spans(r);
  const std::vector<Edge> edges = scannedEdges(r, 6000);
  std::vector<Edge> found;
  for (const SpanInterval& i : s.within) {
    found.push_back({i.from, true});
    found.push_back({i.to, false});
  }
  ASSERT_EQ(found.size(), edges.size()) << "spans: " << s.within.size();
  for (std::size_t k = 0; k < edges.size(); ++k) {
    EXPECT_EQ(found[k].rising, edges[k].rising) << k;
    EXPECT_NEAR(found[k].at, edges[k].at, 2e-9 * std::max(1.0, std::fabs(edges[k].at)))
        << "edge " << k;
  }
  // The pieces tile the path: each value in exactly one, the neighbours different.
  ASSERT_FALSE(s.pieces.empty());
  EXPECT_EQ(s.pieces.front().from, r.from);
  EXPECT_TRUE(s.pieces.front().from_included);
  EXPECT_EQ(s.pieces.back().to, r.to);
  EXPECT_TRUE(s.pieces.back().to_included);
  for (std::size_t k = 1; k < s.pieces.size(); ++k) {
    const SpanPiece& a = s.pieces[k - 1];
    const SpanPiece& b = s.pieces[k];
    EXPECT_EQ(a.to, b.from);
    EXPECT_NE(a.to_included, b.from_included) << k;
    EXPECT_TRUE(a.verdict != b.verdict || a.within != b.within) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, SpansScan, testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A span of several pieces lists every piece: 10 pF on PELKAR at slow speed within 2 % from
// |Z| = 10 MΩ (1.59 kHz) to the top of row B (100 kHz), and again from |Z| = 100 kΩ (159 kHz) to
// the top of row O (250 kHz).
TEST(Spans, ListsEveryPieceOfASpanInSeveral) {
  SpanRequest r = request(PathKind::capacitance, 10e-12, 4, 3e5, 2);
  r.settings.device = "PELKAR";
  r.settings.speed = "slow";
  const Spans s = kAnalysis.spans(r);
  ASSERT_EQ(s.within.size(), 2U);
  EXPECT_NEAR(s.within[0].from, 1 / (kTwoPi * 10e-12 * 1e7), 1e-9 * 1591.5);
  EXPECT_DOUBLE_EQ(s.within[0].to, 1e5);
  EXPECT_NEAR(s.within[1].from, 1 / (kTwoPi * 10e-12 * 1e5), 1e-9 * 159154.9);
  EXPECT_DOUBLE_EQ(s.within[1].to, 2.5e5);
}

struct BadCase {
  const char* name;
  const char* args;
  const char* message;
};

// Bad requests are `arguments` errors that say why, through the JSON surface as the page and the
// batch mode call it.
const BadCase kBad[] = {
    {"NotAnArray", R"({"a": 1})", "arguments must be a JSON array"},
    {"TooFew", R"([[], {}])", "takes 4 arguments"},
    {"SettingsNotArray", R"([1, {"along": "impedance", "from": 1, "to": 2}, "abs_acc", 1])",
     "settings must be an array"},
    {"SettingsShort", R"([["QUORIN"], {"along": "impedance", "from": 1, "to": 2}, "abs_acc", 1])",
     "takes 10 arguments"},
    {"PathNotObject", R"([S, [1, 2], "abs_acc", 1])", "the path must be an object"},
    {"UnknownAlong", R"([S, {"along": "speed", "from": 1, "to": 2}, "abs_acc", 1])",
     "'along' must be"},
    {"UnknownMember", R"([S, {"along": "level", "from": 1, "to": 2, "by": 3}, "abs_acc", 1])",
     "unknown member 'by'"},
    {"MissingTo", R"([S, {"along": "level", "from": 1}, "abs_acc", 1])", "needs 'to'"},
    {"PartWithoutValue", R"([S, {"along": "inductance", "from": 1, "to": 2}, "abs_acc", 1])",
     "needs its 'value'"},
    {"FromAText", R"([S, {"along": "level", "from": "1", "to": 2}, "abs_acc", 1])",
     "from must be a number, not string"},
    {"Reversed", R"([S, {"along": "impedance", "from": 1e6, "to": 1e3}, "abs_acc", 1])",
     "from must be less than to"},
    {"Equal", R"([S, {"along": "impedance", "from": 1e3, "to": 1e3}, "abs_acc", 1])",
     "from must be less than to"},
    {"NegativeFrequency", R"([S, {"along": "impedance", "from": -1, "to": 1e3}, "abs_acc", 1])",
     "frequencies must be positive"},
    {"ZeroLevel", R"([S, {"along": "level", "from": 0, "to": 1}, "abs_acc", 1])",
     "levels must be positive"},
    {"ZeroInductance",
     R"([S, {"along": "inductance", "value": 0, "from": 1, "to": 2}, "abs_acc", 1])",
     "inductance must be a positive finite number"},
    {"NegativeCapacitance",
     R"([S, {"along": "capacitance", "value": -1e-9, "from": 1, "to": 2}, "abs_acc", 1])",
     "capacitance must be a positive finite number"},
    {"UnknownFigure", R"([S, {"along": "impedance", "from": 1, "to": 2}, "abs", 1])",
     "unknown figure \"abs\""},
    {"LimitsAreNoAccuracy", R"([S, {"along": "impedance", "from": 1, "to": 2}, "upper", 1])",
     "upper is not an accuracy figure"},
    {"ZeroLimit", R"([S, {"along": "impedance", "from": 1, "to": 2}, "abs_acc", 0])",
     "limit must be a positive finite number"},
    {"LimitAText", R"([S, {"along": "impedance", "from": 1, "to": 2}, "abs_acc", "1"])",
     "the limit must be a number"},
    {"AboveTheTables", R"([S, {"along": "impedance", "from": 2e7, "to": 3e7}, "abs_acc", 1])",
     "the path from 20000000 Hz to 30000000 Hz lies outside the frequencies of QUORIN at the 100R "
     "source (4 Hz to 10000000 Hz)"},
    {"FixedFrequencyOutside",
     R"([S_AT_20M, {"along": "level", "from": 0.1, "to": 1}, "abs_acc", 1])",
     "the frequency 20000000 Hz lies outside"},
    {"UnknownModel", R"([S_MODEL, {"along": "impedance", "from": 1, "to": 2}, "abs_acc", 1])",
     "has no accuracy tables"},
    {"UnreadableImpedance", R"([S_TEXT, {"along": "impedance", "from": 1, "to": 2}, "abs_acc", 1])",
     "the impedance is not a finite number"},
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class SpansBadInput : public testing::TestWithParam<BadCase> {};

TEST_P(SpansBadInput, IsAnArgumentsErrorWithItsReason) {
  std::string text = GetParam().args;
  const auto replace = [&](const std::string& key, const std::string& with) {
    for (std::size_t at; (at = text.find(key)) != std::string::npos;)
      text.replace(at, key.size(), with);
  };
  replace("S_AT_20M", R"(["QUORIN","100R",1000,2e7,1,"medium","0m","Off","AC",23])");
  replace("S_MODEL", R"(["OTHER","100R",1000,1000,1,"medium","0m","Off","AC",23])");
  replace("S_TEXT", R"(["QUORIN","100R","ten",1000,1,"medium","0m","Off","AC",23])");
  replace("S", R"(["QUORIN","100R",1000,1000,1,"medium","0m","Off","AC",23])");
  const Json args = Json::parse(text);
  try {
    call(Api{}, kAnalysis, "spans", args);
    FAIL() << "no error for " << text;
  } catch (const CallError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::arguments);
    EXPECT_THAT(e.what(), HasSubstr(GetParam().message));
  }
}

INSTANTIATE_TEST_SUITE_P(Requests, SpansBadInput, testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

// What JSON cannot carry, the typed call refuses as well.
TEST(Spans, RefusesBoundsThatAreNotFinite) {
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    SpanRequest r = request(PathKind::impedance, 0, 1, 1e6, 1);
    r.to = bad;
    EXPECT_THROW(kAnalysis.spans(r), SpanError);
    r = request(PathKind::level, 0, 0.1, 1, 1);
    r.limit = bad;
    EXPECT_THROW(kAnalysis.spans(r), SpanError);
  }
}

// The answer as the page reads it: pieces, within, borders, numbers as JSON allows.
TEST(Spans, AnswersThroughTheBridgeAsJson) {
  const Json args = Json::parse(
      R"([["QUORIN","100R",1000,1000,1,"medium","0m","Off","AC",23],
          {"along": "inductance", "value": 1e-6, "from": 1, "to": 2e7}, "abs_acc", 1])");
  const Answer a = answer(Api{}, kAnalysis, "spans", args);
  EXPECT_FALSE(a.binary);
  const Json out = Json::parse(a.bytes);
  ASSERT_EQ(out["within"].size(), 1U);
  EXPECT_EQ(out["within"][0]["to"], 1e6);
  EXPECT_EQ(out["pieces"][0]["verdict"], "outside");
  EXPECT_EQ(out["pieces"][0]["from"], 1);
}

}  // namespace
}  // namespace app
