// SPDX-License-Identifier: MIT
// `budget`: the uncertainty budget of a part's measurement and its decision against a tolerance.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Commands.h"
#include "PartOptions.h"
#include "Present.h"
#include "Quantity.h"
#include "app/Budget.h"

namespace cli {
namespace {

using calcmod::Decision;
using calcmod::DecisionRule;

constexpr double kPercent = 100;

// The part as one quantity: its unit says what it is ("104.9nF", "10uH", "500ohm").
struct PartUnit {
  std::span<const std::string_view> units;
  const char* unit;
};
constexpr PartUnit kPartUnits[] = {
    {units::kFarad, "F"}, {units::kHenry, "H"}, {units::kOhm, "\u03a9"}};

std::optional<app::ComponentPart> readPart(const std::string& text) {
  for (const PartUnit& u : kPartUnits) {
    // A bare number reads under any unit list; only a text with its unit says the kind.
    if (!parseQuantity(text, {}) && parseQuantity(text, u.units)) {
      app::ComponentPart part;
      part.value = *parseQuantity(text, u.units);
      part.unit = u.unit;
      return part;
    }
  }
  return std::nullopt;
}

// "104.9 nF", "1.517 kΩ", "0.001": four significant digits with an SI prefix.
std::string si(double x, std::string_view unit, int digits = 4) {
  if (!std::isfinite(x)) return "\u221e";
  if (unit.empty() || unit == "\u00b0" || unit == "%") {
    return fmt::format("{:.{}g}{}{}", x, digits, unit == "%" ? " " : "", unit);
  }
  static constexpr std::pair<int, const char*> kPrefixes[] = {
      {12, "T"}, {9, "G"},       {6, "M"},  {3, "k"},   {0, ""},
      {-3, "m"}, {-6, "\u00b5"}, {-9, "n"}, {-12, "p"}, {-15, "f"}};
  const double magnitude = std::abs(x);
  int exponent = 0;
  if (magnitude > 0) {
    exponent = std::clamp(3 * static_cast<int>(std::floor(std::log10(magnitude) / 3)), -15, 12);
  }
  const char* prefix = "";
  for (const auto& [e, p] : kPrefixes) {
    if (e == exponent) prefix = p;
  }
  return fmt::format("{:.{}g} {}{}", x / std::pow(10.0, exponent), digits, prefix, unit);
}

std::string dof(double nu) { return std::isfinite(nu) ? fmt::format("{:.4g}", nu) : "\u221e"; }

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

void printTable(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], columns(row[i]));
  }
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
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
  if (!(l.lower <= l.upper)) return "none";
  return fmt::format("{} \u2026 {}", std::isfinite(l.lower) ? si(l.lower, unit, 6) : "\u2212\u221e",
                     std::isfinite(l.upper) ? si(l.upper, unit, 6) : "\u221e");
}

std::string percent(double p) { return fmt::format("{:.4g} %", p * kPercent); }

void printDecision(const app::Budget& b, std::string_view unit) {
  const app::BudgetDecision& d = *b.decision;
  const app::RuleOutcome& chosen = d.outcomes[static_cast<std::size_t>(d.rule)];
  std::printf("\nDecision against %s: %s under the %s rule", zone(d.limits, unit).c_str(),
              std::string(decisionText(chosen.decision)).c_str(),
              std::string(ruleText(d.rule)).c_str());
  if (d.rule != DecisionRule::simple) std::printf(" (w = %s)", si(chosen.guard_band, unit).c_str());
  std::printf("\nProbability of conformance %s\n", percent(d.conformance).c_str());
  std::vector<std::vector<std::string>> rows{{"Rule", "Guard band", "Acceptance", "Decision"}};
  for (const app::RuleOutcome& o : d.outcomes) {
    rows.push_back({std::string(ruleText(o.rule)), si(o.guard_band, unit), zone(o.acceptance, unit),
                    std::string(decisionText(o.decision))});
  }
  printTable(rows);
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

int printBudget(const app::Budget& b) {
  const std::string unit(app::unitOf(b.quantity));
  const std::string_view name = app::toString(b.quantity);
  std::printf("Budget of %s at %s: %s (|Z| %s, \u03b8 %s)\n",
              std::string(name == "theta" ? "\u03b8" : name).c_str(), si(b.frequency, "Hz").c_str(),
              si(b.value, unit, 6).c_str(), si(b.point.impedance, "\u03a9", 6).c_str(),
              fmt::format("{:.6g}\u00b0", b.point.phase).c_str());
  if (b.assessment.verdict != app::Verdict::guaranteed) {
    std::string reasons;
    for (const std::string& r : b.assessment.reasons) reasons += " " + r;
    std::printf("Verdict: %s.%s\n", std::string(app::toString(b.assessment.verdict)).c_str(),
                reasons.c_str());
  }
  std::vector<std::vector<std::string>> rows{{"Row", "Type", "Distribution", "Value", "Divisor",
                                              "u", "c", "|c|\u00b7u", "\u03bd", "Share"}};
  for (const app::BudgetRow& r : b.rows) {
    const std::string_view tu = targetUnit(r.target, unit);
    rows.push_back({r.name.empty() ? std::string(app::toString(r.kind)) : r.name,
                    r.type_a ? "A" : "B", std::string(calcmod::toString(r.distribution)),
                    si(r.value, tu), fmt::format("{:.4g}", r.divisor), si(r.u, tu),
                    fmt::format("{:.4g}", r.sensitivity), si(r.contribution, unit), dof(r.dof),
                    fmt::format("{:.3g} %", r.share)});
  }
  printTable(rows);
  std::printf("\nCombined standard uncertainty u_c = %s", si(b.combined, unit).c_str());
  if (b.value != 0) std::printf(" (%.4g %%)", kPercent * b.combined / std::abs(b.value));
  std::printf("\nEffective degrees of freedom \u03bd_eff = %s; coverage %.4g %%: k = %.3f\n",
              dof(b.dof).c_str(), kPercent * b.coverage, b.k);
  std::printf("Expanded uncertainty U = %s: %s\n", si(b.expanded, unit).c_str(),
              zone({b.value - b.expanded, b.value + b.expanded}, unit).c_str());
  if (b.monte_carlo) {
    const calcmod::McResult& m = b.monte_carlo->result;
    std::printf("Monte Carlo (%zu trials): %s, u %s, interval %s", m.trials,
                si(m.mean, unit, 6).c_str(), si(m.u, unit).c_str(),
                zone({m.low, m.high}, unit).c_str());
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

std::vector<double> readList(const std::string& text, const std::string& option) {
  std::vector<double> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string item = text.substr(start, comma - start);
    const auto v = parseQuantity(item, {});
    if (!v) throw CLI::ValidationError(option, unreadableQuantity(item, {}));
    out.push_back(*v);
    start = comma + 1;
  }
  return out;
}

// "name:distribution:value[:divisor[:dof[:target]]]".
app::BudgetRowInput readFreeRow(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1) {
    fields.push_back(text.substr(start, colon - start));
  }
  fields.push_back(text.substr(start));
  if (fields.size() < 3 || fields.size() > 6) {
    throw CLI::ValidationError("--row", "give name:distribution:value[:divisor[:dof[:target]]]");
  }
  app::BudgetRowInput row;
  row.name = fields[0];
  const auto d = calcmod::distributionNamed(fields[1]);
  if (!d) {
    throw CLI::ValidationError("--row",
                               "the distribution is one of normal, rectangular, "
                               "triangular, u_shaped");
  }
  row.distribution = *d;
  const auto number = [&](const std::string& f) {
    const auto v = parseQuantity(f, {});
    if (!v) throw CLI::ValidationError("--row", unreadableQuantity(f, {}));
    return *v;
  };
  row.value = number(fields[2]);
  if (fields.size() > 3 && !fields[3].empty()) row.divisor = number(fields[3]);
  if (fields.size() > 4 && !fields[4].empty() && fields[4] != "inf") row.dof = number(fields[4]);
  if (fields.size() > 5) {
    const auto t = app::budgetTargetNamed(fields[5]);
    if (!t) throw CLI::ValidationError("--row", "the target is one of impedance, phase, quantity");
    row.target = *t;
  }
  return row;
}

}  // namespace

void addBudgetCommand(CLI::App& app, Action& action) {
  struct Options {
    Settings settings;
    std::string part;
    std::string quantity;
    std::string readings;
    double resolution = 0;
    double short_impedance = 0, open_admittance = 0;
    double tempco = 0, delta_t = 0;
    std::vector<std::string> free_rows;
    double coverage = 95.45;
    bool no_monte_carlo = false;
    std::size_t trials = 0;
    double tolerance = 0;
    std::string nominal, lower, upper;
    std::string rule = "simple";
    double ratio = 1;
    double in_tolerance = 0;
    std::string sigma;
    double pfa = 0;
    bool json = false;
    std::string require;
  };
  auto o = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand(
      "budget", "Uncertainty budget of a measurement, and a decision against a tolerance");
  addSettings(sub, o->settings);
  sub->remove_option(sub->get_option("--impedance"));
  sub->remove_option(sub->get_option("--mode"));
  sub->add_option("-p,--part", o->part, "The part's reading with its unit: 104.9nF, 10uH or 500ohm")
      ->required();
  // The same options of how the part was measured as component's.
  const std::function<void(app::ComponentPart&)> measurement = addMeasurementOptions(sub);
  sub->add_option("--quantity", o->quantity, "The quantity of the budget (default: the part's own)")
      ->check(CLI::IsMember({"Z", "theta", "Cs", "Cp", "Ls", "Lp", "ESR", "Rp", "D", "Q"}));
  CLI::Option* readings = sub->add_option(
      "--readings", o->readings, "Repeated readings of the quantity, comma-separated (Type A)");
  CLI::Option* resolution = addQuantity(sub, "--resolution", o->resolution,
                                        "One digit of the display, in the quantity's unit", {});
  CLI::Option* zs = addQuantity(sub, "--short", o->short_impedance,
                                "Short residual impedance, ohms (5m)", units::kOhm);
  CLI::Option* yo =
      addQuantity(sub, "--open", o->open_admittance, "Open residual admittance, siemens (1n)", {});
  CLI::Option* tempco =
      sub->add_option("--tempco", o->tempco, "The part's temperature coefficient, ppm/K");
  sub->add_option("--delta-t", o->delta_t, "Temperature difference, kelvin")->needs(tempco);
  sub->add_option("--row", o->free_rows,
                  "A free row name:distribution:value[:divisor[:dof[:target]]] (target "
                  "impedance in %, phase in degrees, or quantity)");
  sub->add_option("--coverage", o->coverage, "Coverage probability, percent")
      ->check(CLI::Range(0.0, 100.0).description(""))
      ->capture_default_str();
  sub->add_flag("--no-monte-carlo", o->no_monte_carlo, "Leave the Monte Carlo run out");
  sub->add_option("--trials", o->trials, "Monte Carlo trials (0: adaptive)")->capture_default_str();
  CLI::Option* tol =
      sub->add_option("--tolerance", o->tolerance, "Tolerance, percent of --nominal");
  CLI::Option* nominal =
      sub->add_option("--nominal", o->nominal, "Nominal value, in the quantity's unit (100n)");
  CLI::Option* lower = sub->add_option("--lower", o->lower, "Lower tolerance limit");
  CLI::Option* upper = sub->add_option("--upper", o->upper, "Upper tolerance limit");
  tol->needs(nominal);
  nominal->needs(tol);
  tol->excludes(lower)->excludes(upper);
  sub->add_option("--rule", o->rule, "Decision rule")
      ->check(CLI::IsMember({"simple", "guard_banded", "non_binary"}))
      ->capture_default_str();
  sub->add_option("--ratio", o->ratio, "Guard band w = r·U")->capture_default_str();
  CLI::Option* prior = sub->add_option("--in-tolerance", o->in_tolerance,
                                       "The process' in-tolerance probability, percent");
  CLI::Option* sigma =
      sub->add_option("--process-sigma", o->sigma, "The process' standard deviation");
  prior->excludes(sigma);
  sub->add_option("--pfa", o->pfa, "False-accept risk a guard band should meet, percent");
  addJsonFlag(sub, o->json);
  addRequireOption(sub, o->require);
  sub->footer(
      footer("lcr-accuracy-cli budget -p 104.9nF -f 1k -D 0.001 --cable 1m --readings "
             "104.7n,105.1n,104.9n --tolerance 5 --nominal 100n --rule non_binary"));
  sub->callback([o, measurement, readings, resolution, zs, yo, tempco, tol, lower, upper, prior,
                 sigma, &action] {
    const auto part = readPart(o->part);
    if (!part) {
      throw CLI::ValidationError("--part",
                                 "give the reading with its unit: F (104.9nF), H (10uH) or "
                                 "ohm (500ohm)");
    }
    app::BudgetRequest request;
    request.part = *part;
    measurement(request.part);
    request.settings = o->settings;
    request.settings.imp = 0;  // the part's own |Z| takes its place
    request.settings.mode = "AC";
    if (!o->quantity.empty()) request.quantity = app::budgetQuantityNamed(o->quantity);
    if (readings->count() > 0) {
      app::BudgetRowInput row;
      row.name = "repeatability";
      row.kind = app::RowKind::readings;
      row.readings = readList(o->readings, "--readings");
      request.rows.push_back(row);
    }
    if (resolution->count() > 0) {
      app::BudgetRowInput row;
      row.name = "resolution";
      row.kind = app::RowKind::resolution;
      row.value = o->resolution;
      request.rows.push_back(row);
    }
    if (zs->count() + yo->count() > 0) {
      app::BudgetRowInput row;
      row.name = "open/short";
      row.kind = app::RowKind::compensation;
      row.short_impedance = o->short_impedance;
      row.open_admittance = o->open_admittance;
      request.rows.push_back(row);
    }
    if (tempco->count() > 0) {
      app::BudgetRowInput row;
      row.name = "temperature";
      row.kind = app::RowKind::temperature;
      row.coefficient = o->tempco;
      row.delta_t = o->delta_t;
      request.rows.push_back(row);
    }
    for (const std::string& text : o->free_rows) request.rows.push_back(readFreeRow(text));
    request.coverage = o->coverage / kPercent;
    request.monte_carlo = !o->no_monte_carlo;
    request.trials = o->trials;
    const auto value = [](const std::string& text, const char* option) {
      const auto v = parseQuantity(text, {});
      if (!v) throw CLI::ValidationError(option, unreadableQuantity(text, {}));
      return *v;
    };
    if (tol->count() + lower->count() + upper->count() > 0) {
      app::BudgetDecisionInput decision;
      if (tol->count() > 0) {
        const double n = value(o->nominal, "--nominal");
        if (!(o->tolerance > 0)) {
          throw CLI::ValidationError("--tolerance", "the tolerance must be above 0 %");
        }
        const double half = std::abs(n) * o->tolerance / kPercent;
        decision.limits = {n - half, n + half};
      } else {
        if (lower->count() > 0) decision.limits.lower = value(o->lower, "--lower");
        if (upper->count() > 0) decision.limits.upper = value(o->upper, "--upper");
      }
      decision.rule = *calcmod::decisionRuleNamed(o->rule);
      decision.r = o->ratio;
      if (prior->count() > 0) decision.in_tolerance = o->in_tolerance / kPercent;
      if (sigma->count() > 0) decision.process_sigma = value(o->sigma, "--process-sigma");
      if (o->pfa > 0) decision.pfa_target = o->pfa / kPercent;
      request.decision = decision;
    }
    action = [o, request] {
      try {
        const app::Budget b = app::Analysis{}.budget(request);
        if (o->json) {
          std::printf("%s\n", app::jsonText(app::toJson(b)).c_str());
        } else if (const int printed = printBudget(b); printed != 0) {
          return printed;
        }
        return o->require.empty() ? 0 : verdictStatus(b.assessment.verdict, o->require);
      } catch (const std::invalid_argument& e) {
        printFailure("budget", e.what());
        return kFailure;
      }
    };
  });
}

}  // namespace cli
