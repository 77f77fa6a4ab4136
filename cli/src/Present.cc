// SPDX-License-Identifier: MIT
#include "Present.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Options.h"
#include "app/JsonWriter.h"

namespace cli {

using app::Json;

// Turns the answers of the service and the model into text for people on standard output, and
// failures into one line on standard error. Answers with several values become label and value
// pairs, with units joined to the value as text, and go through printRows. Plain values take fmt's
// shortest form that reads back as the same double. The printers that return int answer the exit
// status runTyped hands on, and it is 0 for every answer, a negative one included.
std::string number(double value) { return fmt::format("{}", value); }

void printRows(std::initializer_list<std::pair<std::string_view, std::string>> rows) {
  // Widths count bytes, not columns, so labels must be ASCII to line up. Values come last in a row
  // and may hold symbols such as Ω.
  std::size_t width = 0;
  for (const auto& [label, value] : rows) width = std::max(width, label.size());
  for (const auto& [label, value] : rows) {
    // A label is a string_view that need not end in a null, so its size is given as the precision
    // as well.
    std::printf("%-*.*s  %s\n", static_cast<int>(width), static_cast<int>(label.size()),
                label.data(), value.c_str());
  }
}

void printFailure(std::string_view command, std::string_view message) {
  // The service's messages name their operation already, which is often the command.
  if (message.size() > command.size() + 2 && message.substr(0, command.size()) == command &&
      message.substr(command.size(), 2) == ": ") {
    // "lot: no rows" from the command lot prints as "no rows". The size test is strict, so a
    // message that is nothing but the prefix keeps it rather than becoming empty.
    message.remove_prefix(command.size() + 2);
  }
  // The program's name goes through a bare %s and must be null-terminated; the command and the
  // message carry their lengths.
  std::fprintf(stderr, "%s: %.*s: %.*s\n", kProgram.data(), static_cast<int>(command.size()),
               command.data(), static_cast<int>(message.size()), message.data());
}

void printJson(const Json& value) {
  std::string text;
  app::writeJson(value, text);
  std::printf("%s\n", text.c_str());
}

namespace {

// Intermediate numbers with enough digits to multiply out to the rounded figures.
std::string term(double x) { return fmt::format("{:.6g}", x); }

std::string figureText(double x) { return fmt::format("{}", x); }

}  // namespace

void printAssessment(const app::Assessment& a) {
  const app::CalculationResult& r = a.result;
  const std::string_view title = app::info(a.verdict).title;
  std::printf("Verdict: %.*s\n", static_cast<int>(title.size()), title.data());
  for (const std::string& reason : a.reasons) std::printf("  %s\n", reason.c_str());
  // A figure that has lost its meaning reads as the page reads it (the JSON record keeps the
  // numbers).
  const auto shown = [&a, &r](app::Field field, std::string_view unit) {
    const double value = app::figure(r, field);
    // The replacement stands for the number and its unit together, so no unit is added to it.
    if (const auto instead = app::figureInstead(field, value, a.verdict)) {
      return std::string(*instead);
    }
    return figureText(value) + std::string(unit);
  };
  using app::Field;
  printRows({{"Impedance measurement accuracy", shown(Field::imp_acc, " %")},
             {"Absolute impedance accuracy", shown(Field::abs_acc, " %")},
             {"Phase measurement accuracy", shown(Field::pha_acc, " \u00b0")},
             {"Absolute phase accuracy", shown(Field::abs_pha, " \u00b0")},
             {"Absolute D accuracy", shown(Field::abs_d, "")},
             {"Upper impedance limit", shown(Field::upper, " \u03a9")},
             {"Lower impedance limit", shown(Field::lower, " \u03a9")}});
}

void printBreakdown(const app::Breakdown& b, double impedance) {
  using app::Field;
  // Both arrays are indexed by the value of the Field. Each step below starts from unrounded
  // figures, shown to six significant digits, and only the number after the arrow is rounded, so
  // rounding does not build up from step to step.
  const auto u = [&b](Field f) { return term(b.unrounded[static_cast<std::size_t>(f)]); };
  const auto r = [&b](Field f) { return figureText(b.rounded[static_cast<std::size_t>(f)]); };
  std::printf("\nHow this is calculated\n");
  // Without an accuracy range there is no row to name, and the figure is given as the DC one.
  const std::string row =
      b.accuracy_range
          ? fmt::format("row {} of {} ({}): {} %", b.accuracy_range->name, b.accuracy_range->table,
                        b.accuracy_range->row_class, term(b.accuracy_range->figure))
          : fmt::format("DC figure: {} %", term(b.figure));
  // For example, a figure of 0.1 and a correction of 0.02 read as 0.1 % + 0.02 % = 0.12 %.
  const std::string basic = fmt::format("{} % + correction {} % = {} %", term(b.figure),
                                        term(b.correction), term(b.basic));
  const std::string factors =
      fmt::format("Ksl {} \u00d7 Kms {} \u00d7 Kcl {} \u00d7 Kb {} \u00d7 Kt {} \u00d7 Kf {}",
                  term(b.ksl), term(b.kms), term(b.kcl), term(b.kb), term(b.kt), term(b.kf));
  // Repeats the factors of the row above in the same order, starting from the corrected basic
  // accuracy and not from the table's figure.
  const std::string impAcc = fmt::format(
      "{} % \u00d7 {} \u00d7 {} \u00d7 {} \u00d7 {} \u00d7 {} \u00d7 {} = {} % \u2192 {} %",
      term(b.basic), term(b.ksl), term(b.kms), term(b.kcl), term(b.kb), term(b.kt), term(b.kf),
      u(Field::imp_acc), r(Field::imp_acc));
  // The two calibration terms named here are the ones added in the absolute accuracy and absolute
  // phase rows.
  const std::string range = fmt::format("{} ({} to {} \u03a9): calibration {} % and {} \u00b0",
                                        b.measurement_range, term(b.range_low), term(b.range_high),
                                        term(b.calibration_impedance), term(b.calibration_phase));
  const std::string absAcc =
      fmt::format("{} % + {} % = {} % \u2192 {} %", u(Field::imp_acc),
                  term(b.calibration_impedance), u(Field::abs_acc), r(Field::abs_acc));
  // A percentage over 100 is taken as an angle in radians and turned into degrees: 0.1 % is 0.001
  // rad, or about 0.0573°.
  const std::string phaAcc =
      fmt::format("{} % \u00d7 180/\u03c0 / 100 = {} \u00b0 \u2192 {} \u00b0", u(Field::imp_acc),
                  u(Field::pha_acc), r(Field::pha_acc));
  const std::string absPha =
      fmt::format("{} \u00b0 + {} \u00b0 = {} \u00b0 \u2192 {} \u00b0", u(Field::pha_acc),
                  term(b.calibration_phase), u(Field::abs_pha), r(Field::abs_pha));
  // Takes the absolute phase with calibration included: tan(0.0573°) is about 0.001.
  const std::string absD = fmt::format("tan({} \u00b0) = {} \u2192 {}", u(Field::abs_pha),
                                       u(Field::abs_d), r(Field::abs_d));
  // With 1000 Ω and 0.5 % the limits are 995 and 1005 Ω. The percentage is the unrounded absolute
  // accuracy.
  const std::string limits = fmt::format(
      "{} \u03a9 \u00d7 (1 \u00b1 {} %) = {} \u2026 {} \u03a9 \u2192 {} \u2026 {} \u03a9",
      term(impedance), u(Field::abs_acc), u(Field::lower), u(Field::upper), r(Field::lower),
      r(Field::upper));
  printRows({{"Accuracy range", row},
             {"Basic accuracy", basic},
             {"Factors", factors},
             {"Impedance accuracy", impAcc},
             {"Measurement range", range},
             {"Absolute accuracy", absAcc},
             {"Phase accuracy", phaAcc},
             {"Absolute phase", absPha},
             {"Absolute D", absD},
             {"Limits", limits}});
}

void printSettings(const app::Settings& settings, std::string_view skip) {
  // Wrapped to stay within 80 columns.
  std::string out = "Settings:";
  // Counts the bytes on the current line, so a symbol of several bytes can only make it break
  // early, not late.
  std::size_t column = out.size();
  bool first = true;
  for (const app::SettingInfo& info : app::kSettings) {
    if (info.name == skip) continue;
    // A choice is read through the member pointer for text, any other kind through the one for
    // numbers; those other kinds must have a unit, as it is dereferenced.
    const std::string value = info.kind == app::SettingKind::choice
                                  ? settings.*info.text
                                  : fmt::format("{} {}", settings.*info.number, info.unit->symbol);
    const std::string item = fmt::format("{} {}", info.label, value);
    // The comma is written before the next item is placed, so at a break it ends the old line
    // instead of starting the new one.
    if (!first) out += ',';
    first = false;
    // The 2 stands for the space before the item and a comma after it. From "Settings:" at 9, an
    // item of 20 bytes brings the column to 31. An item too long for a line is not split.
    if (column + 2 + item.size() > 78) {
      out += "\n ";
      // The one space written here and the one before the item make an indent of two.
      column = 1;
    }
    out += ' ' + item;
    column += 2 + item.size();
  }
  std::printf("%s\n", out.c_str());
}

int printReactance(double ohms) {
  std::printf("%s \u03a9\n", number(ohms).c_str());
  return 0;
}

int printLimits(const app::ComponentLimits& limits, const std::string& unit) {
  // The record's "lower" belongs to the lower impedance, which is the larger capacitance; people
  // read an interval low to high.
  printRows({{"lower", number(std::min(limits.lower, limits.upper)) + " " + unit},
             {"upper", number(std::max(limits.lower, limits.upper)) + " " + unit}});
  return 0;
}

int printAccuracy(const std::pair<double, double>& pair) {
  // At the record's precision: the fraction two decimals more than its percent.
  const auto rounded = [](double x, app::Field field, int more) {
    // The accuracy is a fraction while its field's decimals count for a percentage. With 3
    // decimals and 2 more, 0.0123456 becomes 0.01235, which is 1.235 %. The phase is in degrees
    // already and needs no more.
    const double scale = std::pow(10.0, app::info(field).decimals + more);
    return fmt::format("{}", std::round(x * scale) / scale);
  };
  printRows(
      {{"Absolute impedance accuracy", rounded(pair.first, app::Field::abs_acc, 2) + " (fraction)"},
       {"Absolute phase accuracy", rounded(pair.second, app::Field::abs_pha, 0) + " \u00b0"}});
  return 0;
}

int printValidity(bool valid) {
  // "not valid" is an answer, not a failure, so the status is 0 either way.
  std::printf("%s\n", valid ? "valid" : "not valid");
  return 0;
}

int printVoltageRange(const calcmod::VoltageRange* r) {
  // Null means that no row applies, which is an answer too and exits with 0.
  if (r == nullptr) {
    std::printf("no voltage range\n");
    return 0;
  }
  printRows({{"row", std::string(r->name)},
             {"impedance", number(r->imp_l) + " to " + number(r->imp_h) + " \u03a9"},
             {"frequency", number(r->freq_l) + " to " + number(r->freq_h) + " Hz"},
             {"level", number(r->voltage_l) + " to " + number(r->voltage_h) + " V"}});
  return 0;
}

int printSweepLimits(const std::pair<double, double>& pair) {
  printRows({{"min", number(pair.first) + " Hz"}, {"max", number(pair.second) + " Hz"}});
  return 0;
}

int printRange(double ohms) {
  std::printf("%s\n", number(ohms).c_str());
  return 0;
}

// Takes a range given by its designation, where the overload above takes one in ohms; both print
// the bare value without a unit.
int printRange(const std::string& designation) {
  std::printf("%s\n", designation.c_str());
  return 0;
}

}  // namespace cli
