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

#include "BudgetPrint.h"
#include "Commands.h"
#include "PartOptions.h"
#include "Present.h"
#include "Quantity.h"
#include "app/Budget.h"

namespace cli {
namespace {

// Options take percentages while the request holds fractions; the divisions by this constant in
// the callback are where one turns into the other.
constexpr double kPercent = 100;

// The part as one quantity: its unit says what it is ("104.9nF", "10uH", "500ohm").
struct PartUnit {
  // `units` is the list of spellings accepted when reading, `unit` the symbol stored in the part.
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

// Splits at commas and reads each item as a number with an optional prefix, without a unit.
// `option` is named in the error, so the user sees which argument held the bad item.
std::vector<double> readList(const std::string& text, const std::string& option) {
  std::vector<double> out;
  std::size_t start = 0;
  // The comparison includes the end so that an empty item after a trailing comma is still parsed
  // and not silently dropped. For "1,2" the starts are 0 and 2; the next would be 4, past the size
  // of 3, and the loop ends.
  while (start <= text.size()) {
    // The last item has no comma after it; the minimum turns "not found" into the end of the text.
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
  // Empty fields are kept, because a field's position decides its meaning. The piece after the
  // last colon is added below the loop.
  for (std::size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1) {
    fields.push_back(text.substr(start, colon - start));
  }
  fields.push_back(text.substr(start));
  // Name, distribution and value are required, the three others optional. The upper bound catches
  // a stray colon, for example one inside the name.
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
  // Shared by value, divisor and degrees of freedom, so a bad number in any of them gives the same
  // kind of error.
  const auto number = [&](const std::string& f) {
    const auto v = parseQuantity(f, {});
    if (!v) throw CLI::ValidationError("--row", unreadableQuantity(f, {}));
    return *v;
  };
  row.value = number(fields[2]);
  // An empty divisor or dof leaves the row's default in place, which lets a later field be set
  // alone: "x:normal:1:::phase" changes only the target. "inf" for dof also keeps the default.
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

// Declares the options; the callback turns them into a BudgetRequest and throws CLI errors for bad
// text; the stored action computes and prints. Options that take a quantity in the part's own unit
// stay strings until the callback, which reads them without a unit.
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
  // A temperature difference has no effect without a coefficient, so it is refused on its own. The
  // coefficient alone is accepted with a difference of 0.
  sub->add_option("--delta-t", o->delta_t, "Temperature difference, kelvin")->needs(tempco);
  sub->add_option("--row", o->free_rows,
                  "A free row name:distribution:value[:divisor[:dof[:target]]] (target "
                  "impedance in %, phase in degrees, or quantity)");
  // The empty description keeps the range out of the help text.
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
  // Tolerance and nominal need each other, since a percentage says nothing without its base. The
  // lower and upper limits may be given singly, which makes a one-sided tolerance, but not
  // together with a percentage.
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
    // Runs after the assignment above; in the other order the copy would overwrite the measurement
    // details.
    measurement(request.part);
    request.settings = o->settings;
    request.settings.imp = 0;  // the part's own |Z| takes its place
    request.settings.mode = "AC";
    if (!o->quantity.empty()) request.quantity = app::budgetQuantityNamed(o->quantity);
    // This and the blocks below add one row for each kind of input that was given. They test
    // count() and not the value, so an explicit 0 still gets its row. The rows enter the request
    // in this order, free rows last.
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
    // Either option is enough for the single row; the one left out contributes its default of 0.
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
    // Reads a limit, nominal or sigma. These carry no unit because the budget's quantity already
    // fixes it.
    const auto value = [](const std::string& text, const char* option) {
      const auto v = parseQuantity(text, {});
      if (!v) throw CLI::ValidationError(option, unreadableQuantity(text, {}));
      return *v;
    };
    // A decision exists if at least one limit is given. The rule, ratio, process and risk options
    // are read inside this block, so they have no effect without one.
    if (tol->count() + lower->count() + upper->count() > 0) {
      app::BudgetDecisionInput decision;
      if (tol->count() > 0) {
        const double n = value(o->nominal, "--nominal");
        // Written as a negation so that NaN is refused along with zero and negative numbers.
        if (!(o->tolerance > 0)) {
          throw CLI::ValidationError("--tolerance", "the tolerance must be above 0 %");
        }
        // The magnitude keeps the limits in order for a negative nominal such as a phase: -10 with
        // 5 % gives -10.5 to -9.5. For 100n with 5 % the half width is 5n and the limits are 95n
        // and 105n.
        const double half = std::abs(n) * o->tolerance / kPercent;
        decision.limits = {n - half, n + half};
      } else {
        // A side that was not given keeps the default of the limits structure.
        if (lower->count() > 0) decision.limits.lower = value(o->lower, "--lower");
        if (upper->count() > 0) decision.limits.upper = value(o->upper, "--upper");
      }
      // Dereferenced without a test because the option accepts just the three rule names; a new
      // name there must also be known to decisionRuleNamed.
      decision.rule = *calcmod::decisionRuleNamed(o->rule);
      decision.r = o->ratio;
      if (prior->count() > 0) decision.in_tolerance = o->in_tolerance / kPercent;
      if (sigma->count() > 0) decision.process_sigma = value(o->sigma, "--process-sigma");
      // 0 is the default and means that no guard band for a risk was asked for.
      if (o->pfa > 0) decision.pfa_target = o->pfa / kPercent;
      request.decision = decision;
    }
    // The request is copied into the action, as the callback has returned by the time it runs.
    action = [o, request] {
      try {
        const app::Budget b = app::Analysis{}.budget(request);
        if (o->json) {
          // With --json the text report is skipped; otherwise a non-zero code from printBudget is
          // returned at once, before the verdict is considered.
          std::printf("%s\n", app::jsonText(app::toJson(b)).c_str());
        } else if (const int printed = printBudget(b); printed != 0) {
          return printed;
        }
        // --require turns the verdict into the exit code, for JSON and text output alike.
        return o->require.empty() ? 0 : verdictStatus(b.assessment.verdict, o->require);
      } catch (const std::invalid_argument& e) {
        printFailure("budget", e.what());
        return kFailure;
      }
    };
  });
}

}  // namespace cli
