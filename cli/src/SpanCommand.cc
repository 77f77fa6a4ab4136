// SPDX-License-Identifier: MIT
// span: where along a path a figure stays within a limit, exactly, with every piece and border.
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "Commands.h"
#include "Present.h"
#include "app/Analysis.h"
#include "app/JsonSurface.h"
#include "app/JsonWriter.h"
#include "app/Spans.h"
#include "calcmod/Ranges.h"
#include "calcmod/Terms.h"

namespace cli {
namespace {

// Answers where along frequency, level or temperature a chosen figure stays within a limit.
// addSpanCommand fills these options and stores an action; run() turns them into a SpanRequest,
// choosing the path, its ends and the unit, and hands it to app::Analysis. The result is printed
// as JSON, or as one sentence followed by the pieces and the table borders. The optional ends must
// be set from their plain values after parsing and before run(), which gives an unset end a
// default or, over temperature, refuses it.
struct SpanOptions {
  Settings settings;
  double inductance = 0;
  double capacitance = 0;
  std::string over = "frequency";
  std::optional<double> from;  // set after reading, from the options below
  std::optional<double> to;
  double fromValue = 0;
  double toValue = 0;
  std::string figure = "abs_acc";
  double within = 0;
  bool json = false;
};

// Lowest level the span takes by default, volts.
constexpr double kLowestLevel = 0.001;

// "477.4648 kHz": seven significant digits, enough for an edge to 1e-6.
std::string withPrefix(double value, std::string_view unit) {
  // Must run from largest to smallest, because the first scale that fits is taken: 477464.8 fails
  // 1e9 and 1e6, fits 1e3 and prints as 477.4648 k.
  static constexpr std::pair<double, std::string_view> kPrefixes[] = {
      {1e9, "G"},  {1e6, "M"},       {1e3, "k"},  {1, ""},
      {1e-3, "m"}, {1e-6, "\u00b5"}, {1e-9, "n"}, {1e-12, "p"}};
  // Degrees Celsius take no prefix, and zero would fit none of the scales.
  if (unit == "\u00b0C" || value == 0) return fmt::format("{:.7g} {}", value, unit);
  for (const auto& [scale, symbol] : kPrefixes) {
    // The small slack lets a value just under a scale through rounding use that scale:
    // 999999.9999995 Hz prints as "1 MHz" and not "1000 kHz".
    if (std::fabs(value) >= scale * (1 - 1e-12)) {
      return fmt::format("{:.7g} {}{}", value / scale, symbol, unit);
    }
  }
  // Below the pico scale the value is printed in the bare unit, as 5e-13 F.
  return fmt::format("{:.7g} {}", value, unit);
}

// Underscores become spaces, except that `outside` gets a phrase of its own.
std::string verdictWords(app::Verdict v) {
  std::string text(app::toString(v));
  for (char& c : text) c = c == '_' ? ' ' : c;
  return v == app::Verdict::outside ? "no accuracy statement" : text;
}

// An excluded end is worded "above" or "below": 1000 to 2000 Hz with the upper end excluded reads
// "from 1 kHz to below 2 kHz". Equal ends are a single point, whatever the flags say.
std::string interval(double from, double to, bool fromIn, bool toIn, std::string_view unit) {
  if (from == to) return "at " + withPrefix(from, unit);
  return fmt::format("{}{} to {}{}", fromIn ? "from " : "above ", withPrefix(from, unit),
                     toIn ? "" : "below ", withPrefix(to, unit));
}

int run(const SpanOptions& o) {
  app::SpanRequest r;
  const Settings& s = o.settings;
  r.settings = s;
  std::string_view unit = "Hz";
  std::string what;
  if (o.over == "frequency") {
    // An inductance or capacitance makes |Z| vary along the path; without either it stays at the
    // settings' impedance. The option rules keep the two from being given together.
    r.path = o.inductance > 0    ? app::PathKind::inductance
             : o.capacitance > 0 ? app::PathKind::capacitance
                                 : app::PathKind::impedance;
    r.part = o.inductance > 0 ? o.inductance : o.capacitance;
    what = r.path == app::PathKind::inductance    ? withPrefix(o.inductance, "H")
           : r.path == app::PathKind::capacitance ? withPrefix(o.capacitance, "F")
                                                  : "|Z| = " + withPrefix(s.imp, "\u03a9");
    // The default ends are the accuracy span for this source and device. If there is none, an end
    // not given becomes 0.
    const auto span = calcmod::accuracySpan(s.src_imp, s.device);
    r.from = o.from.value_or(span ? span->freq_l : 0);
    r.to = o.to.value_or(span ? span->freq_h : 0);
  } else if (o.over == "level") {
    r.path = app::PathKind::level;
    unit = "V";
    r.from = o.from.value_or(kLowestLevel);
    r.to = o.to.value_or(calcmod::kMaxTestSignalLevel);
  } else {
    r.path = app::PathKind::temperature;
    unit = "\u00b0C";
    // Temperature has no default range, so both ends must be given.
    if (!o.from || !o.to) {
      printFailure("span", "a span over temperature needs --from and --to");
      return kUsage;
    }
    r.from = *o.from;
    r.to = *o.to;
  }
  const std::optional<app::Field> field = app::fieldNamed(o.figure);
  if (!field) {
    printFailure("span", "unknown figure \"" + o.figure + "\"");
    return kUsage;
  }
  r.figure = *field;
  r.limit = o.within;
  app::Spans spans;
  try {
    spans = app::Analysis{}.spans(r);
  } catch (const app::SpanError& e) {
    std::string_view why = e.what();
    constexpr std::string_view kOwn = "spans: ";
    // Drops the library's own "spans: " start, since printFailure is already given the command's
    // name.
    if (why.substr(0, kOwn.size()) == kOwn) why.remove_prefix(kOwn.size());
    printFailure("span", why);
    return kUsage;
  }
  if (o.json) {
    std::string text;
    app::writeJson(app::toJson(spans), text);
    std::printf("%s\n", text.c_str());
    return 0;
  }
  // The limit's unit follows the figure: none for abs_d, degrees for the two phase figures,
  // percent for the others.
  const std::string limit =
      fmt::format("{}{}", o.within,
                  r.figure == app::Field::abs_d                                        ? ""
                  : r.figure == app::Field::abs_pha || r.figure == app::Field::pha_acc ? " \u00b0"
                                                                                       : " %");
  std::string answer;
  // Separate intervals are joined by "and". If there are none, the answer names the whole range
  // searched.
  for (const app::SpanInterval& i : spans.within) {
    if (!answer.empty()) answer += " and ";
    answer += interval(i.from, i.to, i.from_included, i.to_included, unit);
  }
  if (answer.empty()) {
    answer = "nowhere from " + withPrefix(r.from, unit) + " to " + withPrefix(r.to, unit);
  }
  // Still empty for level and temperature paths, where impedance and frequency are both fixed and
  // so are both named.
  if (what.empty()) {
    what = fmt::format("|Z| = {} at {}", withPrefix(s.imp, "\u03a9"), withPrefix(s.freq, "Hz"));
  }
  std::printf("%s: %s within %s and guaranteed (%s, %s source): %s\n", what.c_str(),
              o.figure.c_str(), limit.c_str(), s.device.c_str(), s.src_imp.c_str(), answer.c_str());
  std::printf("\nPieces\n");
  for (const app::SpanPiece& p : spans.pieces) {
    // A piece without an accuracy statement gets no "within" or "not within", as it has no figure
    // to hold against the limit.
    std::printf("  %-44s %s%s\n",
                interval(p.from, p.to, p.from_included, p.to_included, unit).c_str(),
                verdictWords(p.verdict).c_str(),
                p.verdict == app::Verdict::outside ? "" : (p.within ? ", within" : ", not within"));
  }
  if (!spans.borders.empty()) std::printf("\nBorders of the tables\n");
  // One border can change several tables at once; they share its line, separated by commas, and an
  // empty side is shown as "none".
  for (const app::PathBorder& b : spans.borders) {
    std::string changes;
    for (const app::BorderChange& c : b.changes) {
      if (!changes.empty()) changes += ", ";
      std::string table = c.table;
      for (char& ch : table) ch = ch == '_' ? ' ' : ch;
      changes += fmt::format("{} {} \u2192 {}", table, c.before.empty() ? "none" : c.before,
                             c.after.empty() ? "none" : c.after);
    }
    std::printf("  %-16s %s\n", withPrefix(b.at, unit).c_str(), changes.c_str());
  }
  return 0;
}

}  // namespace

void addSpanCommand(CLI::App& app, Action& action) {
  auto o = std::make_shared<SpanOptions>();
  CLI::App* sub = app.add_subcommand(
      "span",
      "Where along frequency (at a fixed |Z|, or an inductor's or capacitor's |Z|), the level or "
      "the temperature a figure stays within a limit: exact edges, every piece and border");
  addSettings(sub, o->settings, false);
  CLI::Option* ind =
      addQuantity(sub, "-L,--inductance", o->inductance,
                  "Follow an inductor's |Z| = 2\u03c0fL over frequency (1u)", units::kHenry);
  CLI::Option* cap =
      addQuantity(sub, "-C,--capacitance", o->capacitance,
                  "Follow a capacitor's |Z| = 1/(2\u03c0fC) over frequency (100n)", units::kFarad);
  // An inductor or capacitor path runs over frequency, so each excludes the other and also --over.
  // Exclusion goes by presence: even an explicit "--over frequency" is refused beside them.
  ind->excludes(cap);
  CLI::Option* over = sub->add_option("--over", o->over, "The quantity the path runs over")
                          ->check(CLI::IsMember({"frequency", "level", "temperature"}))
                          ->capture_default_str();
  ind->excludes(over);
  cap->excludes(over);
  static constexpr std::string_view kPathUnits[] = {"Hz", "hz", "V", "v", "\u00b0C", "degC", "C"};
  CLI::Option* from = addQuantity(
      sub, "--from", o->fromValue,
      "First value of the path (default: the instrument's lowest frequency, or 1 mV)", kPathUnits);
  CLI::Option* to = addQuantity(
      sub, "--to", o->toValue,
      "Last value of the path (default: the instrument's highest frequency, or 10 V)", kPathUnits);
  static constexpr std::string_view kLimitUnits[] = {"%", "\u00b0", "deg"};
  addQuantity(sub, "--within", o->within, "The limit, in the figure's unit (1 for 1 %)",
              kLimitUnits)
      ->required();
  sub->add_option("--figure", o->figure, "The figure: imp_acc, abs_acc, abs_pha, pha_acc or abs_d")
      ->check(CLI::IsMember({"imp_acc", "abs_acc", "abs_pha", "pha_acc", "abs_d"}))
      ->capture_default_str();
  sub->add_flag("--json", o->json, "Print the answer as JSON, as the batch mode does");
  sub->footer(
      footer("lcr-accuracy-cli span --inductance 1u --within 1 --model QUORIN --source "
             "100R --level 1 --speed medium --cable 0m"));
  sub->callback([o, from, to, &action] {
    // The count tells an option left out from one given as 0, which a temperature path can well
    // need: both leave fromValue at 0. It is read here because the callback runs once parsing has
    // filled the values.
    if (from->count() > 0) o->from = o->fromValue;
    if (to->count() > 0) o->to = o->toValue;
    // Holds just the shared options, so it does not depend on the option pointers when it runs
    // later.
    action = [o] { return run(*o); };
  });
}

}  // namespace cli
