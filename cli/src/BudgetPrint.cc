// SPDX-License-Identifier: MIT
// The budget as people read it: the table of rows, the combined and expanded uncertainty, the
// Monte Carlo check and the decision.
#include "BudgetPrint.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace cli {
namespace {

using calcmod::Decision;
using calcmod::DecisionRule;

// Probabilities, coverage and relative uncertainty arrive as fractions and are multiplied by this
// for display.
constexpr double kPercent = 100;

// "104.9 nF", "1.517 kΩ", "0.001": four significant digits with an SI prefix.
std::string si(double x, std::string_view unit, int digits = 4) {
  // NaN and both infinities share this sign, so zone() tests its bounds itself to show a minus.
  if (!std::isfinite(x)) return "\u221e";
  // Prefixes make no sense for plain numbers, degrees or percent. The percent sign alone gets a
  // space: "0.5 %" but "45°".
  if (unit.empty() || unit == "\u00b0" || unit == "%") {
    return fmt::format("{:.{}g}{}{}", x, digits, unit == "%" ? " " : "", unit);
  }
  static constexpr std::pair<int, const char*> kPrefixes[] = {
      {12, "T"}, {9, "G"},       {6, "M"},  {3, "k"},   {0, ""},
      {-3, "m"}, {-6, "\u00b5"}, {-9, "n"}, {-12, "p"}, {-15, "f"}};
  const double magnitude = std::abs(x);
  int exponent = 0;
  if (magnitude > 0) {
    // Rounds the decimal exponent down to a multiple of 3: for 1.049e-7 the logarithm is about
    // -6.98, a third of it floors to -3, and -9 selects "n" with 104.9 in front. The clamp matches
    // the ends of the table, so a prefix is found for each result. Zero is kept out because its
    // logarithm is not finite.
    exponent = std::clamp(3 * static_cast<int>(std::floor(std::log10(magnitude) / 3)), -15, 12);
  }
  const char* prefix = "";
  for (const auto& [e, p] : kPrefixes) {
    if (e == exponent) prefix = p;
  }
  // The prefix is chosen before rounding, so 999.96 Hz prints as "1000 Hz" and not "1 kHz".
  return fmt::format("{:.{}g} {}{}", x / std::pow(10.0, exponent), digits, prefix, unit);
}

std::string dof(double nu) { return std::isfinite(nu) ? fmt::format("{:.4g}", nu) : "\u221e"; }

// A row states its value in the unit of what it acts on: impedance rows in percent, phase rows in
// degrees, the rest in the budget's own unit.
std::string_view targetUnit(app::BudgetTarget target, std::string_view quantity_unit) {
  switch (target) {
    case app::BudgetTarget::impedance:
      return "%";
    case app::BudgetTarget::phase:
      return "\u00b0";
    case app::BudgetTarget::quantity:
      break;
  }
  return quantity_unit;
}

// Columns line up by characters, not bytes (θ, µ, ∞).
std::size_t columns(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Works in two passes: the first finds the widest cell of each column, the second prints. All
// cells must be ready beforehand, which is why callers collect their rows in a vector.
void printTable(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    // Grows the widths for a longer row and does not shrink them for a shorter one, so rows may
    // differ in length.
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], columns(row[i]));
  }
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      // Two blanks separate the columns: an "A" under "Type" gets 4 - 1 + 2 = 5. The last cell
      // gets none, which avoids trailing blanks.
      if (i + 1 < row.size()) line += std::string(widths[i] - columns(row[i]) + 2, ' ');
    }
    std::printf("%s\n", line.c_str());
  }
}

std::string_view ruleText(DecisionRule rule) {
  switch (rule) {
    case DecisionRule::simple:
      return "simple acceptance (w = 0)";
    case DecisionRule::guard_banded:
      return "binary with a guard band";
    case DecisionRule::non_binary:
      return "non-binary";
  }
  return "";
}

std::string_view decisionText(Decision d) {
  switch (d) {
    case Decision::pass:
      return "pass";
    case Decision::conditional_pass:
      return "conditional pass";
    case Decision::conditional_fail:
      return "conditional fail";
    case Decision::fail:
      return "fail";
  }
  return "";
}

std::string zone(const calcmod::Limits& l, std::string_view unit) {
  // Crossed bounds mean an empty zone, for example a lower bound of 101 and an upper of 99. The
  // negated comparison also catches NaN.
  if (!(l.lower <= l.upper)) return "none";
  // An open side is shown as infinity. Six digits, against the usual four, keep bounds that lie
  // close together distinct.
  return fmt::format("{} \u2026 {}", std::isfinite(l.lower) ? si(l.lower, unit, 6) : "\u2212\u221e",
                     std::isfinite(l.upper) ? si(l.upper, unit, 6) : "\u221e");
}

std::string percent(double p) { return fmt::format("{:.4g} %", p * kPercent); }

// Call this with `b.decision` set; it is dereferenced without a test. It reports the chosen rule
// first and then a table of all outcomes, so the reader can compare what the other rules would
// have decided.
void printDecision(const app::Budget& b, std::string_view unit) {
  const app::BudgetDecision& d = *b.decision;
  // The rule's enum value is used as an index, so `outcomes` must be in the order of the
  // DecisionRule enumerators.
  const app::RuleOutcome& chosen = d.outcomes[static_cast<std::size_t>(d.rule)];
  std::printf("\nDecision against %s: %s under the %s rule", zone(d.limits, unit).c_str(),
              std::string(decisionText(chosen.decision)).c_str(),
              std::string(ruleText(d.rule)).c_str());
  // The text of the simple rule already says w = 0.
  if (d.rule != DecisionRule::simple) std::printf(" (w = %s)", si(chosen.guard_band, unit).c_str());
  std::printf("\nProbability of conformance %s\n", percent(d.conformance).c_str());
  std::vector<std::vector<std::string>> rows{{"Rule", "Guard band", "Acceptance", "Decision"}};
  for (const app::RuleOutcome& o : d.outcomes) {
    rows.push_back({std::string(ruleText(o.rule)), si(o.guard_band, unit), zone(o.acceptance, unit),
                    std::string(decisionText(o.decision))});
  }
  printTable(rows);
  // `risk` stands for the whole group: where it is set, `prior` has to be set as well. The guard
  // band for a PFA below relies in the same way on its target and its risk.
  if (d.risk) {
    std::printf("Global risk (process %s, \u03c3 %s): PFA %s, PFR %s\n",
                si(d.prior->mean, unit).c_str(), si(d.prior->sigma, unit).c_str(),
                percent(d.risk->pfa).c_str(), percent(d.risk->pfr).c_str());
  }
  if (d.pfa_guard_band) {
    std::printf("Guard band for PFA %s: w = %s (PFR %s)\n", percent(*d.pfa_target).c_str(),
                si(*d.pfa_guard_band, unit).c_str(), percent(d.pfa_guard_band_risk->pfr).c_str());
  }
}

}  // namespace

// Prints the report from top to bottom: heading, verdict, rows, combined and expanded uncertainty,
// Monte Carlo check and decision. It returns 0; the caller passes a non-zero code on as the exit
// status.
int printBudget(const app::Budget& b) {
  const std::string unit(app::unitOf(b.quantity));
  const std::string_view name = app::toString(b.quantity);
  std::printf("Budget of %s at %s: %s (|Z| %s, \u03b8 %s)\n",
              std::string(name == "theta" ? "\u03b8" : name).c_str(), si(b.frequency, "Hz").c_str(),
              si(b.value, unit, 6).c_str(), si(b.point.impedance, "\u03a9", 6).c_str(),
              fmt::format("{:.6g}\u00b0", b.point.phase).c_str());
  // A guaranteed verdict is the normal case and is left out. Each reason brings its own leading
  // space, so the list follows the full stop directly.
  if (b.assessment.verdict != app::Verdict::guaranteed) {
    std::string reasons;
    for (const std::string& r : b.assessment.reasons) reasons += " " + r;
    std::printf("Verdict: %s.%s\n", std::string(app::toString(b.assessment.verdict)).c_str(),
                reasons.c_str());
  }
  // The ten headings fix the order of the cells below; add a column in both places.
  std::vector<std::vector<std::string>> rows{{"Row", "Type", "Distribution", "Value", "Divisor",
                                              "u", "c", "|c|\u00b7u", "\u03bd", "Share"}};
  for (const app::BudgetRow& r : b.rows) {
    // Value and u are in the unit of the row's target, while the contribution is in the budget's
    // unit, because the sensitivity c has converted it. An impedance row therefore shows percent
    // in the first two and, say, nF in the third.
    const std::string_view tu = targetUnit(r.target, unit);
    rows.push_back({r.name.empty() ? std::string(app::toString(r.kind)) : r.name,
                    r.type_a ? "A" : "B", std::string(calcmod::toString(r.distribution)),
                    si(r.value, tu), fmt::format("{:.4g}", r.divisor), si(r.u, tu),
                    fmt::format("{:.4g}", r.sensitivity), si(r.contribution, unit), dof(r.dof),
                    fmt::format("{:.3g} %", r.share)});
  }
  printTable(rows);
  std::printf("\nCombined standard uncertainty u_c = %s", si(b.combined, unit).c_str());
  // The relative figure is left out for a value of 0, which would divide by zero. The magnitude
  // keeps the percentage positive for a negative value.
  if (b.value != 0) std::printf(" (%.4g %%)", kPercent * b.combined / std::abs(b.value));
  std::printf("\nEffective degrees of freedom \u03bd_eff = %s; coverage %.4g %%: k = %.3f\n",
              dof(b.dof).c_str(), kPercent * b.coverage, b.k);
  // With 104.9 nF and U = 0.5 nF the interval reads "104.4 nF … 105.4 nF".
  std::printf("Expanded uncertainty U = %s: %s\n", si(b.expanded, unit).c_str(),
              zone({b.value - b.expanded, b.value + b.expanded}, unit).c_str());
  // Three outcomes: a result, an error text, or neither, in which case nothing is printed.
  if (b.monte_carlo) {
    const calcmod::McResult& m = b.monte_carlo->result;
    std::printf("Monte Carlo (%zu trials): %s, u %s, interval %s", m.trials,
                si(m.mean, unit, 6).c_str(), si(m.u, unit).c_str(),
                zone({m.low, m.high}, unit).c_str());
    // The line above is left without a newline; each case completes it with its judgement of y ±
    // U, so a new kind of disagreement needs a case that ends the line.
    switch (b.monte_carlo->disagreement) {
      case app::Disagreement::none:
        std::printf(": agrees with y \u00b1 U\n");
        break;
      case app::Disagreement::shape:
        std::printf(
            ": differs from y \u00b1 U by the inputs' shapes (a rectangular row leads, or few "
            "readings)\n");
        break;
      case app::Disagreement::nonlinear:
        std::printf(
            ": differs from y \u00b1 U: the quantity is not linear within the "
            "uncertainty, prefer this interval\n");
        break;
    }
  } else if (b.monte_carlo_error) {
    std::printf("Monte Carlo: %s\n", b.monte_carlo_error->c_str());
  }
  if (b.decision) printDecision(b, unit);
  return 0;
}

}  // namespace cli
