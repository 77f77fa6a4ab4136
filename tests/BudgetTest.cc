// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "app/Budget.h"
#include "app/JsonSurface.h"
#include "app/Operations.h"

namespace app {
namespace {

using calcmod::Decision;
using calcmod::DecisionRule;
using calcmod::Distribution;
using testing::HasSubstr;

// The worked example's settings.
Settings workedExample() {
  Settings s;
  s.device = "QUORIN";
  s.src_imp = "100R";
  s.imp = 500;
  s.freq = 10000;
  s.test_volt = 0.5;
  s.speed = "medium";
  s.cable = "1m";
  s.bias = "Voltage";
  s.mode = "AC";
  s.temperature = 35;
  return s;
}

// Four fields are set and the others keep the values Settings starts with. The imp of 1000 is not
// the impedance the tests expect the budget to work at: a 100 nF part at 1 kHz has about 1592 Ω,
// so tests needing |Z| or θ read them from the returned point.
Settings capacitorAtOneKilohertz() {
  Settings s;
  s.imp = 1000;
  s.freq = 1000;
  s.speed = "medium";
  s.cable = "1m";
  return s;
}

// An omitted phase or d stays nullopt, which is different from passing zero. There is no parameter
// for q, so a caller wanting a Q sets that field on the result.
ComponentPart part(double value, std::string unit, std::optional<double> phase = std::nullopt,
                   std::optional<double> d = std::nullopt) {
  ComponentPart p;
  p.value = value;
  p.unit = std::move(unit);
  p.phase = phase;
  p.d = d;
  return p;
}

// The readings are in the quantity's base unit, not in the unit of the part: the capacitor test
// gives its part as 104.9 with "nF" but its readings as 104.7e-9 and so on.
BudgetRowInput readingsRow(std::string name, std::vector<double> readings) {
  BudgetRowInput row;
  row.name = std::move(name);
  row.kind = RowKind::readings;
  row.readings = std::move(readings);
  return row;
}

// Expected values below come from a separate calculation (Python, the record's unrounded
// abs_acc 1.522425 % and abs_pha; sensitivities by central differences; t by integrating its
// density), not from this code.
TEST(Budget, WorkedExampleWithEveryKindOfRow) {
  BudgetRequest request;
  request.settings = workedExample();
  request.part = part(500, "\u03a9");
  // The mean is 500.02 and the squared deviations sum to 0.148, so s = √(0.148/4) = 0.19235 and
  // s/√5 = 0.086023, the contribution expected further down, with 5 − 1 = 4 degrees of freedom.
  request.rows.push_back(readingsRow("repeatability", {500.1, 499.8, 500.3, 500.0, 499.9}));
  BudgetRowInput resolution;
  resolution.name = "resolution";
  resolution.kind = RowKind::resolution;
  // One step of 0.01 Ω means a rectangular half-width of 0.005 Ω: 0.005/√3 = 0.002887.
  resolution.value = 0.01;
  request.rows.push_back(resolution);
  BudgetRowInput compensation;
  compensation.name = "open/short";
  compensation.kind = RowKind::compensation;
  // The two residuals add up before the division: 0.005 Ω in series plus |Z|²·Y = 500² · 1e-9 =
  // 0.00025 Ω in parallel gives 0.00525 Ω, and 0.00525/√3 = 0.003031.
  compensation.short_impedance = 0.005;
  compensation.open_admittance = 1e-9;
  request.rows.push_back(compensation);
  BudgetRowInput temperature;
  temperature.name = "temperature";
  temperature.kind = RowKind::temperature;
  // The coefficient counts in parts per million per degree: 50e-6 · 2 · 500 Ω = 0.05 Ω, and
  // 0.05/√3 = 0.028868.
  temperature.coefficient = 50;
  temperature.delta_t = 2;
  request.rows.push_back(temperature);
  BudgetRowInput reference;
  reference.name = "reference";
  // No kind is set here, so the row relies on the default one. The stated divisor gives u = 0.02/2
  // = 0.01.
  reference.value = 0.02;
  reference.divisor = 2;
  reference.dof = 10;
  request.rows.push_back(reference);
  request.monte_carlo = false;

  const Budget b = Analysis{}.budget(request);
  EXPECT_EQ(b.quantity, BudgetQuantity::Z);
  // Two data-sheet rows, for |Z| and for phase, come before the five requested ones, so request
  // row i is found at index i + 2.
  ASSERT_EQ(b.rows.size(), 7u);
  const BudgetRow& sheet = b.rows[0];
  EXPECT_EQ(sheet.kind, RowKind::instrument);
  EXPECT_EQ(sheet.distribution, Distribution::rectangular);
  EXPECT_NEAR(sheet.value, 1.522425, 1e-12);
  EXPECT_NEAR(sheet.u, 0.879, 0.0005);  // % of |Z|: a/√3
  EXPECT_FALSE(sheet.terms.empty());
  EXPECT_EQ(b.rows[1].target, BudgetTarget::phase);
  EXPECT_EQ(b.rows[1].sensitivity, 0);  // |Z| does not depend on θ
  // The first entry is the sheet's u times its sensitivity: 1.522425 %/√3 = 0.878972 %, and 1 % of
  // 500 Ω is 5 Ω, which gives 4.394862 Ω. The order must follow that of the budget's rows.
  const double contributions[] = {4.394862, 0, 0.086023, 0.002887, 0.003031, 0.028868, 0.01};
  for (std::size_t i = 0; i < b.rows.size(); ++i) {
    EXPECT_NEAR(b.rows[i].contribution, contributions[i], 5e-7) << b.rows[i].name;
  }
  EXPECT_TRUE(b.rows[2].type_a);
  EXPECT_EQ(b.rows[2].dof, 4);
  EXPECT_NEAR(b.combined, 4.395812, 5e-7);
  // Welch–Satterthwaite: 4.395812⁴ / (0.086023⁴/4 + 0.01⁴/10) = 2.7272e7. Rows with infinite
  // freedom add nothing to the denominator, and the large result brings k down to 2.
  EXPECT_NEAR(b.dof, 2.7272e7, 0.0001e7);
  EXPECT_NEAR(b.k, 2, 1e-6);
  EXPECT_NEAR(b.expanded, 8.79163, 5e-5);
  double shares = 0;
  for (const BudgetRow& row : b.rows) shares += row.share;
  EXPECT_NEAR(shares, 100, 1e-9);
}

TEST(Budget, CapacitorReadingAgainstItsToleranceUnderEachRule) {
  // 104.9 nF read (D 0.001) of a 100 nF ± 5 % part; five readings for repeatability.
  BudgetRequest request;
  request.settings = capacitorAtOneKilohertz();
  request.part = part(104.9, "nF", std::nullopt, 0.001);
  // The mean is 104.9 nF and s = √(0.26/4) = 0.25495 nF, so u = s/√5 = 0.11402 nF. This row is
  // more than half of the combined variance, which is why the effective freedom falls to about 32
  // and k rises to 2.08.
  request.rows.push_back(
      readingsRow("repeatability", {104.7e-9, 105.1e-9, 104.9e-9, 104.6e-9, 105.2e-9}));
  BudgetDecisionInput decision;
  decision.limits = {95e-9, 105e-9};
  decision.rule = DecisionRule::non_binary;
  decision.in_tolerance = 0.9545;
  decision.pfa_target = 0.001;
  request.decision = decision;

  const Budget b = Analysis{}.budget(request);
  EXPECT_EQ(b.quantity, BudgetQuantity::Cp);
  EXPECT_NEAR(b.value, 104.9e-9, 1e-18);
  // Cp goes as 1/|Z|, so 1 % more impedance takes 1 % of 104.9 nF away.
  EXPECT_NEAR(b.rows[0].sensitivity, -1.049e-9, 1e-14);
  // Near −90° the slope per degree is −Cp · D · π/180 = −104.9e-9 · 0.001 · 0.0174533 =
  // −1.830848e-12.
  EXPECT_NEAR(b.rows[1].sensitivity, -1.830848e-12, 1e-17);
  EXPECT_NEAR(b.combined, 1.922777e-10, 1e-15);
  EXPECT_NEAR(b.dof, 32.3511, 0.0001);
  EXPECT_NEAR(b.k, 2.080289, 1e-6);
  EXPECT_NEAR(b.expanded, 3.99993e-10, 1e-14);
  ASSERT_TRUE(b.decision);
  const BudgetDecision& d = *b.decision;
  // The upper limit is 0.1 nF away, or 0.1/0.19228 = 0.520 standard uncertainties, and the normal
  // distribution has 0.6985 of its area below that. The lower limit is too far off to matter.
  EXPECT_NEAR(d.conformance, 0.698496, 1e-6);
  ASSERT_EQ(d.outcomes.size(), 3u);
  EXPECT_EQ(d.outcomes[0].decision, Decision::pass);  // simple acceptance
  EXPECT_EQ(d.outcomes[1].decision, Decision::fail);  // 104.9 nF above 105 nF − U
  EXPECT_NEAR(d.outcomes[1].acceptance.upper, 104.6e-9, 1e-13);
  // The reading lies between the guarded limit of 104.6 nF and the tolerance limit of 105 nF, the
  // zone where the non-binary rule neither plainly accepts nor rejects.
  EXPECT_EQ(d.outcomes[2].decision, Decision::conditional_pass);
  ASSERT_TRUE(d.risk && d.pfa_guard_band && d.pfa_guard_band_risk);
  EXPECT_GT(d.risk->pfr, d.risk->pfa);
  // Closes the loop: the guard band is solved from pfa_target, and the risk worked out at that
  // band must come back to the target.
  EXPECT_NEAR(d.pfa_guard_band_risk->pfa, 0.001, 1e-9);
  // The request never sets monte_carlo, so this also holds the simulation to being on by default.
  ASSERT_TRUE(b.monte_carlo);
  // Five readings are drawn from t with ν = 4, wider than their u: a difference of shape.
  EXPECT_FALSE(b.monte_carlo->agrees);
  EXPECT_EQ(b.monte_carlo->disagreement, Disagreement::shape);
}

TEST(Budget, MonteCarloAgreesWhereTheModelIsLinearAndFlagsWhereNot) {
  BudgetRequest request;
  request.settings = workedExample();
  request.part = part(500, "\u03a9");
  // A normal row that outweighs the rectangular data-sheet limit: a near-normal output.
  BudgetRowInput reference;
  reference.name = "reference";
  reference.value = 40;
  reference.distribution = Distribution::normal;
  request.rows.push_back(reference);
  const Budget linear = Analysis{}.budget(request);
  ASSERT_TRUE(linear.monte_carlo);
  EXPECT_TRUE(linear.monte_carlo->agrees);
  EXPECT_NEAR(linear.monte_carlo->result.u, linear.combined, linear.monte_carlo->tolerance);

  // Q = |tan θ| at θ = 0.05°, u(θ) = 0.51°: the absolute value folds the distribution.
  request.rows.clear();
  request.part = part(500, "\u03a9", 0.05);
  request.quantity = BudgetQuantity::Q;
  const Budget folded = Analysis{}.budget(request);
  ASSERT_TRUE(folded.monte_carlo);
  EXPECT_FALSE(folded.monte_carlo->agrees);
  EXPECT_EQ(folded.monte_carlo->disagreement, Disagreement::nonlinear);
  // A symmetric interval about tan 0.05° = 0.00087 would reach below zero, since u(θ) is ten times
  // θ. No draw of an absolute value can be negative, so the simulated lower end must stay
  // positive.
  EXPECT_GT(folded.monte_carlo->result.low, 0);
}

// Each quantity written out from |Z| and θ (degrees) at ω, apart from the budget's own code.
struct SensitivityCase {
  const char* name;
  BudgetQuantity quantity;
  // A plain function pointer, so the lambdas in the table must not capture anything; ω comes in as
  // an argument.
  double (*formula)(double z, double theta, double omega);
  // Chooses the part and with it the sign of θ, which is negative for the capacitor and positive
  // for the inductor. The formula's sign has to match.
  bool inductor;
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const SensitivityCase& c, std::ostream* os) { *os << c.name; }

constexpr double kDeg = 3.14159265358979323846 / 180;

class Sensitivities : public testing::TestWithParam<SensitivityCase> {};

// The data sheet rows' c is ∂y/∂|Z| per % of |Z| and ∂y/∂θ per degree: checked against central
// differences of the formula.
TEST_P(Sensitivities, AreTheQuantitysDerivatives) {
  const SensitivityCase& c = GetParam();
  BudgetRequest request;
  request.settings = capacitorAtOneKilohertz();
  request.part =
      c.inductor ? part(10, "mH", std::nullopt, std::nullopt) : part(100, "nF", std::nullopt, 0.05);
  if (c.inductor) request.part.q = 20;
  request.quantity = c.quantity;
  request.monte_carlo = false;
  const Budget b = Analysis{}.budget(request);
  const double z = b.point.impedance;
  const double t = b.point.phase;
  const double w = 2 * 3.14159265358979323846 * 1000;
  // Compares the value before the slopes, so that a formula that defines the quantity differently
  // shows up here and not as a puzzling derivative.
  EXPECT_NEAR(b.value, c.formula(z, t, w), 1e-9 * std::abs(c.formula(z, t, w)));
  const double hz = 1e-4;  // % of |Z|
  const double ht = 1e-4;  // degrees
  // Dividing by the step in percent makes the slope one per percent: for Z itself, (z·(1 + 1e-6) −
  // z·(1 − 1e-6)) / 2e-4 = z/100.
  const double dz =
      (c.formula(z * (1 + hz / 100), t, w) - c.formula(z * (1 - hz / 100), t, w)) / (2 * hz);
  const double dt = (c.formula(z, t + ht, w) - c.formula(z, t - ht, w)) / (2 * ht);
  // The value's share of the tolerance is needed where the true slope is zero, as for θ or D
  // against |Z|: a tolerance relative to the slope alone would shrink to nothing and leave no room
  // for rounding.
  EXPECT_NEAR(b.rows[0].sensitivity, dz, 1e-6 * (std::abs(dz) + std::abs(b.value)));
  EXPECT_NEAR(b.rows[1].sensitivity, dt, 1e-6 * (std::abs(dt) + std::abs(b.value)));
}

// The names become parts of test names, so they must be unique and made of letters and digits;
// hence D appears as two differently named cases. The minus signs in the capacitor formulas cancel
// the negative θ.
INSTANTIATE_TEST_SUITE_P(
    Quantities, Sensitivities,
    testing::Values(
        SensitivityCase{"Z", BudgetQuantity::Z, [](double z, double, double) { return z; }, false},
        SensitivityCase{"Theta", BudgetQuantity::theta, [](double, double t, double) { return t; },
                        false},
        SensitivityCase{
            "Cs", BudgetQuantity::Cs,
            [](double z, double t, double w) { return -1 / (w * z * std::sin(t * kDeg)); }, false},
        SensitivityCase{"Cp", BudgetQuantity::Cp,
                        [](double z, double t, double w) { return -std::sin(t * kDeg) / (w * z); },
                        false},
        SensitivityCase{"Esr", BudgetQuantity::ESR,
                        [](double z, double t, double) { return z * std::cos(t * kDeg); }, false},
        SensitivityCase{"Rp", BudgetQuantity::Rp,
                        [](double z, double t, double) { return z / std::cos(t * kDeg); }, false},
        SensitivityCase{"DOfACapacitor", BudgetQuantity::D,
                        [](double, double t, double) { return -1 / std::tan(t * kDeg); }, false},
        SensitivityCase{"QOfACapacitor", BudgetQuantity::Q,
                        [](double, double t, double) { return -std::tan(t * kDeg); }, false},
        SensitivityCase{"Ls", BudgetQuantity::Ls,
                        [](double z, double t, double w) { return z * std::sin(t * kDeg) / w; },
                        true},
        SensitivityCase{"Lp", BudgetQuantity::Lp,
                        [](double z, double t, double w) { return z / (w * std::sin(t * kDeg)); },
                        true},
        SensitivityCase{"DOfAnInductor", BudgetQuantity::D,
                        [](double, double t, double) { return 1 / std::tan(t * kDeg); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadRequest {
  const char* name;
  const char* args;  // JSON of the four arguments
  // Matched as a substring, so a case may leave out the prefix that gives the row.
  const char* message;
};
void PrintTo(const BadRequest& c, std::ostream* os) { *os << c.name; }

class BudgetBadInput : public testing::TestWithParam<BadRequest> {};

// Goes through the JSON entry point, so parsing and the wrapping into CallError are tested as well
// as the budget's own checks. FAIL() returns from the test and does not throw, so the handler
// cannot swallow it; an exception of another type escapes and fails the test.
TEST_P(BudgetBadInput, IsAnArgumentsErrorNamingTheRowAndCause) {
  const BadRequest& c = GetParam();
  try {
    call(Api{}, Analysis{}, "budget", Json::parse(c.args));
    FAIL() << "no error";
  } catch (const CallError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::arguments);
    EXPECT_THAT(e.what(), HasSubstr(c.message));
  }
}

// Macros and not constants, because adjacent string literals are joined at compile time to build
// each argument array. The settings are positional and repeat those of workedExample().
#define LCR_SETTINGS R"(["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC",35])"
#define LCR_PART R"({"value":500,"unit":"Ω"})"

// Rows are counted from 1, and the name follows in brackets when there is one. The coverage case
// passes 95.45 as a percentage where a fraction is wanted. The Cs case fails because a plain 500 Ω
// part has θ = 0, and Cs = −1/(ω|Z| sin θ) has a pole there.
INSTANTIATE_TEST_SUITE_P(
    Rows, BudgetBadInput,
    testing::Values(
        BadRequest{"OneReading",
                   "[" LCR_SETTINGS "," LCR_PART
                   R"(,[{"name":"rep","kind":"readings","readings":[1]}],null])",
                   "budget: row 1 (rep): a Type A evaluation needs at least two readings"},
        BadRequest{"NegativeValue",
                   "[" LCR_SETTINGS "," LCR_PART R"(,[{"kind":"free","value":-1}],null])",
                   "budget: row 1: the value must be a finite number of 0 or more (not -1)"},
        BadRequest{
            "ZeroDof",
            "[" LCR_SETTINGS "," LCR_PART
            R"(,[{"name":"x","kind":"free","value":1},{"name":"ref","value":1,"dof":0}],null])",
            "budget: row 2 (ref): the degrees of freedom must be above 0"},
        BadRequest{"ZeroDivisor",
                   "[" LCR_SETTINGS "," LCR_PART R"(,[{"value":1,"divisor":0}],null])",
                   "the divisor must be a number above 0"},
        BadRequest{"UnknownDistribution",
                   "[" LCR_SETTINGS "," LCR_PART
                   R"(,[{"value":1,"distribution":"gaussian"}],null])",
                   "unknown distribution 'gaussian'"},
        BadRequest{"CoverageOutside", "[" LCR_SETTINGS "," LCR_PART R"(,[],{"coverage":95.45}])",
                   "budget: coverage: the coverage probability must lie between 0 and 1"},
        BadRequest{"PriorOutside",
                   "[" LCR_SETTINGS "," LCR_PART
                   R"(,[],{"decision":{"nominal":500,"percent":5,"in_tolerance":1}}])",
                   "budget: decision: the in-tolerance probability must lie between 0 and 1"},
        BadRequest{"ZeroTolerance",
                   "[" LCR_SETTINGS "," LCR_PART R"(,[],{"decision":{"nominal":500,"percent":0}}])",
                   "the tolerance must be above 0 %"},
        BadRequest{"ZeroWidthLimits",
                   "[" LCR_SETTINGS "," LCR_PART R"(,[],{"decision":{"lower":500,"upper":500}}])",
                   "the tolerance is of zero width"},
        BadRequest{"PoleOfTheQuantity", "[" LCR_SETTINGS "," LCR_PART R"(,[],{"quantity":"Cs"}])",
                   "the part has no finite Cs at this point"},
        BadRequest{"NoAccuracyStatement",
                   R"([["QUORIN","100R",500,10000,0,"medium","1m","Voltage","AC",35],)" LCR_PART
                   R"(,[],null])",
                   "there is no accuracy statement at these settings"},
        BadRequest{"BadPart", "[" LCR_SETTINGS R"(,{"value":-1,"unit":"nF"},[],null])",
                   "budget: part: the value must be a number above 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BudgetBadInput, TooManyRowsAreRefusedBeforeAnyIsRead) {
  Json rows = Json::array();
  // One row over the limit of 64, and none of them an object: if rows were read before they were
  // counted, the error would be about row 1 instead.
  for (int i = 0; i < 65; ++i) rows.push_back("not a row");
  try {
    call(Api{}, Analysis{}, "budget",
         Json::array({Json::parse(LCR_SETTINGS), Json::parse(LCR_PART), rows, nullptr}));
    FAIL() << "no error";
  } catch (const CallError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::arguments);
    EXPECT_STREQ(e.what(), "budget: at most 64 rows (65 given)");
  }
}

TEST(BudgetJson, WritesRowsAndInfiniteFreedomAsNull) {
  const Json out = call(Api{}, Analysis{}, "budget",
                        Json::parse("[" LCR_SETTINGS "," LCR_PART R"(,[],{"monte_carlo":false}])"));
  EXPECT_EQ(out["quantity"], "Z");
  EXPECT_EQ(out["rows"][0]["distribution"], "rectangular");
  // JSON has no infinity, so unlimited freedom is written as null. With no rows requested, the
  // data-sheet rows are alone in the budget and the combined freedom is infinite too, which lets k
  // be compared with exactly 2.
  EXPECT_TRUE(out["rows"][0]["dof"].is_null());
  EXPECT_TRUE(out["dof"].is_null());
  EXPECT_EQ(out["k"], 2.0);
  EXPECT_TRUE(out["monte_carlo"].is_null());
}

}  // namespace
}  // namespace app
