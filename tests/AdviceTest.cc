// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <iterator>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/Advice.h"
#include "app/Analysis.h"
#include "app/Api.h"
#include "app/Budget.h"
#include "app/Component.h"
#include "app/JsonSurface.h"

namespace app {
namespace {

constexpr double kPi = std::numbers::pi;

ComponentPart capacitor(double farads, std::optional<double> d = std::nullopt) {
  ComponentPart p;
  p.value = farads * 1e9;
  p.unit = "nF";
  p.d = d;
  return p;
}

ComponentPart inductor(double henries) {
  ComponentPart p;
  p.value = henries * 1e6;
  p.unit = "\u00b5H";
  return p;
}

Settings quorinAt(double frequency) {
  Settings s;
  s.device = "QUORIN";
  s.cable = "0m";
  s.bias = "Off";
  s.freq = frequency;
  return s;
}

// The settings that tell proposals apart.
using Key = std::tuple<std::string, std::string, double, double>;  // speed, source, level, f
Key keyOf(const Settings& s) { return {s.speed, s.src_imp, s.test_volt, s.freq}; }

int rankOf(const std::string& speed) { return speed == "fast" ? 0 : speed == "medium" ? 1 : 2; }

// 100 nF with D 0.001 at 1 kHz: the ESR lies in Rs = |Z|·cos θ, which is bounded away from zero
// only while the phase box θ ± Δ stays off −90°. Judged here from the records of `calculation`
// alone, over the levels 0.1 V to 10 V in 1-2-5 steps, both sources and every speed.
TEST(Advise, EsrOfA100nFCapacitorIsResolvedOnlyAtSlowSpeed1VAnd100Ohm) {
  const Api api;
  const double f = 1000;
  const double d = 0.001;
  // Above 1 kΩ of reactance the value is the parallel capacitance: |Z| = |X|·sin|θ|.
  const double z = 1 / (2 * kPi * f * 100e-9) * std::sin(std::atan2(1, d));
  const double off_90 = std::atan(d) * 180 / kPi;  // degrees between θ and −90°
  std::set<Key> resolving;
  for (const char* source : {"10R", "100R"}) {
    for (const char* speed : {"fast", "medium", "slow"}) {
      for (const double v : {0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0}) {
        const CalculationResult r =
            api.calculation("QUORIN", source, z, f, v, speed, "0m", "Off", "AC", 23);
        if (r.defined && r.abs_pha < off_90) resolving.insert({speed, source, v, f});
      }
    }
  }
  ASSERT_EQ(resolving, (std::set<Key>{{"slow", "100R", 1.0, f}}));

  AdviceRequest request;
  request.settings = quorinAt(f);
  request.part = capacitor(100e-9, d);
  request.target.kind = AdviceTarget::Kind::resolvable;
  request.target.quantity = "ESR";
  const Advice advice = Analysis().advise(request);
  ASSERT_EQ(advice.proposals.size(), 1U) << (advice.limit ? *advice.limit : "");
  const Proposal& p = advice.proposals.front();
  EXPECT_EQ(keyOf(p.settings), (Key{"slow", "100R", 1.0, f}));
  EXPECT_EQ(p.verdict, Verdict::guaranteed);
  EXPECT_TRUE(std::isfinite(p.figure));
  EXPECT_FALSE(advice.limit);
}

// A 10 µH inductor within 0.5 % over 1 kHz to 1 MHz, against every cell of grids over the same
// frequencies: the part's |Z| = ωL lies on the diagonal of a frequency × impedance grid.
TEST(Advise, InductorWithinHalfAPercentOverABandMatchesAnExhaustiveGridScan) {
  const double henries = 10e-6;
  const double from = 1e3, to = 1e6;
  const std::uint32_t count = 31;

  struct Cell {
    Key key;
    double figure;
  };
  std::vector<Cell> guaranteed;
  std::vector<double> levels;
  for (int e = -4; e <= 1; ++e) {
    for (const double m : {1.0, 2.0, 5.0}) {
      const double v = e < 0 ? m / std::pow(10.0, -e) : m * std::pow(10.0, e);
      if (v <= 10) levels.push_back(v);
    }
  }
  const Analysis analysis;
  for (const char* source : {"10R", "100R"}) {
    for (const char* speed : {"fast", "medium", "slow"}) {
      for (const double v : levels) {
        GridRequest g;
        g.settings = quorinAt(from);
        g.settings.src_imp = source;
        g.settings.speed = speed;
        g.settings.test_volt = v;
        g.x = Axis{Quantity::frequency, from, to, count, true};
        g.y = Axis{Quantity::impedance, 2 * kPi * from * henries, 2 * kPi * to * henries, count,
                   true};
        g.figures = {Field::abs_acc};
        const Grid grid = analysis.grid(g);
        for (std::size_t i = 0; i < count; ++i) {
          const std::size_t cell = i * count + i;
          const double acc = grid.values[cell];
          if (grid.status[cell] == Verdict::guaranteed) {
            guaranteed.push_back({{speed, source, v, grid.x[i]}, acc});
          }
        }
      }
    }
  }
  // 0.5 % is met at slow speed only; 2 % at every speed.
  for (const double limit : {0.5, 2.0}) {
    SCOPED_TRACE(limit);
    std::vector<Cell> meeting;
    std::copy_if(guaranteed.begin(), guaranteed.end(), std::back_inserter(meeting),
                 [&](const Cell& c) { return c.figure <= limit + 1e-6; });
    // The Pareto front of (speed, accuracy): nothing at least as fast and at least as accurate
    // and better in one of them.
    std::set<Key> front;
    for (const Cell& c : meeting) {
      const bool dominated = std::any_of(meeting.begin(), meeting.end(), [&](const Cell& o) {
        const int rc = rankOf(std::get<0>(c.key)), ro = rankOf(std::get<0>(o.key));
        const bool no_worse = ro <= rc && o.figure <= c.figure + 1e-9;
        return no_worse && (ro < rc || o.figure < c.figure - 1e-9);
      });
      if (!dominated) front.insert(c.key);
    }
    ASSERT_FALSE(front.empty());

    AdviceRequest request;
    request.settings = quorinAt(from);
    request.part = inductor(henries);
    request.target = {AdviceTarget::Kind::accuracy, limit};
    request.frequency = {FrequencyChoice::Kind::band, from, to, count};
    const Advice advice = analysis.advise(request);
    std::set<Key> proposed;
    for (const Proposal& p : advice.proposals) {
      proposed.insert(keyOf(p.settings));
      EXPECT_LE(p.figure, limit);
      EXPECT_EQ(p.figure, p.result.abs_acc);
    }
    EXPECT_EQ(proposed, front);
    // Fastest first, and each slower speed more accurate than every faster one.
    for (std::size_t i = 1; i < advice.proposals.size(); ++i) {
      const Proposal& a = advice.proposals[i - 1];
      const Proposal& b = advice.proposals[i];
      const int ra = rankOf(a.settings.speed), rb = rankOf(b.settings.speed);
      EXPECT_LE(ra, rb);
      if (ra < rb) {
        EXPECT_LT(b.figure, a.figure);
      } else {
        EXPECT_EQ(b.figure, a.figure);
      }
    }
  }
}

// The divider of the source resistance and the part, as a circuit: the current V / (R + Z) and
// the voltage across Z, in complex numbers.
TEST(PartLevel, MatchesAComplexDividerTable) {
  struct Case {
    double level, impedance, phase, r;
  };
  const Case cases[] = {
      {1, 100, 0, 100},    // a resistor of the source's value takes half
      {1, 100, 90, 100},   // a reactance of the source's value takes 1/√2
      {1, 100, -90, 100},  //
      {2, 1591.55, -89.94, 100}, {0.5, 6.2832, 89.0, 10},
      {1, 1e-3, -45, 10},  // a short: almost no voltage, almost V/R of current
      {10, 1e8, 30, 100},  // an open: almost all of the level
      {1, 10, -60, 10},    // a capacitive part of the source's |Z|: |Z + R| = √3·|Z|
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.impedance << " Ω at " << c.phase << "°, " << c.r << " Ω");
    const double rad = c.phase * kPi / 180;
    const std::complex<double> z(c.impedance * std::cos(rad), c.impedance * std::sin(rad));
    const std::complex<double> i = c.level / (std::complex<double>(c.r, 0) + z);
    const std::complex<double> across = i * z;
    const PartLevel got = partLevel(c.level, c.impedance, c.phase, c.r);
    EXPECT_NEAR(got.voltage, std::abs(across), 1e-12 * c.level);
    EXPECT_NEAR(got.current, std::abs(i), 1e-12 * std::abs(i) + 1e-300);
  }
  EXPECT_NEAR(partLevel(1, 100, 0, 100).voltage, 0.5, 1e-15);
  EXPECT_NEAR(partLevel(1, 100, 90, 100).voltage, std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(partLevel(1, 10, -60, 10).voltage, 1 / std::sqrt(3.0), 1e-15);
}

// Each proposal's level at the part is the divider's at its own source and the part's θ.
TEST(PartLevel, EveryProposalCarriesTheLevelAcrossThePart) {
  AdviceRequest request;
  request.settings = quorinAt(1000);
  request.part = capacitor(100e-9, 0.01);
  request.target = {AdviceTarget::Kind::accuracy, 1};
  request.frequency = {FrequencyChoice::Kind::band, 100, 100e3, 7};
  const Advice advice = Analysis().advise(request);
  ASSERT_FALSE(advice.proposals.empty());
  for (const Proposal& p : advice.proposals) {
    // The value is Cs below 1 kΩ of reactance and Cp above: R = D·X in series, G = D·B beside.
    const double omega = 2 * kPi * p.settings.freq;
    const double x = 1 / (omega * 100e-9);
    const std::complex<double> z =
        x < 1000 ? std::complex<double>(0.01 * x, -x) : 1.0 / std::complex<double>(0.01 / x, 1 / x);
    const double r = p.settings.src_imp == "10R" ? 10 : 100;
    const std::complex<double> i = p.settings.test_volt / (r + z);
    EXPECT_NEAR(p.part_voltage, std::abs(i * z), 1e-9 * p.settings.test_volt);
    EXPECT_NEAR(p.part_current, std::abs(i), 1e-9 * std::abs(i));
  }
}

TEST(Advise, LevelStepsAreTheDecimalOneTwoFiveSteps) {
  EXPECT_EQ(levelSteps(0.1, 10), (std::vector<double>{0.1, 0.2, 0.5, 1, 2, 5, 10}));
  EXPECT_EQ(levelSteps(0.005, 0.03), (std::vector<double>{0.005, 0.01, 0.02}));
  EXPECT_TRUE(levelSteps(0.3, 0.4).empty());
}

// The 1 kHz condition asks 1.0 V ± 0.2 V at the part: a proposal outside it says so, and the
// level that reaches the middle is among those searched.
TEST(Advise, PresetConditionWarnsWhereThePartsLevelIsNotReached) {
  AdviceRequest request;
  request.settings = quorinAt(50);
  request.part = capacitor(100e-9, 0.001);
  request.target = {AdviceTarget::Kind::accuracy, 5};
  request.frequency.kind = FrequencyChoice::Kind::preset;
  const Advice advice = Analysis().advise(request);
  ASSERT_NE(advice.condition, nullptr);
  EXPECT_EQ(advice.condition->name, "capacitor_1kHz");
  ASSERT_FALSE(advice.proposals.empty());
  bool any_within = false;
  for (const Proposal& p : advice.proposals) {
    EXPECT_EQ(p.settings.freq, 1000);
    const bool within = p.part_voltage >= 0.8 && p.part_voltage <= 1.2;
    any_within = any_within || within;
    EXPECT_EQ(p.warning.has_value(), !within) << p.part_voltage;
  }

  // Pinned to the level that puts 1.0 V across the part at the 100 Ω source: no warning.
  const PartLevel unit = partLevel(1, 1 / (2 * kPi * 1000 * 100e-9) * std::cos(std::atan(0.001)),
                                   -(90 - std::atan(0.001) * 180 / kPi), 100);
  request.settings.test_volt = 1 / unit.voltage;
  request.settings.src_imp = "100R";
  request.pins = {"test_volt", "src_imp"};
  const Advice pinned = Analysis().advise(request);
  ASSERT_FALSE(pinned.proposals.empty());
  for (const Proposal& p : pinned.proposals) {
    EXPECT_NEAR(p.part_voltage, 1, 1e-6);
    EXPECT_FALSE(p.warning);
  }

  struct Auto {
    ComponentPart part;
    std::string_view condition;
    double frequency;
  };
  const Auto autos[] = {{capacitor(1000e-12), "ceramic_1MHz", 1e6},
                        {capacitor(1001e-12), "capacitor_1kHz", 1e3},
                        {capacitor(10e-6), "capacitor_1kHz", 1e3},
                        {capacitor(22e-6), "capacitor_120Hz", 120},
                        {inductor(1e-3), "inductor", 50}};
  for (const Auto& a : autos) {
    const TestCondition* c = conditionFor(request.frequency, a.part, 50);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, a.condition);
    EXPECT_EQ(searchedFrequencies(request.frequency, quorinAt(50), c),
              std::vector<double>{a.frequency});
  }
}

TEST(Advise, RatioTargetTakesTheToleranceJudgement) {
  AdviceRequest request;
  request.settings = quorinAt(1000);
  request.part = capacitor(100e-9, 0.001);
  request.target.kind = AdviceTarget::Kind::ratio;
  request.target.tolerance = 1;
  request.target.ratio = 4;
  const Analysis analysis;
  const Advice advice = analysis.advise(request);
  ASSERT_FALSE(advice.proposals.empty());
  for (const Proposal& p : advice.proposals) {
    ASSERT_TRUE(p.ratio);
    EXPECT_GE(*p.ratio, 4);
    const ComponentAnalysis c =
        analysis.component(p.settings, request.part, ComponentTolerance{1, std::nullopt});
    EXPECT_EQ(c.tolerance->ratio, p.ratio);
  }
}

// "U at most X": each setting's budget (the data sheet's rows alone) asked for here, the
// settings meeting X picked by hand, and their Pareto front of speed and U compared with the
// proposals. For |Z| itself U is also 2/√3 of the |Z| accuracy: a rectangular limit at k = 2.
TEST(Advise, UncertaintyTargetIsTheBudgetsUPickedByHand) {
  struct Case {
    const char* name;
    double frequency;
    std::optional<BudgetQuantity> of;
    double percent;
  };
  const Case cases[] = {
      {"Cp at 1 kHz", 1000, std::nullopt, 0.3},
      {"Cs at 120 Hz", 120, BudgetQuantity::Cs, 0.5},
      {"Z at 100 kHz", 100e3, BudgetQuantity::Z, 0.5},
      {"ESR at 1 kHz", 1000, BudgetQuantity::ESR, 40},
  };
  const ComponentPart part = capacitor(100e-9, 0.01);
  const Analysis analysis;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct Cell {
      Key key;
      double u;
    };
    std::vector<Cell> meeting;
    const PartPoint point = partPoint(part, c.frequency);
    for (const char* source : {"10R", "100R"}) {
      for (const char* speed : {"fast", "medium", "slow"}) {
        for (int e = -4; e <= 1; ++e) {
          for (const double m : {1.0, 2.0, 5.0}) {
            const double v = e < 0 ? m / std::pow(10.0, -e) : m * std::pow(10.0, e);
            if (v > 10) continue;
            Settings at = quorinAt(c.frequency);
            at.src_imp = source;
            at.speed = speed;
            at.test_volt = v;
            at.imp = point.impedance;
            const Assessment a = analysis.assessment(at);
            if (a.verdict != Verdict::guaranteed) continue;
            BudgetRequest b;
            b.settings = at;
            b.part = part;
            b.quantity = c.of;
            b.monte_carlo = false;
            const Budget budget = analysis.budget(b);
            const double u = budget.expanded / std::abs(budget.value) * 100;
            if (c.of == BudgetQuantity::Z) {
              // abs_acc is rounded in the record: within its last digit.
              EXPECT_NEAR(u, 2 / std::sqrt(3.0) * a.result.abs_acc, 2e-3);
            }
            if (u <= c.percent) meeting.push_back({{speed, source, v, c.frequency}, u});
          }
        }
      }
    }
    std::set<Key> front;
    for (const Cell& x : meeting) {
      const bool dominated = std::any_of(meeting.begin(), meeting.end(), [&](const Cell& o) {
        const int rx = rankOf(std::get<0>(x.key)), ro = rankOf(std::get<0>(o.key));
        return ro <= rx && o.u <= x.u && (ro < rx || o.u < x.u);
      });
      if (!dominated) front.insert(x.key);
    }
    ASSERT_FALSE(front.empty());

    AdviceRequest request;
    request.settings = quorinAt(c.frequency);
    request.part = part;
    request.target.kind = AdviceTarget::Kind::uncertainty;
    request.target.percent = c.percent;
    request.target.budget_of = c.of;
    const Advice advice = analysis.advise(request);
    std::set<Key> proposed;
    for (const Proposal& p : advice.proposals) {
      proposed.insert(keyOf(p.settings));
      EXPECT_LE(p.figure, c.percent);
      ASSERT_TRUE(p.expanded);
      const auto hand = std::find_if(meeting.begin(), meeting.end(),
                                     [&](const Cell& x) { return x.key == keyOf(p.settings); });
      ASSERT_NE(hand, meeting.end());
      EXPECT_DOUBLE_EQ(p.figure, hand->u);
    }
    EXPECT_EQ(proposed, front);
    ASSERT_TRUE(advice.uncertainty_of);
    EXPECT_EQ(
        *advice.uncertainty_of,
        c.of.value_or(point.circuit == Circuit::series ? BudgetQuantity::Cs : BudgetQuantity::Cp));
  }
}

// What no setting meets is an empty list with the best figure and what limits it.
TEST(Advise, UnreachableTargetAnswersTheBestAndItsLimit) {
  struct Case {
    const char* name;
    AdviceTarget target;
    ComponentPart part;
    const char* limit_has;
  };
  const Case cases[] = {
      {"accuracy",
       {AdviceTarget::Kind::accuracy, 0.001},
       capacitor(100e-9, 0.001),
       "above the 0.001 % asked"},
      {"resolvable",
       {AdviceTarget::Kind::resolvable, 0, "D"},
       capacitor(100e-9, 1e-5),
       "No setting searched resolves D"},
      {"ratio",
       {AdviceTarget::Kind::ratio, 0, "Rs", 0.1, 10},
       capacitor(100e-9, 0.001),
       "below the 10 : 1 asked"},
      {"uncertainty",
       {AdviceTarget::Kind::uncertainty, 0.01},
       capacitor(100e-9, 0.001),
       "The smallest U of Cp reached is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdviceRequest request;
    request.settings = quorinAt(1000);
    request.part = c.part;
    request.target = c.target;
    const Advice advice = Analysis().advise(request);
    EXPECT_TRUE(advice.proposals.empty());
    ASSERT_TRUE(advice.best);
    ASSERT_TRUE(advice.limit);
    EXPECT_NE(advice.limit->find(c.limit_has), std::string::npos) << *advice.limit;
    EXPECT_NE(advice.limit->find("row "), std::string::npos) << *advice.limit;
    EXPECT_GT(advice.searched, 0U);
  }
  // Nowhere guaranteed: no best, and the model's reason.
  AdviceRequest request;
  request.settings = quorinAt(1000);
  request.part = capacitor(1e-15);
  request.target = {AdviceTarget::Kind::accuracy, 10};
  const Advice none = Analysis().advise(request);
  EXPECT_TRUE(none.proposals.empty());
  EXPECT_FALSE(none.best);
  ASSERT_TRUE(none.limit);
  EXPECT_NE(none.limit->find("No setting searched has guaranteed accuracy: "), std::string::npos);
}

TEST(Advise, ContradictoryPinsAndEmptyBandsAreArgumentsErrors) {
  struct Case {
    const char* name;
    std::string args;
    const char* message_has;
  };
  const std::string settings = R"(["QUORIN","100R",1000,1000,1,"medium","0m","Off","AC",23])";
  const std::string part = R"({"value":100,"unit":"nF","d":0.001})";
  const std::string acc = R"({"kind":"accuracy","percent":1})";
  const Case cases[] = {
      {"reversed band",
       "[" + settings + "," + part + "," + acc + R"(,{"kind":"band","from":1e6,"to":1e3},null])",
       "is empty"},
      {"band beyond the model",
       "[" + settings + "," + part + "," + acc + R"(,{"kind":"band","from":1e9,"to":1e10},null])",
       "holds no frequency"},
      {"pinned frequency and a band",
       "[" + settings + "," + part + "," + acc +
           R"(,{"kind":"band","from":1e3,"to":1e4},["freq"]])",
       "the frequency is pinned"},
      {"RDC",
       R"([["QUORIN","100R",1000,1000,1,"medium","0m","Off","RDC",23],)" + part + "," + acc +
           ",null,null]",
       "AC mode"},
      {"unknown pin", "[" + settings + "," + part + "," + acc + R"(,null,["imp"]])",
       "no setting to pin"},
      {"pinned level beyond 10 V",
       R"([["QUORIN","100R",1000,1000,20,"medium","0m","Off","AC",23],)" + part + "," + acc +
           R"(,null,["test_volt"]])",
       "pinned level 20 V"},
      {"preset for another part",
       "[" + settings + "," + part + "," + acc +
           R"(,{"kind":"preset","preset":"capacitor_120Hz"},null])",
       "is for capacitors above 10"},
      {"resolve without a loss",
       "[" + settings + R"(,{"value":100,"unit":"nF"},)" + R"({"kind":"resolvable"},null,null])",
       "needs the part's phase, D or Q"},
      {"zero target",
       "[" + settings + "," + part + R"(,{"kind":"accuracy","percent":0},null,null])", "above 0 %"},
      {"arity", "[" + settings + "," + part + "]", "5 arguments"},
      {"uncertainty of no budget quantity",
       "[" + settings + "," + part +
           R"(,{"kind":"uncertainty","percent":1,"quantity":"Xs"},null,null])",
       "'Xs' is no quantity of a budget"},
      {"uncertainty's coverage of 1",
       "[" + settings + "," + part +
           R"(,{"kind":"uncertainty","percent":1,"coverage":1},null,null])",
       "coverage: "},
      {"uncertainty without a percent",
       "[" + settings + "," + part + R"(,{"kind":"uncertainty"},null,null])",
       "the target needs a number 'percent'"},
  };
  const Api api;
  const Analysis analysis;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      answer(api, analysis, "advise", Json::parse(c.args));
      ADD_FAILURE() << "no error";
    } catch (const CallError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::arguments);
      EXPECT_NE(std::string(e.what()).find(c.message_has), std::string::npos) << e.what();
    }
  }
}

TEST(Advise, JsonSurfaceAnswersTheProposals) {
  const Json args = Json::parse(
      R"([["QUORIN","100R",1000,1000,1,"medium","0m","Off","AC",23],
          {"value":100,"unit":"nF","d":0.001},{"kind":"resolvable","quantity":"Rs"},
          {"kind":"fixed"},null])");
  const Json out = Json::parse(answer(Api(), Analysis(), "advise", args).bytes);
  ASSERT_EQ(out["proposals"].size(), 1U);
  const Json& p = out["proposals"][0];
  EXPECT_EQ(p["settings"]["speed"], "slow");
  EXPECT_EQ(p["settings"]["src_imp"], "100R");
  EXPECT_EQ(p["settings"]["test_volt"], 1.0);
  EXPECT_EQ(p["verdict"], "guaranteed");
  EXPECT_TRUE(p["result"]["abs_acc"].is_number());
  EXPECT_TRUE(out["limit"].is_null());

  // A band needs no frequency among the settings.
  const Json band = Json::parse(
      R"([["QUORIN","100R",null,null,1,"medium","0m","Off","AC",23],
          {"value":10,"unit":"µH"},{"kind":"accuracy","percent":2},
          {"kind":"band","from":1e3,"to":1e6},null])");
  const Json banded = Json::parse(answer(Api(), Analysis(), "advise", band).bytes);
  EXPECT_FALSE(banded["proposals"].empty());
}

}  // namespace
}  // namespace app
