// SPDX-License-Identifier: MIT
// The assessment of a point: the verdict, every reason that applies, and how the figures came
// about. The reasons come from the model's own tables, limits and messages.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "Record.h"
#include "app/Analysis.h"
#include "calcmod/CalcMod.h"

namespace app {
namespace {

using calcmod::Fault;

// "300 kHz", "100 mΩ", "10 mV": the value with an SI prefix, up to four significant digits.
std::string withPrefix(double value, std::string_view unit) {
  struct Prefix {
    double scale;
    std::string_view symbol;
  };
  // Runs from large to small, because the loop takes the first scale the value reaches. With the
  // plain unit listed before k, 300000 Hz would print as 3e+05 Hz and not as 300 kHz.
  static constexpr Prefix kPrefixes[] = {{1e9, "G"},  {1e6, "M"},       {1e3, "k"}, {1, ""},
                                         {1e-3, "m"}, {1e-6, "\u00b5"}, {1e-9, "n"}};
  const double magnitude = std::fabs(value);
  for (const Prefix& p : kPrefixes) {
    // The small tolerance absorbs rounding from earlier arithmetic: 999.9999999999999 Hz counts as
    // having reached k and prints as 1 kHz, where an exact comparison would print 1000 Hz.
    if (magnitude >= p.scale * (1 - 1e-12)) {
      return fmt::format("{:.4g} {}{}", value / p.scale, p.symbol, unit);
    }
  }
  // Reached by 0 and by magnitudes under the smallest scale, so 0 V prints as 0 V and 5e-10 V
  // keeps its exponent.
  return fmt::format("{:.4g} {}", value, unit);
}

// A two-way choice: whatever is not 10R is named as 100 Ω. outsideReasons therefore checks
// knownSource before it lets a text name the source.
std::string sourceName(std::string_view src_imp) {
  return src_imp == "10R" ? "10 \u03a9" : "100 \u03a9";
}

// Joins the keys in the order of the map's entries, so the message follows the table when a key is
// added or removed.
template <std::size_t N>
std::string keysOf(const calcmod::FactorMap<N>& map) {
  std::string out;
  for (const auto& e : map.entries) {
    if (!out.empty()) out += ", ";
    out.append(e.key);
  }
  return out;
}

// The reasons of an assessment, each noted with the setting it is about where it is about one.
struct Reasons {
  // texts keeps the reasons in the order they were added; at holds at most one entry per setting,
  // the first one added for it.
  std::vector<std::string> texts;
  std::vector<SettingReason> at;

  void add(std::string text, std::optional<Setting> setting = std::nullopt) {
    // Dereferences setting, so it may run only once setting is known to hold a value; the && in
    // the next line sees to that.
    const auto same = [setting](const SettingReason& r) { return r.setting == *setting; };
    // The text is copied here before the next line moves it away, so the order of the two matters.
    // A second reason for the same setting goes into texts alone.
    if (setting && std::none_of(at.begin(), at.end(), same)) at.push_back({*setting, text});
    texts.push_back(std::move(text));
  }
  std::size_t size() const { return texts.size(); }
  bool empty() const { return texts.empty(); }
};

// Filled by position in Analysis::assessment, so swapping two members of the same type would still
// compile and mix up the settings. The views borrow their text, so a Point is for use within one
// call.
struct Point {
  std::string_view device, src_imp;
  double z, f, v;
  std::string_view speed, cable, bias, mode;
  double t;
};

bool knownSource(std::string_view s) { return s == "100R" || s == "10R"; }
bool knownModel(std::string_view m) { return m == "PELKAR" || m == "QUORIN"; }

// Why the accuracy tables hold no row for the point (AC): the span of the model's tables.
void accuracyRangeReasons(const Point& p, Reasons& reasons) {
  // Without a span nothing is added. The caller compares the number of reasons before and after,
  // and then goes on to ask the measurement range.
  const auto span = calcmod::accuracySpan(p.src_imp, p.device);
  if (!span) return;
  const std::size_t before = reasons.size();
  const std::string source = sourceName(p.src_imp);
  // The upper frequency itself still belongs to the span, while the upper impedance tested further
  // down does not.
  if (p.f > span->freq_h) {
    std::string text = fmt::format("{} is specified up to {} at the {} source", p.device,
                                   withPrefix(span->freq_h, "Hz"), source);
    // For 10R the limit is put down to the source alone; for 100R the text also names another
    // model whose span reaches a higher frequency.
    if (p.src_imp == "10R") {
      text = fmt::format("The {} source is specified up to {}", source,
                         withPrefix(span->freq_h, "Hz"));
    } else {
      for (std::string_view other : {"QUORIN", "PELKAR"}) {
        const auto wider = calcmod::accuracySpan(p.src_imp, other);
        if (other != p.device && wider && wider->freq_h > span->freq_h) {
          text += fmt::format("; {} reaches {}", other, withPrefix(wider->freq_h, "Hz"));
        }
      }
    }
    reasons.add(text + ".", Setting::freq);
  }
  if (p.f < span->freq_l) {
    reasons.add(fmt::format("The instrument is specified from {}.", withPrefix(span->freq_l, "Hz")),
                Setting::freq);
  }
  if (!(span->imp_l <= p.z && p.z < span->imp_h)) {
    reasons.add(fmt::format("At the {} source the impedance must lie from {} to below {}.", source,
                            withPrefix(span->imp_l, "\u03a9"), withPrefix(span->imp_h, "\u03a9")),
                Setting::imp);
  }
  // The point lies inside the outer limits and still has no row: the span gives only those limits,
  // and the rows need not fill the area between them.
  if (reasons.size() == before) {
    reasons.add(
        fmt::format(
            "This impedance is not specified at this frequency ({}): try another frequency or "
            "source.",
            calcmod::faultMessage(Fault::outOfRange, calcmod::FaultContext::point(p.z, p.f))),
        Setting::imp);
  }
}

// Every reason why the point has no accuracy statement, each rule asked on its own.
Reasons outsideReasons(const Point& p, const calcmod::Composition& c) {
  const calcmod::QuietScope quiet;  // the rules were heard once already
  Reasons reasons;
  namespace model = calcmod::nothrow;
  const bool ac = p.mode == "AC";
  if (!ac && p.mode != "RDC") {
    reasons.add(fmt::format("The mode \"{}\" is neither AC nor RDC (DC resistance).", p.mode));
  }
  // The later branches look up tables by source and model, so an unknown name is reported alone
  // and the impedance rules are skipped. The model is checked only for AC at 100R.
  if (!knownSource(p.src_imp)) {
    reasons.add(fmt::format("The source impedance \"{}\" is neither 100R nor 10R.", p.src_imp));
  } else if (ac && p.src_imp == "100R" && !knownModel(p.device)) {
    reasons.add(fmt::format("The model \"{}\" is neither PELKAR nor QUORIN.", p.device));
  } else {
    // Keeps the impedance from being explained twice: the measurement range is asked only if the
    // accuracy range or the DC limit has given no reason.
    bool impedanceExplained = false;
    if (ac) {
      const auto row = model::getAccuracyRange(p.src_imp, p.z, p.f, p.device);
      if (row.fault == Fault::outOfRange) {
        // The fault alone does not prove that a reason was added, because accuracyRangeReasons
        // returns silently when there is no span; the count does.
        const std::size_t before = reasons.size();
        accuracyRangeReasons(p, reasons);
        impedanceExplained = reasons.size() > before;
      }
    } else if (model::getBasicAccuracyRDC(p.z).fault == Fault::rdcOutOfRange) {
      reasons.add(fmt::format("DC resistance is specified up to {}.",
                              withPrefix(calcmod::kMaxDcResistance, "\u03a9")),
                  Setting::imp);
      impedanceExplained = true;
    }
    if (!impedanceExplained && !model::getMeasurementRange(p.src_imp, p.z).ok()) {
      // Dereferenced below without a test, which relies on this branch being reached only for the
      // sources 100R and 10R.
      const auto span = calcmod::measurementSpan(p.src_imp);
      reasons.add(fmt::format("At the {} source the {} must lie from {} to {}.",
                              sourceName(p.src_imp), ac ? "impedance" : "resistance",
                              withPrefix(span->imp_l, "\u03a9"), withPrefix(span->imp_h, "\u03a9")),
                  Setting::imp);
    }
  }
  // From here on the rules run whatever the branches above found, so a point with a bad level, an
  // unknown cable and an impedance out of range gets all three reasons.
  const auto ksl = model::getKsl(p.v);
  if (ksl.fault == Fault::zeroDivision) {
    reasons.add("A test signal level of 0 V is not specified.", Setting::test_volt);
  } else if (ksl.fault == Fault::invalidVoltage) {
    reasons.add(fmt::format("The test signal level is specified up to {}.",
                            withPrefix(calcmod::kMaxTestSignalLevel, "V")),
                Setting::test_volt);
  }
  if (calcmod::Kms.find(p.speed) == nullptr) {
    reasons.add(fmt::format("The speed \"{}\" is not one of {}.", p.speed, keysOf(calcmod::Kms)));
  }
  if (calcmod::Kcl.find(p.cable) == nullptr) {
    reasons.add(fmt::format("The cable \"{}\" is not one of {}.", p.cable, keysOf(calcmod::Kcl)));
  }
  if (!model::getKb(p.bias, p.f).ok()) {
    reasons.add(fmt::format("The DC bias \"{}\" is not one of Off, Voltage, Current.", p.bias));
  }
  if (auto refused = temperatureRefusal(p.t))
    reasons.add(std::move(*refused), Setting::temperature);
  if (reasons.empty()) {
    // Nothing the rules say on their own: the composition's own fault, or figures too large.
    reasons.add(c.ok() ? "The figures are too large to be finite numbers." : c.message());
  }
  return reasons;
}

// For a point that has a result. The findings are tested one by one, so several texts can apply
// together, and only the level reason is tied to a setting.
Reasons findingReasons(const Point& p, const detail::Findings& f, const calcmod::Composition& c,
                       const CalculationResult& r) {
  Reasons reasons;
  if (f.beyondMeaning) {
    reasons.add(fmt::format(
        "The absolute accuracy is {} %, {} % or more: the lower limit is zero or negative, and "
        "the phase and D figures have no meaning.",
        // Beyond a million percent the digits say nothing; four keep the text short.
        std::fabs(r.abs_acc) < 1e6 ? fmt::format("{}", r.abs_acc)
                                   : fmt::format("{:.4g}", r.abs_acc),
        detail::kMeaningfulAccuracy));
  }
  // This flag must come with a levelRange, since both ends of the range are read through the
  // pointer here.
  if (f.levelNotPermitted) {
    reasons.add(
        fmt::format("A test signal level of {} is not permitted here: it must lie from {} to {}.",
                    withPrefix(p.v, "V"), withPrefix(f.levelRange->voltage_l, "V"),
                    withPrefix(f.levelRange->voltage_h, "V")),
        Setting::test_volt);
  }
  if (f.noGuarantee) {
    reasons.add(
        fmt::format("Row {} of the accuracy table has no guaranteed accuracy: the figures hold the "
                    "impedance correction alone.",
                    c.row->name));
  }
  if (f.noLevelSpan) {
    // RDC levels come from the DC rows, whatever the frequency setting.
    const bool dc = p.mode == "RDC";
    reasons.add(fmt::format(
        "No voltage range of the {} source holds {} at {}: the data sheet states no test signal "
        "level there, so no level has guaranteed accuracy.",
        sourceName(p.src_imp), withPrefix(p.z, "\u03a9"), dc ? "DC" : withPrefix(p.f, "Hz")));
  }
  return reasons;
}

Breakdown breakdownOf(std::string_view mode, const calcmod::Composition& c,
                      const CalculationResult& r) {
  Breakdown b;
  b.mode = std::string(mode);
  // RowOrigin's class serves as an index into kClass, so the three names must stay in the order of
  // the enum's values: class 1 gives generous. Without a row, accuracy_range keeps its default.
  if (c.row != nullptr) {
    const calcmod::RowOrigin origin = calcmod::originOf(*c.row);
    static constexpr std::string_view kClass[] = {"main", "generous", "no_guarantee"};
    b.accuracy_range =
        Breakdown::Row{std::string(origin.table), std::string(c.row->name), c.row->value,
                       std::string(kClass[static_cast<int>(origin.rowClass)])};
  }
  b.figure = c.basic.figure;
  b.correction = c.basic.correction;
  b.basic = c.basic.value;
  b.ksl = c.ksl;
  b.kms = c.kms;
  b.kcl = c.kcl;
  b.kb = c.kb;
  b.kt = c.kt;
  b.kf = c.kf;
  b.measurement_range = std::string(c.rangeName);
  if (c.measurementRange != nullptr) {
    b.range_low = c.measurementRange->imp_l;
    b.range_high = c.measurementRange->imp_h;
  }
  b.calibration_impedance = c.calibration.impedance;
  b.calibration_phase = c.calibration.phase;
  b.unrounded = detail::unrounded(c);
  // rounded uses the field's number as its index, the same as unrounded, so both forms of a figure
  // are found at one position. Analysis::budget later reads the unrounded ones.
  for (const FieldInfo& field : kResultFields) {
    b.rounded[static_cast<std::size_t>(field.field)] = figure(r, field.field);
  }
  return b;
}

// Composes the point once and then takes one of two ways: without a result it collects the reasons
// for the refusal, with one it derives verdict, reasons and breakdown from the same composition.
Assessment assess(const Point& p) {
  Assessment a;
  const calcmod::Composition c = detail::composeCalculation(p.device, p.src_imp, p.z, p.f, p.v,
                                                            p.speed, p.cable, p.bias, p.mode, p.t);
  // calculation answers the model's figures below absolute zero; no accuracy is stated there.
  if (c.ok() && detail::isTemperature(p.t)) a.result = detail::record(c);
  // Covers two cases: a composition that failed, and one that succeeded at a temperature
  // isTemperature rejects, for which a.result was left untouched.
  if (!a.result.defined) {
    a.verdict = Verdict::outside;
    Reasons reasons = outsideReasons(p, c);
    a.reasons = std::move(reasons.texts);
    a.at_setting = std::move(reasons.at);
    // A refused point can still have a permitted level, for instance when only the cable is
    // unknown. The lookup goes by source, so an unknown one is left out.
    if (knownSource(p.src_imp)) {
      const calcmod::QuietScope quiet;
      if (const auto* row = detail::levelRow(p.src_imp, p.z, p.f, p.mode)) {
        a.permitted_level = LevelSpan{row->voltage_l, row->voltage_h};
      }
    }
    return a;
  }
  // Verdict, reasons and permitted level all come from this one set of findings, which keeps them
  // from contradicting one another.
  const detail::Findings found = detail::findings(c, a.result, p.src_imp, p.z, p.f, p.v, p.mode);
  a.verdict = detail::verdictOf(found);
  Reasons reasons = findingReasons(p, found, c, a.result);
  a.reasons = std::move(reasons.texts);
  a.at_setting = std::move(reasons.at);
  if (found.levelRange != nullptr) {
    a.permitted_level = LevelSpan{found.levelRange->voltage_l, found.levelRange->voltage_h};
  }
  // Set only on this path, so a refused point has no breakdown; Analysis::budget tests for that
  // before it builds its rows.
  a.breakdown = breakdownOf(p.mode, c, a.result);
  return a;
}

}  // namespace

// Returns the words to show in place of a figure, or nothing when the number itself can be shown.
std::optional<std::string_view> figureInstead(Field field, double value, Verdict verdict) noexcept {
  constexpr double kQuarterTurn = 90;  // degrees: a phase uncertainty that says nothing
  switch (field) {
    case Field::pha_acc:
    case Field::abs_pha:
      // The range test is negated so that NaN also gets the text. An uncertainty of 89.9 degrees
      // is shown, one of exactly 90 is not.
      if (verdict == Verdict::beyond_meaning || !(value >= 0 && value < kQuarterTurn)) {
        return "not meaningful";
      }
      break;
    case Field::abs_d:
      if (verdict == Verdict::beyond_meaning || !(value >= 0)) return "not meaningful";
      break;
    case Field::lower:
      // A limit of exactly 0 counts as none, whatever the verdict; for D just above, 0 is still a
      // figure.
      if (!(value > 0)) return "no lower limit";
      break;
    case Field::imp_acc:
    case Field::abs_acc:
    case Field::upper:
      break;
  }
  return std::nullopt;
}

std::optional<std::string> temperatureRefusal(double t) {
  return refusal(info(Setting::temperature), t);
}

Assessment Analysis::assessment(const GivenSettings& given) const noexcept {
  try {
    // Indexed by setting. The slots of the settings that are not numbers stay 0 and are not read.
    std::array<double, kSettingCount> numbers{};
    Reasons unreadable;
    for (const SettingInfo& s : kSettings) {
      if (s.kind != SettingKind::number) continue;
      double& number = numbers[static_cast<std::size_t>(s.setting)];
      // The loop goes on after a failure, so all unreadable numbers are reported together.
      // Infinity and NaN are stopped here as well, so assess sees finite numbers only.
      if (!given.number(s.setting).toDouble(number)) {
        unreadable.add(fmt::format("The {} is not a number.", s.label), s.setting);
      } else if (!std::isfinite(number)) {
        unreadable.add(fmt::format("The {} is not a finite number.", s.label), s.setting);
      }
    }
    if (!unreadable.empty()) {
      // No point is composed in this case: result, verdict and breakdown keep the defaults of
      // Assessment, and only the reasons are filled in.
      Assessment a;
      a.reasons = std::move(unreadable.texts);
      a.at_setting = std::move(unreadable.at);
      return a;
    }
    const auto text = [&given](Setting s) { return given.text(s); };
    const auto number = [&numbers](Setting s) { return numbers[static_cast<std::size_t>(s)]; };
    return assess({text(Setting::device), text(Setting::src_imp), number(Setting::imp),
                   number(Setting::freq), number(Setting::test_volt), text(Setting::speed),
                   text(Setting::cable), text(Setting::bias), text(Setting::mode),
                   number(Setting::temperature)});
  } catch (...) {
    // Only an allocation failure gets here; the failure record says no more than that.
    Assessment a;
    return a;
  }
}

// Takes the same road as settings given as text, so typed values pass the same checks for finite
// numbers.
Assessment Analysis::assessment(const Settings& s) const noexcept {
  return assessment(GivenSettings::of(s));
}

}  // namespace app
