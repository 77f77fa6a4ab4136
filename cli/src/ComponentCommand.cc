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
#include "Present.h"
#include "Quantity.h"
#include "app/Component.h"

namespace cli {
namespace {

using app::Json;

// The kinds of value a part is given in, with the option's unit spellings.
struct ValueKind {
  // Its first letter also decides the article that withArticle puts before it in messages.
  std::string_view quantity;
  std::string_view unit;  // the one named in messages
  // A view of a spelling list that lives elsewhere; parseQuantity matches a text's unit against
  // it.
  std::span<const std::string_view> units;
};
// These objects have static lifetime, which addValue relies on: its callbacks keep a reference to
// the kind long after it has returned. valueError compares their addresses, so a copy of a kind
// would count as a different kind.
constexpr ValueKind kCapacitance{"capacitance", "F", units::kFarad};
constexpr ValueKind kInductance{"inductance", "H", units::kHenry};
constexpr ValueKind kImpedance{"impedance", "\u03a9", units::kOhm};
constexpr const ValueKind* kKinds[] = {&kCapacitance, &kInductance, &kImpedance};

// "a capacitance", "an inductance", "an impedance".
std::string withArticle(std::string_view quantity) {
  // Tests for 'c' alone, which is enough for the three quantities above; a new kind that starts
  // with another consonant would come out with "an".
  return fmt::format("{} {}", quantity.front() == 'c' ? "a" : "an", quantity);
}

// Why `text` is no value of `kind` ("" when it is one): a quantity of another kind ("4.7uH" for a
// capacitance) names the unit it should have.
std::string valueError(std::string_view text, const ValueKind& kind, std::string_view what) {
  // The wanted kind is tried first, so a text that several kinds can read is accepted here and not
  // reported as one of the others.
  if (parseQuantity(text, kind.units)) return "";
  for (const ValueKind* other : kKinds) {
    // For a capacitance given as 4.7uH, the farad spellings fail and the henry ones match, so the
    // message reads: "4.7uH" is an inductance: a capacitance takes the unit F.
    if (other != &kind && parseQuantity(text, other->units)) {
      return fmt::format("\"{}\" is {}: {} takes the unit {}", text, withArticle(other->quantity),
                         what, kind.unit);
    }
  }
  // No kind can read the text, so there is no better unit to suggest and the general message is
  // used.
  return unreadableQuantity(text, kind.units);
}

// The callback writes to `target` during parsing, after this function has returned, so the caller
// must keep that double alive until then. The callers here do so with a shared_ptr.
CLI::Option* addValue(CLI::App* app, const std::string& name, double& target,
                      const std::string& description, const ValueKind& kind) {
  CLI::Option* option = app->add_option_function<std::string>(
      name,
      [&target, &kind](const std::string& text) { target = *parseQuantity(text, kind.units); },
      description);
  // CLI11 takes an empty string from a validator as success and any other string as the error to
  // show, which is the convention valueError follows.
  option->check(CLI::Validator(
      [&kind](std::string& text) { return valueError(text, kind, withArticle(kind.quantity)); }, "",
      "QUANTITY"));
  option->type_name("NUMBER");
  return option;
}

struct Prefix {
  int exponent;
  const char* text;
};
// Covers each multiple of three from -12 to 12, the range to which exponentFor clamps. Widening
// one without the other would make prefixOf return "" for a scaled number, showing a wrong
// magnitude.
constexpr Prefix kPrefixes[] = {{12, "T"}, {9, "G"},       {6, "M"},  {3, "k"},  {0, ""},
                                {-3, "m"}, {-6, "\u00b5"}, {-9, "n"}, {-12, "p"}};

// Picks the power of ten, a multiple of three, that leaves one to three digits before the point.
// For 4.7e-6, log10 is about -5.33, a third of it -1.78, the floor -2, so the exponent is -6 and
// the number prints as 4.7 with the micro prefix.
int exponentFor(double magnitude) {
  // Written as a negation so that NaN is caught too. Zero must not go on either: its logarithm is
  // minus infinity, which cannot be converted to int.
  if (!(magnitude > 0) || !std::isfinite(magnitude)) return 0;
  // floor, not truncation, is what makes small values work: 0.05 gives -0.43, which truncation
  // would turn into 0 instead of -1, the milli step.
  const int e = 3 * static_cast<int>(std::floor(std::log10(magnitude) / 3));
  // Values outside the table keep its outermost prefix, so 1e-15 is shown as 0.001 with "p".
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
  // An interval of zero width has no digits to show, so a fixed three decimals are used.
  if (!(width > 0) || !std::isfinite(width)) return 3;
  // A width of 0.25 gives ceil(0.60) + 1 = 2 decimals, and one of 30 gives ceil(-1.48) + 1 = 0.
  // The clamp stops very narrow intervals at nine decimals.
  return std::clamp(static_cast<int>(std::ceil(-std::log10(width))) + 1, 0, 9);
}

// Dimensionless and degree quantities take no prefix.
bool prefixed(const std::string& unit) { return !unit.empty() && unit != "\u00b0"; }

// The exponent and decimals come from the caller so that both ends of an interval can share them.
std::string scaled(double x, int exponent, int decimals, const std::string& unit) {
  const double v = x / std::pow(10.0, exponent);
  // Beyond the prefixes (a part of 1e300 F) fixed decimals would print hundreds of digits.
  std::string out = std::abs(v) < 1e6 ? fmt::format("{:.{}f}", v, decimals)
                                      : fmt::format("{:.{}g}", v, 6 + decimals);
  // An empty unit drops the prefix as well, which lets pair leave both off its lower end. The
  // degree sign follows the number without a space.
  if (!unit.empty()) out += (unit == "\u00b0" ? "" : " ") + std::string(prefixOf(exponent)) + unit;
  return out;
}

// Four significant digits with a prefix of its own: 1e-7 with unit F gets exponent -9 and prints
// as "100 nF". The exponent is taken from the absolute value, while the printed number keeps its
// sign.
std::string single(double x, const std::string& unit) {
  const int e = prefixed(unit) ? exponentFor(std::abs(x)) : 0;
  const double v = x / std::pow(10.0, e);
  std::string out = fmt::format("{:.4g}", v);
  if (!unit.empty()) out += (unit == "\u00b0" ? "" : " ") + std::string(prefixOf(e)) + unit;
  return out;
}

// The larger end sets one exponent for both, and the width in that scaled unit sets the decimals.
// From 99.8e-9 to 100.2e-9 F the exponent is -9 and the width 0.4, giving two decimals: "99.80 …
// 100.20 nF". `extra` adds decimals on top of that.
std::string pair(double lo, double hi, const std::string& unit, int extra = 0) {
  const int e = prefixed(unit) ? exponentFor(std::max(std::abs(lo), std::abs(hi))) : 0;
  const int decimals = decimalsFor((hi - lo) / std::pow(10.0, e)) + extra;
  return scaled(lo, e, decimals, "") + " \u2026 " + scaled(hi, e, decimals, unit);
}

// Columns line up by characters, not bytes (θ, µ).
std::size_t columns(std::string_view text) {
  // In UTF-8 the bytes after a character's first have the form 10xxxxxx; skipping them counts θ,
  // two bytes long, as one column.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string interval(const Json& q) {
  const std::string unit = q["unit"].get<std::string>();
  // An unresolved quantity has no two-sided interval to print. The bound that is a number goes in
  // brackets, `at_most` being looked at first; with neither, the word stands alone.
  if (!q["resolved"].get<bool>()) {
    std::string out(app::kUnresolved);
    if (q["at_most"].is_number()) {
      out += " (at most " + single(q["at_most"].get<double>(), unit) + ")";
    } else if (q["at_least"].is_number()) {
      out += " (at least " + single(q["at_least"].get<double>(), unit) + ")";
    }
    return out;
  }
  return pair(q["lower"].get<double>(), q["upper"].get<double>(), unit);
}

// The first string is the key under `quantities`, the second the printed label. Rows are printed
// in this order.
constexpr std::pair<const char*, const char*> kRows[] = {
    {"Cs", "Cs (series)"},
    {"Cp", "Cp (parallel)"},
    {"Ls", "Ls (series)"},
    {"Lp", "Lp (parallel)"},
    {"Rs", "Rs (ESR)"},
    {"Rp", "Rp"},
    {"Xs", "Xs"},
    {"G", "G"},
    {"B", "B"},
    {"D", "D"},
    {"Q", "Q"},
    {"Z", "|Z|"},
    {"theta", "\u03b8"},
};

// Shared by both outcomes of printComponent, so it must not depend on the accuracy figures being
// defined: acceptance limits and ratio may be missing, and each has a text for that case.
void printTolerance(const Json& t) {
  const std::string unit = t["unit"].get<std::string>();
  const auto value = [&](const Json& v) { return single(v.get<double>(), unit); };
  // Limits of 98 and 102 nF are 4 apart, which alone gives one decimal; with the two extra they
  // print as "98.000 … 102.000 nF".
  const auto span = [&](const Json& p) {
    // A limit is compared with readings: two digits more than its span needs.
    return pair(p["lower"].get<double>(), p["upper"].get<double>(), unit, 2);
  };
  std::printf("\nTolerance \u00b1%s %% of %s\n", number(t["percent"]).c_str(),
              value(t["nominal"]).c_str());
  const Json& acc = t["acceptance"];
  printRows({{"Tolerance limits", span(t["limits"])},
             {"Acceptance limits", acc.is_null() ? "none: no reading can pass" : span(acc)},
             {"Tolerance : accuracy", t["ratio"].is_number()
                                          ? fmt::format("{:.1f} : 1", t["ratio"].get<double>())
                                          : std::string("\u2014")}});
  if (t["warning"].is_string())
    std::printf("Warning: %s\n", t["warning"].get<std::string>().c_str());
  // `outcome` is read only here, beside a reading, since it is the judgement of that reading.
  if (t["reading"].is_number()) {
    std::printf("Reading %s: %s\n", value(t["reading"]).c_str(),
                t["outcome"].get<std::string>().c_str());
  }
}

// "± x unit", or what the figure reads as where it has lost its meaning, as the page reads it.
std::string plusMinus(const Json& figure, app::Field field, std::string_view unit,
                      app::Verdict verdict) {
  // The replacement text stands alone: neither the sign nor the unit is put around it.
  if (const auto instead = app::figureInstead(field, figure.get<double>(), verdict)) {
    return std::string(*instead);
  }
  return "\u00b1 " + number(figure) + std::string(unit);
}

// The result carries its verdict by name, and this turns it back into the enum for the title, the
// figures and the exit status. A name missing from the table counts as `outside`.
app::Verdict verdictNamed(const Json& name) {
  for (const app::VerdictInfo& v : app::kVerdicts) {
    if (name == v.name) return v.verdict;
  }
  return app::Verdict::outside;
}

// Returns the exit status along with printing: kFailure when there is no accuracy statement,
// otherwise 0.
int printComponent(const Json& a, const Settings& settings) {
  const Json& part = a["part"];
  const Json& r = a["result"];
  // The phase bypasses single to keep six significant digits; with four, -89.9427 would be
  // shortened to -89.94.
  std::printf("%s, %s circuit: |Z| %s, \u03b8 %s at %s\n", part["kind"].get<std::string>().c_str(),
              part["circuit"].get<std::string>().c_str(),
              single(part["impedance"].get<double>(), "\u03a9").c_str(),
              fmt::format("{:.6g}\u00b0", part["phase"].get<double>()).c_str(),
              single(part["frequency"].get<double>(), "Hz").c_str());
  printSettings(settings, "imp");
  const Json& assessed = a["assessment"];
  std::string reasons;
  for (const Json& reason : assessed["reasons"]) {
    reasons += (reasons.empty() ? "" : " ") + reason.get<std::string>();
  }
  // Tested before the verdict and figures are used. A tolerance is still printed in this case,
  // ahead of the failure status.
  if (!a["defined"].get<bool>()) {
    printFailure("component", reasons.empty() ? "these settings have no accuracy statement"
                                              : "no accuracy statement: " + reasons);
    if (a["tolerance"].is_object()) printTolerance(a["tolerance"]);
    return kFailure;
  }
  const app::Verdict verdict = verdictNamed(assessed["verdict"]);
  const std::string_view title = app::info(verdict).title;
  // The title is a string_view, which need not end in a null byte, so its length is passed to
  // printf explicitly.
  std::printf("Verdict: %.*s%s%s\n", static_cast<int>(title.size()), title.data(),
              reasons.empty() ? "" : ". ", reasons.c_str());
  using app::Field;
  printRows(
      {{"Absolute impedance accuracy", plusMinus(r["abs_acc"], Field::abs_acc, " %", verdict)},
       {"Absolute phase accuracy", plusMinus(r["abs_pha"], Field::abs_pha, " \u00b0", verdict)},
       {"D accuracy", plusMinus(r["abs_d"], Field::abs_d, "", verdict)}});
  std::printf("\n");
  const Json& q = a["quantities"];
  // Rows are gathered first because the label column's width is known only after the null
  // quantities have been skipped.
  std::vector<std::pair<std::string_view, std::string>> rows;
  std::size_t width = 0;
  for (const auto& [key, label] : kRows) {
    if (q[key].is_null()) continue;
    rows.emplace_back(label, interval(q[key]));
    width = std::max(width, columns(label));
  }
  for (const auto& [label, text] : rows) {
    // The padding is built by hand since a printf width counts bytes and would leave the θ row one
    // column short. The subtraction cannot go below zero: `width` is the maximum over these same
    // labels.
    std::printf("%.*s%s  %s\n", static_cast<int>(label.size()), label.data(),
                std::string(width - columns(label), ' ').c_str(), text.c_str());
  }
  if (a["tolerance"].is_object()) printTolerance(a["tolerance"]);
  return 0;
}

}  // namespace

// Returns a function to be called after parsing, which copies what the user gave into the part. It
// shares ownership of the values, but holds plain pointers to options owned by `sub`, so `sub`
// must outlive it.
std::function<void(Json&)> addMeasurementOptions(CLI::App* sub) {
  struct Values {
    std::string circuit = "auto";
    double phase = 0;
    double d = 0;
    double q = 0;
  };
  auto v = std::make_shared<Values>();
  sub->add_option("--circuit", v->circuit, "Equivalent circuit the value means")
      ->check(CLI::IsMember({"auto", "series", "parallel"}))
      ->capture_default_str();
  CLI::Option* phase =
      addQuantity(sub, "--phase", v->phase, "Measured phase, degrees (-89.9)", units::kDegree);
  CLI::Option* d = sub->add_option("-D,--dissipation", v->d, "Measured dissipation factor D");
  CLI::Option* q = sub->add_option("-Q,--quality", v->q, "Measured quality factor Q");
  // Phase, D and Q exclude one another, so at most one of them reaches the part.
  phase->excludes(d)->excludes(q);
  d->excludes(q);
  return [v, phase, d, q](Json& part) {
    part["circuit"] = v->circuit;
    // The count tells a value given as 0 from one not given; testing the number itself would lose
    // a phase of 0.
    if (phase->count() > 0) part["phase"] = v->phase;
    if (d->count() > 0) part["d"] = v->d;
    if (q->count() > 0) part["q"] = v->q;
  };
}

// Registers the options now and returns a function that builds the part's JSON once parsing has
// filled them in.
std::function<Json()> addPartOptions(CLI::App* sub) {
  struct Values {
    double capacitance = 0;
    double inductance = 0;
    double impedance = 0;
  };
  auto v = std::make_shared<Values>();
  CLI::Option* cap = addValue(sub, "-C,--capacitance", v->capacitance,
                              "Capacitance, farads (10n, 4.7uF)", kCapacitance);
  CLI::Option* ind =
      addValue(sub, "-L,--inductance", v->inductance, "Inductance, henries (10mH)", kInductance);
  CLI::Option* imp = addValue(sub, "-z,--impedance", v->impedance,
                              "|Z| of the part, ohms (give --phase for its sign)", kImpedance);
  cap->excludes(ind)->excludes(imp);
  ind->excludes(imp);
  const std::function<void(Json&)> measured = addMeasurementOptions(sub);
  return [v, cap, ind, imp, measured] {
    // Exactly one of three is needed: the exclusions above rule out two, and this rules out none.
    // The error is a CLI11 one, so it is reported like any other bad command line.
    if (cap->count() + ind->count() + imp->count() == 0) {
      throw CLI::RequiredError("--capacitance, --inductance or --impedance");
    }
    Json part = Json::object();
    if (cap->count() > 0) {
      part["value"] = v->capacitance;
      // The unit is more than a label: the component command picks the kind for its reading from
      // it.
      part["unit"] = "F";
    } else if (ind->count() > 0) {
      part["value"] = v->inductance;
      part["unit"] = "H";
    } else {
      part["value"] = v->impedance;
      part["unit"] = "\u03a9";
    }
    measured(part);
    return part;
  };
}

void addComponentCommand(CLI::App& app, Action& action) {
  struct Options {
    Settings settings;
    double tolerance = 0;
    std::string reading;
    std::string require;
    bool json = false;
  };
  // CLI11 keeps references to these fields and the stored action reads them later, so they must
  // outlive this function; the lambdas share ownership.
  auto o = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand(
      "component", "Intervals of a part's C, L, ESR, D, Q... and the outcome of a tolerance");
  addSettings(sub, o->settings);
  // The part gives the impedance, and its analysis is an AC one.
  sub->remove_option(sub->get_option("--impedance"));
  sub->remove_option(sub->get_option("--mode"));
  const std::function<Json()> part = addPartOptions(sub);
  CLI::Option* tolerance =
      sub->add_option("--tolerance", o->tolerance, "Tolerance of the value, percent (1)");
  // Read once the part's kind is known: a reading is in the part's own unit.
  CLI::Option* reading = sub->add_option("--reading", o->reading,
                                         "A reading to judge against the tolerance, in the value's "
                                         "unit (10.05n)")
                             ->type_name("NUMBER");
  reading->needs(tolerance);
  sub->add_flag("--json", o->json, "Print the result as JSON, as the batch mode does");
  addRequireOption(sub, o->require);
  sub->footer(footer(
      "lcr-accuracy-cli component -C 100n -f 1k -D 0.001 --cable 1m --tolerance 5 --reading 101n"));
  // Runs during parsing, so errors thrown here are handled as command-line errors. The calculation
  // itself is only stored in `action`, which is held by reference and must still exist at that
  // point.
  sub->callback([o, part, tolerance, reading, &action] {
    const Json given = part();
    const ValueKind& kind = given["unit"] == "F"   ? kCapacitance
                            : given["unit"] == "H" ? kInductance
                                                   : kImpedance;
    std::optional<double> readingValue;
    if (reading->count() > 0) {
      // Checked against the part's kind: a reading of 10uH for a capacitance is refused with the
      // unit it should have. An empty answer means that the parse below succeeds.
      const std::string why =
          valueError(o->reading, kind, "the reading of " + withArticle(kind.quantity));
      if (!why.empty()) throw CLI::ValidationError("--reading", why);
      readingValue = parseQuantity(o->reading, kind.units);
    }
    // Stays null without --tolerance; the argument keeps its place in the array either way.
    Json tol = nullptr;
    if (tolerance->count() > 0) {
      tol = Json{{"percent", o->tolerance},
                 {"reading", readingValue ? Json(*readingValue) : Json(nullptr)}};
    }
    // The mode option was removed above, so the setting is fixed here, before the settings are
    // turned into arguments.
    o->settings.mode = "AC";
    Json args = Json::array({settingsArguments(o->settings), given, tol});
    action = [o, args] {
      const auto print = [o](const Json& a) { return printComponent(a, o->settings); };
      return runSingle("component", "component", args, o->json, print, [o](const Json& a) {
        // The JSON of no accuracy statement kept its status 0 for existing
        // callers; under --require it fails.
        if (!a["defined"].get<bool>()) return o->require.empty() ? 0 : kFailure;
        // The undefined case has returned by now, so this status depends on the verdict and on
        // what --require asks for.
        return verdictStatus(verdictNamed(a["assessment"]["verdict"]), o->require);
      });
    };
  });
}

}  // namespace cli
