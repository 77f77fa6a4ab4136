// SPDX-License-Identifier: MIT
#include "app/Advice.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>

#include "app/AnswerRecords.h"
#include "app/ArgumentReaders.h"
#include "app/JsonSurface.h"
#include "calcmod/CalcMod.h"
#include "calcmod/Portable.h"

namespace app {
namespace {

// Searches the measuring settings for a given part that meet a target, and explains the nearest
// miss when none do. A JSON request is read and handed to `advise`, which validates it, picks a
// test condition and the frequencies, then tries each with the sources, levels and speeds left
// open. Every combination is judged by `component`, and the uncertainty target also asks `budget`.
// Combinations with guaranteed accuracy become candidates; those that meet the target are sorted
// and thinned into proposals. Bad input leaves as AdviceInputError, which `callAdvise` turns into
// a CallError.
constexpr double kPercent = 100;
constexpr double kRightAngle = 90;
constexpr double kPerDecade = 10;
// Two levels closer than this (relative) are the same level.
constexpr double kSameLevel = 1e-9;

// Being noreturn, it can end a check: the code after a call may rely on the condition just tested,
// as `conditionFor` does when it dereferences `named`.
[[noreturn]] void bad(const std::string& reason) { throw AdviceInputError(reason); }

constexpr std::string_view kSpeeds[] = {"fast", "medium", "slow"};  // fastest first
constexpr std::string_view kSources[] = {"10R", "100R"};
// The names a request may list as pins. Device, cable, bias and temperature are accepted here, but
// the search holds them at the request's values whether they are pinned or not.
constexpr std::string_view kPinnable[] = {"device", "src_imp", "test_volt", "speed",
                                          "cable",  "bias",    "freq",      "temperature"};

// The index in kSpeeds, so fast is 0 and slow is 2; the sort and the thinning of proposals in
// `advise` depend on that order. An unknown speed ranks after all of them, at 3.
int speedRank(std::string_view speed) {
  for (std::size_t i = 0; i < std::size(kSpeeds); ++i) {
    if (kSpeeds[i] == speed) return static_cast<int>(i);
  }
  return static_cast<int>(std::size(kSpeeds));
}

// Any text but 10R counts as 100 ohms, so a pinned source must have passed `validate` first.
double sourceOhms(std::string_view src_imp) { return src_imp == "10R" ? 10 : 100; }

bool pinned(const AdviceRequest& r, std::string_view name) {
  return std::find(r.pins.begin(), r.pins.end(), name) != r.pins.end();
}

bool isChoice(Setting setting, std::string_view text) {
  const auto& choices = info(setting).choices;
  return std::find(choices.begin(), choices.end(), text) != choices.end();
}

// Points into `q`, so the answer lives no longer than `q` does. `advise` dereferences it without a
// check: `validate` must accept no name that is missing here.
const QuantityInterval* resolvableQuantity(const ComponentQuantities& q, std::string_view name) {
  if (name == "Rs" || name == "ESR") return &q.Rs;
  if (name == "D") return &q.D;
  if (name == "Q") return &q.Q;
  if (name == "Rp") return &q.Rp;
  return nullptr;
}

// Runs before any search and stops at the first fault. Source, speed and level are checked only
// when pinned, since otherwise the search chooses its own values for them.
void validate(const AdviceRequest& r) {
  const Settings& s = r.settings;
  if (s.mode != "AC") bad("a part is measured in AC mode: the mode cannot be pinned to " + s.mode);
  for (Setting fixed : {Setting::device, Setting::cable, Setting::bias}) {
    const std::string& text = s.*info(fixed).text;
    if (!isChoice(fixed, text)) bad(fmt::format("unknown {} '{}'", info(fixed).label, text));
  }
  // Tested before temperatureRefusal, so that a NaN or an infinity gets a message of its own.
  if (!std::isfinite(s.temperature)) bad("the temperature must be a finite number");
  if (auto refused = temperatureRefusal(s.temperature)) bad(*refused);
  for (const std::string& pin : r.pins) {
    if (std::find(std::begin(kPinnable), std::end(kPinnable), pin) == std::end(kPinnable)) {
      bad(fmt::format("'{}' is no setting to pin: pin one of src_imp, speed, test_volt, freq",
                      pin));
    }
  }
  if (pinned(r, "src_imp") && !isChoice(Setting::src_imp, s.src_imp)) {
    bad(fmt::format("the pinned source '{}' is neither 10R nor 100R", s.src_imp));
  }
  if (pinned(r, "speed") && !isChoice(Setting::speed, s.speed)) {
    bad(fmt::format("the pinned speed '{}' is not one of slow, medium, fast", s.speed));
  }
  // Written as a negated range so that a NaN level, which fails every comparison, is refused too.
  if (pinned(r, "test_volt") && !(s.test_volt > 0 && s.test_volt <= calcmod::kMaxTestSignalLevel)) {
    bad(
        fmt::format("the pinned level {} V lies outside the instrument's levels (above 0 V, up "
                    "to {} V)",
                    s.test_volt, calcmod::kMaxTestSignalLevel));
  }
  // A pinned frequency contradicts a band or a preset, as both may replace the settings'
  // frequency.
  if (pinned(r, "freq") && r.frequency.kind != FrequencyChoice::Kind::fixed) {
    bad(fmt::format("the frequency is pinned, and yet a {} is asked to search",
                    r.frequency.kind == FrequencyChoice::Kind::band ? "band" : "preset"));
  }
  const AdviceTarget& t = r.target;
  switch (t.kind) {
    case AdviceTarget::Kind::accuracy:
      if (!(std::isfinite(t.percent) && t.percent > 0)) bad("the accuracy must be above 0 %");
      break;
    case AdviceTarget::Kind::resolvable:
      if (t.quantity != "Rs" && t.quantity != "ESR" && t.quantity != "D" && t.quantity != "Q" &&
          t.quantity != "Rp") {
        bad(fmt::format("'{}' is no quantity to resolve: use ESR (Rs), D, Q or Rp", t.quantity));
      }
      // Without one of these the part has no stated loss angle, and there would be nothing to
      // resolve.
      if (!r.part.phase && !r.part.d && !r.part.q) {
        bad("a loss to resolve needs the part's phase, D or Q");
      }
      break;
    case AdviceTarget::Kind::ratio:
      if (!(std::isfinite(t.tolerance) && t.tolerance > 0 && t.tolerance <= kPercent)) {
        bad("the tolerance must be above 0 % and at most 100 %");
      }
      if (!(std::isfinite(t.ratio) && t.ratio > 0)) bad("the ratio must be a number above 0");
      break;
    case AdviceTarget::Kind::uncertainty:
      if (!(std::isfinite(t.percent) && t.percent > 0)) bad("the uncertainty must be above 0 %");
      try {
        // Called only for its exception: a coverage it refuses is reported here once, before the
        // search starts.
        calcmod::coverageProbability(t.coverage);
      } catch (const std::invalid_argument& e) {
        bad(fmt::format("coverage: {}", e.what()));
      }
      break;
  }
}

// Picks the unit before rounding to four significant digits: 1500 gives "1.5 kHz", while 999999
// stays below the MHz border and gives "1000 kHz".
std::string hertz(double f) {
  if (f >= 1e6) return fmt::format("{:.4g} MHz", f / 1e6);
  if (f >= 1e3) return fmt::format("{:.4g} kHz", f / 1e3);
  return fmt::format("{:.4g} Hz", f);
}

std::string describe(const Settings& s) {
  return fmt::format("{} speed, {} source, {:.4g} V, {}", s.speed,
                     s.src_imp == "10R" ? "10 \u03a9" : "100 \u03a9", s.test_volt, hertz(s.freq));
}

// The terms that make the figure, for "what limits it".
std::string composition(const Breakdown& b) {
  std::string out = b.accuracy_range ? fmt::format("row {} of the accuracy table ({:g} %)",
                                                   b.accuracy_range->name, b.accuracy_range->figure)
                                     : fmt::format("the basic figure {:g} %", b.figure);
  if (b.correction != 0)
    out += fmt::format(" plus the impedance correction {:.3g} %", b.correction);
  const std::pair<std::string_view, double> factors[] = {
      {"level", b.ksl}, {"speed", b.kms},      {"cable", b.kcl},
      {"bias", b.kb},   {"temperature", b.kt}, {"frequency", b.kf}};
  // A factor of exactly 1 changes nothing and is left out, so the text names only what moves the
  // figure.
  for (const auto& [name, k] : factors) {
    if (k != 1) out += fmt::format(", times {:g} for the {}", k, name);
  }
  if (b.calibration_impedance != 0) {
    out += fmt::format(", plus the calibration's {:.3g} %", b.calibration_impedance);
  }
  return out;
}

// A combination with guaranteed accuracy, with what is needed to compare it and to explain it.
// Only the proposal goes into the answer.
struct Candidate {
  Proposal proposal;
  int rank = 0;
  // Kept apart from the proposal's figure because an unresolved quantity has an infinite figure,
  // which could not tell one miss from another.
  double key = 0;  // the best-reachable key, smaller is better
  bool meets = false;
  // The limit text dereferences this for the best candidate, and so relies on a guaranteed
  // assessment carrying a breakdown.
  std::optional<Breakdown> breakdown;
  double loss_angle = 0;  // degrees from ±90°
};

}  // namespace

// Treats the source resistance and the part as a series divider, adding them as complex numbers
// because the phase matters. At 1 V, 100 ohms and a 100 ohm source, a phase of 0° gives a loop of
// 200 ohms and 0.5 V at the part; a phase of 90° gives about 141 ohms and 0.707 V. Both results
// scale linearly with `level`.
PartLevel partLevel(double level, double impedance, double phase, double r_source) {
  const std::complex<double> z = std::polar(impedance, phase * std::numbers::pi / 180);
  const double loop = std::abs(z + r_source);
  return {level * impedance / loop, level / loop};
}

// The 1-2-5 series within the span, ascending: 0.02 to 2 gives 0.02, 0.05, 0.1, 0.2, 0.5, 1 and 2.
// An empty span, a NaN end or a `high` not above 0 gives no steps.
std::vector<double> levelSteps(double low, double high) {
  std::vector<double> out;
  if (!(low <= high) || !(high > 0)) return out;
  static constexpr double kSteps[] = {1, 2, 5};
  // The floor of 1e-12 keeps the logarithm finite when `low` is 0 or negative.
  const int first = static_cast<int>(std::floor(std::log10(std::max(low, 1e-12))));
  const int last = static_cast<int>(std::ceil(std::log10(high)));
  for (int e = first; e <= last; ++e) {
    for (const double m : kSteps) {
      // Divided by an exact power of ten, so that 0.1 V is the double 0.1 as a user types it.
      const double scale = std::pow(10.0, std::abs(e));
      const double v = e < 0 ? m / scale : m * scale;
      // The relative slack keeps a step that equals an end of the span but for rounding.
      if (v >= low * (1 - kSameLevel) && v <= high * (1 + kSameLevel)) out.push_back(v);
    }
  }
  return out;
}

// Answers nullptr unless a preset is asked for. Otherwise it finds the part's capacitance or
// inductance and matches it against the ranges of kTestConditions. A named preset must fit the
// part; "auto" takes the first row that fits, so the table's order decides if several do.
const TestCondition* conditionFor(const FrequencyChoice& choice, const ComponentPart& part,
                                  double frequency) {
  if (choice.kind != FrequencyChoice::Kind::preset) return nullptr;
  const PartPoint point = partPoint(part, frequency);
  const bool automatic = choice.preset == "auto";
  const TestCondition* named = nullptr;
  for (const TestCondition& c : kTestConditions) {
    if (c.name == choice.preset) named = &c;
  }
  if (!automatic && named == nullptr) {
    std::string names;
    for (const TestCondition& c : kTestConditions) names += fmt::format(", {}", c.name);
    bad(fmt::format("unknown preset '{}': use auto{}", choice.preset, names));
  }
  // A part given in ohms is refused even when its phase makes it capacitive or inductive, as the
  // conditions are sorted by capacitance and inductance. The text "hm" matches both "ohm" and
  // "Ohm".
  if (point.kind == PartKind::resistor || part.unit.find("\u03a9") != std::string::npos ||
      part.unit.find("hm") != std::string::npos) {
    bad("the test conditions are for capacitors and inductors: give a frequency or a band");
  }
  // The part's value in base units, back from its point: Xs in series, B in parallel.
  const double omega = 2 * std::numbers::pi * frequency;
  const double sine = std::abs(calcmod::portable::sin(point.phase * std::numbers::pi / 180));
  const bool series = point.circuit == Circuit::series;
  // In parallel |B| is the sine over |Z|, hence the division. For example, 159.15 ohms at -90° and
  // 1 kHz reads back as 1 / (2π · 1000 · 159.15), about 1 µF.
  const double x = series ? point.impedance * sine : point.impedance / sine;  // |X| or 1/|B|
  const double value = point.kind == PartKind::capacitor ? 1 / (omega * x) : x / omega;
  const auto fits = [&](const TestCondition& c) {
    // The value read back is exact to rounding: a part of exactly 1000 pF is "up to 1000 pF".
    const double slack = 1 + 1e-9;
    // The same slack on both borders leaves neither gap nor overlap between adjoining ranges: a
    // value a hair above a shared border still belongs to the lower range and not to the upper.
    return c.kind == point.kind && value > c.above * slack && value <= c.up_to * slack;
  };
  if (automatic) {
    for (const TestCondition& c : kTestConditions) {
      if (fits(c)) return &c;
    }
    bad("no test condition applies to this part: give a frequency or a band");
  }
  if (!fits(*named)) {
    bad(fmt::format("the preset '{}' is for {}, not this part", named->name,
                    named->description.substr(0, named->description.find(':'))));
  }
  return named;
}

// Takes a double so that fractions, negative numbers and NaN can be refused before any conversion
// to an integer. Zero is allowed and means that `searchedFrequencies` chooses the count.
std::optional<std::string> bandCountRefusal(double count) {
  if (count >= 0 && count <= kMaxAxisCount && count == std::floor(count)) return std::nullopt;
  return fmt::format("the band's count must be a whole number from 0 to {}", kMaxAxisCount);
}

// A fixed choice gives the settings' frequency. A preset gives its condition's, or the settings'
// where the condition names none. A band is checked and then spread logarithmically.
std::vector<double> searchedFrequencies(const FrequencyChoice& choice, const Settings& s,
                                        const TestCondition* condition) {
  switch (choice.kind) {
    case FrequencyChoice::Kind::fixed:
      return {s.freq};
    case FrequencyChoice::Kind::preset:
      return {condition != nullptr && condition->frequency > 0 ? condition->frequency : s.freq};
    case FrequencyChoice::Kind::band:
      break;
  }
  const double from = choice.from;
  const double to = choice.to;
  if (!(std::isfinite(from) && std::isfinite(to) && from > 0)) {
    bad("the band's ends must be finite frequencies above 0 Hz");
  }
  if (!(from <= to)) bad(fmt::format("the band from {:g} Hz to {:g} Hz is empty", from, to));
  // Gathers the widest range over both sources. If neither has a span for the device, `low` stays
  // infinite and the next check refuses every band.
  double low = std::numeric_limits<double>::infinity();
  double high = 0;
  for (std::string_view source : kSources) {
    if (const auto span = calcmod::accuracySpan(source, s.device)) {
      low = std::min(low, span->freq_l);
      high = std::max(high, span->freq_h);
    }
  }
  // Only a band wholly outside is refused. One that overlaps in part is searched whole, and its
  // frequencies without guaranteed accuracy are dropped one by one in `advise`.
  if (to < low || from > high) {
    bad(
        fmt::format("the band from {:g} Hz to {:g} Hz holds no frequency at which {} is "
                    "specified ({:g} Hz to {:g} Hz)",
                    from, to, s.device, low, high));
  }
  std::uint32_t count = choice.count;
  if (count == 0) {
    // Ten intervals per decade, plus one for the starting point: 100 Hz to 10 kHz is two decades,
    // so 20 intervals and 21 frequencies. Taking off 1e-9 before rounding up keeps a whole number
    // of decades from gaining an interval through rounding.
    count = static_cast<std::uint32_t>(std::ceil(std::log10(to / from) * kPerDecade - 1e-9)) + 1;
  }
  if (count > kMaxAxisCount) {
    bad(fmt::format("a band holds at most {} frequencies ({} asked)", kMaxAxisCount, count));
  }
  // A single frequency needs no axis: equal ends or a count of 1 give the start of the band.
  if (from == to || count == 1) return {from};
  // The grid's own spacing, so that a scan of the same band meets the same frequencies.
  try {
    return axisValues(Axis{Quantity::frequency, from, to, count, true});
  } catch (const GridError& e) {
    // Passed on as an AdviceInputError, so that callers see one kind of error for a bad band.
    bad(e.what());
  }
}

// Tries every combination of frequency, source, level and speed and keeps two results: all
// candidates that meet the target, and the one closest to it. The first become the proposals; the
// second is used only if there are none.
Advice Analysis::advise(const AdviceRequest& request) const {
  validate(request);
  const Settings& base = request.settings;
  const ComponentPart& part = request.part;
  const AdviceTarget& target = request.target;
  // A band or a preset needs no frequency of the settings; a C or L has its kind at any.
  const bool given = std::isfinite(base.freq) && base.freq > 0;
  Advice advice;
  // The 1000 Hz stands in only to read the part's value back, where the frequency cancels out for
  // a capacitance or an inductance.
  advice.condition = conditionFor(request.frequency, part, given ? base.freq : 1000);
  const std::vector<double> frequencies =
      searchedFrequencies(request.frequency, base, advice.condition);

  // These views point at constants or into `request`, both of which outlive the search.
  std::vector<std::string_view> sources(std::begin(kSources), std::end(kSources));
  if (pinned(request, "src_imp")) sources = {base.src_imp};
  std::vector<std::string_view> speeds(std::begin(kSpeeds), std::end(kSpeeds));
  if (pinned(request, "speed")) speeds = {base.speed};
  // Only the ratio target needs the part judged against a tolerance; for the others `component` is
  // given none.
  const std::optional<ComponentTolerance> tolerance =
      target.kind == AdviceTarget::Kind::ratio
          ? std::optional<ComponentTolerance>(ComponentTolerance{target.tolerance, std::nullopt})
          : std::nullopt;
  const TestCondition* condition = advice.condition;

  std::vector<Candidate> meeting;
  std::optional<Candidate> best;
  std::map<std::string, std::size_t> refusals;  // why settings have no guaranteed accuracy

  for (const double f : frequencies) {
    // Worked out again for each frequency, as the impedance and phase of a capacitor or an
    // inductor move with it.
    const PartPoint point = partPoint(part, f);
    for (const std::string_view source : sources) {
      // Copied afresh for each source, so the probe below sees the request's own level and speed
      // and not the last ones tried.
      Settings at = base;
      at.freq = f;
      at.src_imp = std::string(source);
      at.imp = point.impedance;
      at.mode = "AC";
      const double r_source = sourceOhms(source);
      std::vector<double> levels;
      if (pinned(request, "test_volt")) {
        levels = {base.test_volt};
      } else {
        // Asks which levels are permitted at this frequency and source, so that the steps are
        // taken from that span only.
        const Assessment probe = assessment(at);
        if (probe.permitted_level) {
          const LevelSpan span = *probe.permitted_level;
          levels = levelSteps(span.min, span.max);
          const auto within = [&](double v) { return v >= span.min && v <= span.max; };
          // The request's own level joins the steps when permitted, even if it is no 1-2-5 value.
          if (within(base.test_volt)) levels.push_back(base.test_volt);
          if (condition != nullptr && condition->level_high > 0) {
            // The level that puts the middle of the condition's span across the part.
            const PartLevel unit = partLevel(1, point.impedance, point.phase, r_source);
            // The part's voltage is proportional to the source level, so the wanted voltage is
            // divided by the voltage at 1 V: if half of the level reaches the part, a middle of 1
            // V needs 2 V.
            const double v = (condition->level_low + condition->level_high) / 2 / unit.voltage;
            if (within(v)) levels.push_back(v);
          }
          // The sort must come first, as `unique` compares neighbours only. Without this step a
          // level added above that equals a step would be searched and proposed twice.
          std::sort(levels.begin(), levels.end());
          levels.erase(std::unique(levels.begin(), levels.end(),
                                   [](double a, double b) {
                                     return std::abs(a - b) <= kSameLevel * std::max(a, b);
                                   }),
                       levels.end());
        } else {
          // With no permitted span one level is still tried, so that the reason for the refusal is
          // counted below.
          levels = {base.test_volt};
        }
      }
      for (const double level : levels) {
        at.test_volt = level;
        for (const std::string_view speed : speeds) {
          at.speed = std::string(speed);
          // Counted before the verdict, so refused combinations are included.
          ++advice.searched;
          const ComponentAnalysis a = component(at, part, tolerance);
          if (a.assessment.verdict != Verdict::guaranteed || !a.quantities) {
            const std::string why = a.assessment.reasons.empty()
                                        ? std::string(info(a.assessment.verdict).title)
                                        : a.assessment.reasons.front();
            // Counts how often each first reason occurs; the most frequent one explains an empty
            // answer.
            ++refusals[why];
            continue;
          }
          Candidate c;
          c.rank = speedRank(speed);
          c.breakdown = a.assessment.breakdown;
          // A phase of -89.5° leaves 0.5°, the angle that the phase accuracy has to stay within
          // for a loss to be told from zero.
          c.loss_angle = kRightAngle - std::abs(point.phase);
          Proposal& p = c.proposal;
          p.settings = at;
          p.verdict = a.assessment.verdict;
          p.result = a.result;
          const PartLevel there = partLevel(level, point.impedance, point.phase, r_source);
          p.part_voltage = there.voltage;
          p.part_current = there.current;
          switch (target.kind) {
            case AdviceTarget::Kind::accuracy:
              p.figure = a.result.abs_acc;
              c.key = p.figure;
              c.meets = p.figure <= target.percent;
              break;
            case AdviceTarget::Kind::resolvable: {
              const QuantityInterval& q = *resolvableQuantity(*a.quantities, target.quantity);
              // Unresolved: closest to resolving where the phase box is narrowest.
              c.key = a.assessment.breakdown->unrounded[static_cast<std::size_t>(Field::abs_pha)];
              // A nominal of zero or infinity is not counted as met, since the relative figure
              // below would have no meaning.
              c.meets = q.resolved && q.nominal != 0 && std::isfinite(q.nominal);
              // The wider side of the interval relative to the nominal: 2 with limits of 1.5 and
              // 2.8 gives 0.8 / 2, or 40 %.
              p.figure = c.meets ? std::max(q.nominal - q.lower, q.upper - q.nominal) /
                                       std::abs(q.nominal) * kPercent
                                 : std::numeric_limits<double>::infinity();
              break;
            }
            case AdviceTarget::Kind::ratio:
              p.ratio = a.tolerance ? a.tolerance->ratio : std::nullopt;
              // The accuracy of the value, worked back from the ratio: a tolerance of 10 % at 4 :
              // 1 gives 2.5 %. A smaller figure is thus a larger ratio, which suits a key where
              // smaller is better.
              p.figure =
                  p.ratio ? target.tolerance / *p.ratio : std::numeric_limits<double>::infinity();
              c.key = p.figure;
              c.meets = p.ratio && *p.ratio >= target.ratio;
              break;
            case AdviceTarget::Kind::uncertainty:
              // Starts as a miss with an infinite figure, which stands if the budget is refused or
              // its value is zero, where a relative uncertainty cannot be formed.
              c.meets = false;
              p.figure = std::numeric_limits<double>::infinity();
              try {
                const Budget b = budget(BudgetRequest{.settings = at,
                                                      .part = part,
                                                      .quantity = target.budget_of,
                                                      .rows = {},
                                                      .coverage = target.coverage,
                                                      .monte_carlo = false,
                                                      .trials = 0,
                                                      .decision = std::nullopt});
                if (b.value != 0) {
                  p.expanded = b.expanded;
                  p.figure = b.expanded / std::abs(b.value) * kPercent;
                  c.meets = p.figure <= target.percent;
                }
                advice.uncertainty_of = b.quantity;
              } catch (const BudgetInputError& e) {
                // A refused budget is counted and the search goes on. The candidate stays, so
                // `best` may end up with an infinite figure, which the limit text handles.
                ++refusals[e.what()];
              }
              c.key = p.figure;
              break;
          }
          // The mismatch is only a warning: the candidate still competes and may be proposed.
          if (condition != nullptr && condition->level_high > 0 &&
              !(there.voltage >= condition->level_low && there.voltage <= condition->level_high)) {
            p.warning = fmt::format(
                "The level at the part is {:.3g} V; the test condition ({}) asks {:g} V to {:g} "
                "V.",
                there.voltage, condition->name, condition->level_low, condition->level_high);
          }
          // Must precede the move below, which empties `c`. The strict comparison keeps the first
          // found on a tie, even when all keys are infinite.
          if (!best || c.key < best->key) best = c;
          if (c.meets) meeting.push_back(std::move(c));
        }
      }
    }
  }

  // Puts the speeds in groups from fast to slow with the smallest figure first in each, which the
  // loop below relies on. The remaining keys fix the order among equal figures.
  std::sort(meeting.begin(), meeting.end(), [](const Candidate& a, const Candidate& b) {
    const Settings& x = a.proposal.settings;
    const Settings& y = b.proposal.settings;
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.proposal.figure != b.proposal.figure) return a.proposal.figure < b.proposal.figure;
    if (x.freq != y.freq) return x.freq < y.freq;
    if (x.test_volt != y.test_volt) return x.test_volt < y.test_volt;
    // Compared as text, so 100R comes before 10R.
    return x.src_imp < y.src_imp;
  });
  // Per speed the most accurate, and a slower speed only where it is more accurate still.
  double faster = std::numeric_limits<double>::infinity();
  // Handles one speed per pass. With best figures of 0.5 % fast, 0.5 % medium and 0.3 % slow, the
  // fast and slow ones are proposed and medium is passed over.
  for (std::size_t i = 0; i < meeting.size();) {
    std::size_t end = i;
    const double group = meeting[i].proposal.figure;
    while (end < meeting.size() && meeting[end].rank == meeting[i].rank) ++end;
    if (group < faster) {
      // All settings that share the group's best figure are proposed; equal figures are neighbours
      // after the sort.
      for (std::size_t k = i; k < end && meeting[k].proposal.figure == group; ++k) {
        advice.proposals.push_back(std::move(meeting[k].proposal));
      }
      faster = group;
    }
    i = end;
  }

  if (advice.proposals.empty()) {
    // No candidate at all means that every combination was refused, so only the reasons counted
    // can explain it.
    if (!best) {
      // The map is ordered by text and max_element returns the first of equals, so a tie goes to
      // the reason first in that order.
      const auto most = std::max_element(refusals.begin(), refusals.end(),
                                         [](auto& a, auto& b) { return a.second < b.second; });
      advice.limit = fmt::format("No setting searched has guaranteed accuracy{}",
                                 most == refusals.end() ? "." : ": " + most->first);
    } else {
      // Nothing met the target, so this is the nearest miss, and the texts below may say how it
      // falls short.
      const Proposal& p = best->proposal;
      const std::string where = describe(p.settings);
      const std::string terms = composition(*best->breakdown);
      switch (target.kind) {
        case AdviceTarget::Kind::accuracy:
          advice.limit = fmt::format(
              "The best |Z| accuracy reached is {:g} % ({}), above the {:g} % asked; it comes "
              "from {}.",
              p.figure, where, target.percent, terms);
          break;
        case AdviceTarget::Kind::resolvable:
          advice.limit = fmt::format(
              "No setting searched resolves {}: the narrowest phase accuracy, \u00b1{:g}\u00b0 "
              "({}), is wider than the part's {:.3g}\u00b0 from \u00b190\u00b0; it comes from {}.",
              target.quantity, p.result.abs_pha, where, best->loss_angle, terms);
          break;
        case AdviceTarget::Kind::ratio:
          advice.limit =
              p.ratio ? fmt::format(
                            "The best ratio reached is {:.3g} : 1 ({}), below the {:g} : 1 "
                            "asked; the accuracy of the value is at best {:.3g} %, from {}.",
                            *p.ratio, where, target.ratio, p.figure, terms)
                      : fmt::format("The part's value {} at every setting searched.", kUnresolved);
          break;
        case AdviceTarget::Kind::uncertainty:
          // An infinite smallest figure means that no combination gave a usable budget, so the
          // most frequent reason is told instead of a number.
          if (!std::isfinite(p.figure)) {
            const auto most =
                std::max_element(refusals.begin(), refusals.end(),
                                 [](auto& x, auto& y) { return x.second < y.second; });
            advice.limit = fmt::format("No budget at any setting searched{}",
                                       most == refusals.end() ? "." : ": " + most->first + ".");
            break;
          }
          advice.limit = fmt::format(
              "The smallest U of {} reached is {:.3g} % ({}), above the {:g} % asked; the data "
              "sheet's limit there comes from {}.",
              toString(advice.uncertainty_of.value_or(BudgetQuantity::Z)), p.figure, where,
              target.percent, terms);
          break;
      }
      // The nearest miss goes out along with the text, so that a caller can still use its
      // settings.
      advice.best = p;
    }
  }
  return advice;
}

namespace {}  // namespace

AdviceRequest readAdviceRequest(const Json& args) { return readAdviceRequest(JsonView(args)); }

// Built through the record writer `adviceRecord`, here with Json records as its output.
Json toJson(const Advice& a) {
  JsonRecords records;
  return adviceRecord(records, a);
}

// The form called by operation name, with positional arguments. Faults in the request or the part
// become a CallError of the arguments kind, prefixed with the operation's name; other exceptions
// pass through unchanged.
Json callAdvise(const Analysis& analysis, const Json& args) {
  requireArray("advise", args);
  try {
    return toJson(analysis.advise(readAdviceRequest(args)));
  } catch (const AdviceInputError& e) {
    throw CallError(ErrorKind::arguments, fmt::format("advise: {}", e.what()));
  } catch (const ComponentInputError& e) {
    throw CallError(ErrorKind::arguments, fmt::format("advise: {}", e.what()));
  }
}

}  // namespace app
