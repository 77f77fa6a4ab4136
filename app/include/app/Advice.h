// SPDX-License-Identifier: MIT
// The settings advisor: the fastest settings of source, speed, level and frequency at which the
// instrument measures a part as well as the engineer needs.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/Analysis.h"
#include "app/Budget.h"
#include "app/Component.h"
#include "app/JsonWriter.h"

namespace app {

/// What the part needs of a measurement.
struct AdviceTarget {
  enum class Kind : std::uint8_t {
    accuracy,    ///< the absolute |Z| accuracy at most `percent`
    resolvable,  ///< `quantity` (Rs, the ESR, or D, Q, Rp) resolved: a bounded interval off zero
    ratio,       ///< the tolerance at least `ratio` times the accuracy of the part's own value
    /// the expanded uncertainty U of the budget (the data sheet's rows alone) of `budget_of`
    /// at most `percent` of its value
    uncertainty,
  };
  Kind kind = Kind::accuracy;
  double percent = 0;           ///< accuracy: percent
  std::string quantity = "Rs";  ///< resolvable: "Rs" (also "ESR"), "D", "Q" or "Rp"
  double tolerance = 0;         ///< ratio: the tolerance, percent of the value
  double ratio = 4;             ///< ratio: tolerance : accuracy at least this
  /// uncertainty: the budget's quantity, by default the part's own (Cs, Cp, Ls, Lp or Z)
  std::optional<BudgetQuantity> budget_of = std::nullopt;
  double coverage = calcmod::kTwoSigmaCoverage;  ///< uncertainty: the coverage probability of U
};

/// A common test condition of a kind of part: where it applies, its frequency, and the level
/// it asks at the part (none where `level_high` is 0).
struct TestCondition {
  std::string_view name;
  std::string_view description;
  PartKind kind = PartKind::capacitor;
  double above = 0;  ///< applies to values above this (F or H)
  double up_to = std::numeric_limits<double>::infinity();  ///< and up to this, included
  double frequency = 0;                                    ///< hertz; 0: the user's frequency
  double level_low = 0;  ///< volts at the part, both ends included
  double level_high = 0;
};

/// The test conditions, in the order "auto" tries them.
inline constexpr TestCondition kTestConditions[] = {
    {"ceramic_1MHz", "class I ceramic capacitors up to 1000 pF: 1 MHz", PartKind::capacitor, 0,
     1e-9, 1e6, 0, 0},
    {"capacitor_1kHz", "capacitors up to 10 \u00b5F: 1 kHz at 1.0 V \u00b1 0.2 V",
     PartKind::capacitor, 1e-9, 10e-6, 1e3, 0.8, 1.2},
    {"capacitor_120Hz", "capacitors above 10 \u00b5F: 120 Hz at 0.5 V \u00b1 0.2 V",
     PartKind::capacitor, 10e-6, std::numeric_limits<double>::infinity(), 120, 0.3, 0.7},
    {"inductor", "inductors: the stated frequency", PartKind::inductor, 0,
     std::numeric_limits<double>::infinity(), 0, 0, 0},
};

/// Where to look for a frequency.
struct FrequencyChoice {
  enum class Kind : std::uint8_t {
    fixed,   ///< the settings' frequency
    band,    ///< `count` log-evenly spaced frequencies from `from` to `to`, both included
    preset,  ///< the frequency of a test condition (`preset`, or "auto" for the part's own)
  };
  Kind kind = Kind::fixed;
  double from = 0;
  double to = 0;
  std::uint32_t count = 0;  ///< band: 0 for ten per decade (and both ends)
  std::string preset = "auto";
};

/// The search: the settings (model, cable, bias and temperature fixed; the user's level one of
/// the levels tried), the part, what it needs, where the frequency may lie, and the settings the
/// user pins ("src_imp", "speed", "test_volt", "freq", or any fixed one) to their values.
struct AdviceRequest {
  Settings settings;
  ComponentPart part;
  AdviceTarget target;
  FrequencyChoice frequency;
  std::vector<std::string> pins;
};

/// A setting that meets the target.
struct Proposal {
  Settings settings;  ///< the point: `imp` is the part's |Z| at its frequency
  Verdict verdict = Verdict::guaranteed;
  CalculationResult result;  ///< the record of `calculation` there
  /// What the target is judged by, smaller is better: the |Z| accuracy (accuracy), the relative
  /// half width of the quantity's interval (resolvable), the accuracy of the own value (ratio),
  /// U relative to the quantity's value (uncertainty).
  double figure = 0;            ///< percent
  std::optional<double> ratio;  ///< ratio: tolerance : accuracy
  /// uncertainty: U in the quantity's unit (`figure` is U in percent of the value)
  std::optional<double> expanded;
  double part_voltage = 0;             ///< volts across the part: V·|Z| / |Z + R_source|
  double part_current = 0;             ///< amperes through it: V / |Z + R_source|
  std::optional<std::string> warning;  ///< the test condition's level not reached at the part
};

struct Advice {
  /// The fastest first, then the most accurate; none both slower and less accurate than another.
  std::vector<Proposal> proposals;
  std::size_t searched = 0;                      ///< settings assessed
  const TestCondition* condition = nullptr;      ///< the test condition, for a preset
  std::optional<BudgetQuantity> uncertainty_of;  ///< uncertainty: the budget's quantity
  /// No proposal: the best the search reaches (absent where no setting is guaranteed) and
  /// what limits it.
  std::optional<Proposal> best;
  std::optional<std::string> limit;
};

/// A contradictory or malformed request: the reason, for an `arguments` error.
class AdviceInputError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

/// V·|Z| / |Z + R| and V / |Z + R| for a part |Z|∠θ (degrees) behind a source of `r` ohms.
struct PartLevel {
  double voltage = 0;
  double current = 0;
};
PartLevel partLevel(double level, double impedance, double phase, double r_source);

/// The levels 1-2-5 per decade from `low` to `high`, both included, ascending.
std::vector<double> levelSteps(double low, double high);

/// Why `count` is no count of a band's frequencies: not a whole number from 0 to kMaxAxisCount.
/// Nothing for one that is.
std::optional<std::string> bandCountRefusal(double count);

/// The frequencies a choice searches, ascending. Throws AdviceInputError for an empty band.
std::vector<double> searchedFrequencies(const FrequencyChoice& choice, const Settings& settings,
                                        const TestCondition* condition);

/// The test condition a preset means for the part. Throws AdviceInputError.
const TestCondition* conditionFor(const FrequencyChoice& choice, const ComponentPart& part,
                                  double frequency);

/// The request's JSON form: [settings, part, target, frequency or null, pins or null]. Throws
/// AdviceInputError or ComponentInputError.
AdviceRequest readAdviceRequest(const Json& args);

Json toJson(const Advice& advice);

}  // namespace app
