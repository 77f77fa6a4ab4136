// SPDX-License-Identifier: MIT
// `component`: the intervals of a part's quantities and the judgement of a tolerance.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Commands.h"
#include "PartOptions.h"
#include "Present.h"
#include "Quantity.h"
#include "app/Component.h"

namespace cli {
namespace {

// A number JSON would write: a figure that is there and finite.
bool given(const std::optional<double>& x) { return x && std::isfinite(*x); }

// One SI prefix: the power of ten it stands for and the text put before the unit.
struct Prefix {
  int exponent;
  const char* text;
};
// Steps of three from 12 down to -12, the same span to which exponentFor clamps. Widening one
// without the other would print scaled numbers without their prefix.
constexpr Prefix kPrefixes[] = {{12, "T"}, {9, "G"},       {6, "M"},  {3, "k"},  {0, ""},
                                {-3, "m"}, {-6, "\u00b5"}, {-9, "n"}, {-12, "p"}};

// Rounds the power of ten down to a multiple of three: 4.7e-8 has a logarithm of about -7.33, a
// third of that is -2.44, floor gives -3 and the result is -9, so the value reads 47 n. Zero,
// negative numbers, NaN and infinity give 0, that is, no prefix; the negated comparison is what
// catches NaN.
int exponentFor(double magnitude) {
  if (!(magnitude > 0) || !std::isfinite(magnitude)) return 0;
  const int e = 3 * static_cast<int>(std::floor(std::log10(magnitude) / 3));
  // Past the last prefix the number itself grows or shrinks: 1e15 stays at exponent 12 and reads
  // 1000 T.
  return std::clamp(e, -12, 12);
}

const char* prefixOf(int exponent) {
  for (const Prefix& p : kPrefixes) {
    if (p.exponent == exponent) return p.text;
  }
  return "";
}

// Decimals that show the interval's width with two digits, in the scaled unit.
int decimalsFor(double width) {
  // A width of 0.25 gives ceil(0.60) + 1 = 2 decimals, one of 0.02 gives ceil(1.70) + 1 = 3, and
  // one of 20 gives 0. A width that is zero, negative or not finite has no digits to go by and
  // gets 3 decimals.
  if (!(width > 0) || !std::isfinite(width)) return 3;
  return std::clamp(static_cast<int>(std::ceil(-std::log10(width))) + 1, 0, 9);
}

// Dimensionless and degree quantities take no prefix.
bool prefixed(const std::string& unit) { return !unit.empty() && unit != "\u00b0"; }

// The exponent comes from the caller, so that two numbers can share one prefix. With an empty unit
// the prefix is left out as well, though the number is still scaled.
std::string scaled(double x, int exponent, int decimals, const std::string& unit) {
  const double v = x / std::pow(10.0, exponent);
  // Beyond the prefixes (a part of 1e300 F) fixed decimals would print hundreds of digits.
  std::string out = std::abs(v) < 1e6 ? fmt::format("{:.{}f}", v, decimals)
                                      : fmt::format("{:.{}g}", v, 6 + decimals);
  // The degree sign follows the number directly; other units are set off by a space, with the
  // prefix joined to the unit.
  if (!unit.empty()) out += (unit == "\u00b0" ? "" : " ") + std::string(prefixOf(exponent)) + unit;
  return out;
}

// For a number on its own: it picks its own prefix and shows four significant digits, so 1.01e-7
// with unit F reads "101 nF".
std::string single(double x, const std::string& unit) {
  const int e = prefixed(unit) ? exponentFor(std::abs(x)) : 0;
  const double v = x / std::pow(10.0, e);
  std::string out = fmt::format("{:.4g}", v);
  if (!unit.empty()) out += (unit == "\u00b0" ? "" : " ") + std::string(prefixOf(e)) + unit;
  return out;
}

// Gives both ends the prefix of the larger magnitude and decimals fitted to the width. From 99e-9
// to 101.5e-9 F the exponent is -9 and the scaled width 2.5, which gives one decimal: "99.0 …
// 101.5 nF". With `extra` 2 the ends read 99.000 and 101.500.
std::string pair(double lo, double hi, const std::string& unit, int extra = 0) {
  const int e = prefixed(unit) ? exponentFor(std::max(std::abs(lo), std::abs(hi))) : 0;
  const int decimals = decimalsFor((hi - lo) / std::pow(10.0, e)) + extra;
  // The lower end is passed an empty unit, so prefix and unit appear once, after the upper end.
  return scaled(lo, e, decimals, "") + " \u2026 " + scaled(hi, e, decimals, unit);
}

// Columns line up by characters, not bytes (θ, µ).
std::size_t columns(std::string_view text) {
  // Counts the bytes that do not continue a UTF-8 character (those are 10xxxxxx in binary). "θ"
  // takes two bytes and counts as one column.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// An unresolved quantity has no two-sided interval to show. It reads as the fixed word, with a
// one-sided bound where a finite one exists; the upper bound is tried first.
std::string interval(const app::QuantityInterval& q, const std::string& unit) {
  if (!q.resolved) {
    std::string out(app::kUnresolved);
    if (given(q.at_most)) {
      out += " (at most " + single(*q.at_most, unit) + ")";
    } else if (given(q.at_least)) {
      out += " (at least " + single(*q.at_least, unit) + ")";
    }
    return out;
  }
  return pair(q.lower, q.upper, unit);
}

// The labels of the quantities' rows, by wire name.
constexpr std::pair<std::string_view, std::string_view> kLabels[] = {
    {"Cs", "Cs (series)"},   {"Cp", "Cp (parallel)"}, {"Ls", "Ls (series)"},
    {"Lp", "Lp (parallel)"}, {"Rs", "Rs (ESR)"},      {"Z", "|Z|"},
    {"theta", "\u03b8"},
};

// A name without an entry in the table is its own label, so a new quantity still prints.
std::string_view labelOf(std::string_view name) {
  for (const auto& [key, label] : kLabels) {
    if (key == name) return label;
  }
  return name;
}

void printTolerance(const app::ToleranceOutcome& t, const std::string& unit) {
  const auto value = [&](double v) { return single(v, unit); };
  const auto span = [&](double lower, double upper) {
    // A limit is compared with readings: two digits more than its span needs.
    return pair(lower, upper, unit, 2);
  };
  std::printf("\nTolerance \u00b1%s %% of %s\n", number(t.percent).c_str(),
              value(t.nominal).c_str());
  // A missing accept_lower means that no reading can pass. accept_upper is read on the strength of
  // accept_lower alone, so the two must be set together.
  printRows({{"Tolerance limits", span(t.limit_lower, t.limit_upper)},
             {"Acceptance limits", t.accept_lower ? span(*t.accept_lower, *t.accept_upper)
                                                  : "none: no reading can pass"},
             {"Tolerance : accuracy",
              given(t.ratio) ? fmt::format("{:.1f} : 1", *t.ratio) : std::string("\u2014")}});
  if (t.warning) std::printf("Warning: %s\n", t.warning->c_str());
  // The judgement is printed when there is both a finite reading and a verdict on it; a tolerance
  // given without a reading ends with the rows above.
  if (given(t.reading) && t.verdict) {
    std::printf("Reading %s: %s\n", value(*t.reading).c_str(),
                std::string(app::toString(*t.verdict)).c_str());
  }
}

// "± x unit", or what the figure reads as where it has lost its meaning, as the page reads it.
std::string plusMinus(double figure, app::Field field, std::string_view unit,
                      app::Verdict verdict) {
  // A text from figureInstead replaces the whole figure, sign and unit included.
  if (const auto instead = app::figureInstead(field, figure, verdict)) {
    return std::string(*instead);
  }
  return "\u00b1 " + number(figure) + std::string(unit);
}

int printComponent(const app::ComponentAnalysis& a, const Settings& settings,
                   const std::string& unit) {
  std::printf(
      "%s, %s circuit: |Z| %s, \u03b8 %s at %s\n", std::string(app::toString(a.point.kind)).c_str(),
      a.point.circuit == app::Circuit::series ? "series" : "parallel",
      single(a.point.impedance, "\u03a9").c_str(),
      fmt::format("{:.6g}\u00b0", a.point.phase).c_str(), single(a.frequency, "Hz").c_str());
  printSettings(settings, "imp");
  // The reasons become one line of text, used for the failure message or after the verdict.
  std::string reasons;
  for (const std::string& reason : a.assessment.reasons) {
    reasons += (reasons.empty() ? "" : " ") + reason;
  }
  // Without quantities there is no accuracy to print, yet the tolerance part still is. The status
  // is kFailure, which runComponent passes on before it looks at the verdict.
  if (!a.quantities) {
    printFailure("component", reasons.empty() ? "these settings have no accuracy statement"
                                              : "no accuracy statement: " + reasons);
    if (a.tolerance) printTolerance(*a.tolerance, unit);
    return kFailure;
  }
  const app::Verdict verdict = a.assessment.verdict;
  const std::string_view title = app::info(verdict).title;
  // The title is a string_view, which need not end in a NUL, so its length goes in through "%.*s".
  std::printf("Verdict: %.*s%s%s\n", static_cast<int>(title.size()), title.data(),
              reasons.empty() ? "" : ". ", reasons.c_str());
  using app::Field;
  const app::CalculationResult& r = a.result;
  printRows({{"Absolute impedance accuracy", plusMinus(r.abs_acc, Field::abs_acc, " %", verdict)},
             {"Absolute phase accuracy", plusMinus(r.abs_pha, Field::abs_pha, " \u00b0", verdict)},
             {"D accuracy", plusMinus(r.abs_d, Field::abs_d, "", verdict)}});
  std::printf("\n");
  std::vector<std::pair<std::string_view, std::string>> rows;
  std::size_t width = 0;
  // First pass: collects the rows and finds the widest label. Quantities this analysis does not
  // have come back as null and are left out, so the column is no wider than the printed rows need.
  for (const app::QuantityField& f : app::kQuantityFields) {
    const app::QuantityInterval* q = f.of(*a.quantities);
    if (q == nullptr) continue;
    const std::string_view label = labelOf(f.name);
    rows.emplace_back(label, interval(*q, std::string(f.unit)));
    width = std::max(width, columns(label));
  }
  for (const auto& [label, text] : rows) {
    // The padding is made by hand because printf field widths count bytes and would shift the row
    // labelled "θ".
    std::printf("%.*s%s  %s\n", static_cast<int>(label.size()), label.data(),
                std::string(width - columns(label), ' ').c_str(), text.c_str());
  }
  if (a.tolerance) printTolerance(*a.tolerance, unit);
  return 0;
}

// Analyses, prints and turns the outcome into an exit status. Text output without an accuracy
// statement fails whether or not --require is given; with JSON that depends on `require`. When
// there is a statement, verdictStatus decides for both forms.
int runComponent(const Settings& settings, const app::ComponentPart& part,
                 const std::optional<app::ComponentTolerance>& tolerance, bool json,
                 const std::string& require) {
  std::optional<app::ComponentAnalysis> a;
  try {
    a = answerOf("component", [&] { return app::Analysis{}.component(settings, part, tolerance); });
  } catch (const app::ComponentInputError& e) {
    printFailure("component", e.what());
    return kFailure;
  }
  if (!a) return kFailure;
  if (json) {
    printJson(app::toJson(*a, part.unit));
    // The JSON of no accuracy statement kept its status 0 for existing callers; under
    // --require it fails.
    if (!a->quantities) return require.empty() ? 0 : kFailure;
  } else if (const int printed = printComponent(*a, settings, part.unit); printed != 0) {
    return printed;
  }
  return verdictStatus(a->assessment.verdict, require);
}

}  // namespace

void addComponentCommand(CLI::App& app, Action& action) {
  struct Options {
    Settings settings;
    double tolerance = 0;
    std::string reading;
    std::string require;
    bool json = false;
  };
  auto o = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand(
      "component", "Intervals of a part's C, L, ESR, D, Q... and the outcome of a tolerance");
  addSettings(sub, o->settings);
  // The part gives the impedance, and its analysis is an AC one.
  sub->remove_option(sub->get_option("--impedance"));
  sub->remove_option(sub->get_option("--mode"));
  // Gives a function that the callback below calls during parsing, when the values of the part's
  // options are known.
  const std::function<app::ComponentPart()> part = addPartOptions(sub);
  CLI::Option* tolerance =
      sub->add_option("--tolerance", o->tolerance, "Tolerance of the value, percent (1)");
  // Read once the part's kind is known: a reading is in the part's own unit.
  CLI::Option* reading = sub->add_option("--reading", o->reading,
                                         "A reading to judge against the tolerance, in the value's "
                                         "unit (10.05n)")
                             ->type_name("NUMBER");
  // --reading without --tolerance is a usage error. The callback relies on this: a parsed reading
  // finds its place in the tolerance.
  reading->needs(tolerance);
  addJsonFlag(sub, o->json);
  addRequireOption(sub, o->require);
  sub->footer(footer(
      "lcr-accuracy-cli component -C 100n -f 1k -D 0.001 --cable 1m --tolerance 5 --reading 101n"));
  sub->callback([o, part, tolerance, reading, &action] {
    // The part is built and the reading checked here, not in the action, because a CLI11 error
    // thrown during parsing is caught in run() and ends as a usage error. This local `given` hides
    // the function of the same name.
    const app::ComponentPart given = part();
    const ValueKind& kind = valueKindOf(given);
    std::optional<double> readingValue;
    if (reading->count() > 0) {
      const std::string why =
          valueError(o->reading, kind, "the reading of " + withArticle(kind.quantity));
      if (!why.empty()) throw CLI::ValidationError("--reading", why);
      // Reached once valueError has found nothing to object to. For a capacitor, "10.05n" becomes
      // 1.005e-8 farads.
      readingValue = parseQuantity(o->reading, kind.units);
    }
    std::optional<app::ComponentTolerance> tol;
    // Asks whether the option was given, not what it holds, so `--tolerance 0` still counts as a
    // tolerance.
    if (tolerance->count() > 0) tol = app::ComponentTolerance{o->tolerance, readingValue};
    o->settings.mode = "AC";
    // `given` and `tol` are locals of the callback and are copied, as the action runs after the
    // callback has returned.
    action = [o, given, tol] { return runComponent(o->settings, given, tol, o->json, o->require); };
  });
}

}  // namespace cli
