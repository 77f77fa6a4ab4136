// SPDX-License-Identifier: MIT
// Component analysis: a part's quantities read from the box in which its true impedance lies.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/Analysis.h"
#include "app/Api.h"

namespace app {

/// Which equivalent circuit a capacitance or inductance value means.
enum class Circuit { automatic, series, parallel };

/// A part as the engineer describes it: its value (a capacitance, an inductance or |Z|) in a
/// unit, and optionally its measured loss, given as phase, D or Q (at most one).
struct ComponentPart {
  double value = 0;
  std::string unit;  ///< pF nF µF mF F, nH µH mH H, mΩ Ω kΩ MΩ (µ also as μ or u, ohm for Ω)
  Circuit circuit = Circuit::automatic;
  std::optional<double> phase;  ///< degrees, −90…90
  std::optional<double> d;      ///< dissipation factor, ≥ 0
  std::optional<double> q;      ///< quality factor, > 0
};

/// A tolerance on the part's own quantity, in percent of `ComponentPart::value`, and optionally
/// a reading in the part's unit to judge.
struct ComponentTolerance {
  double percent = 0;
  std::optional<double> reading;
};

/// Where the true value of one quantity lies. Not resolved when the interval reaches zero or
/// infinity; then only a one-sided bound (if any) is known.
struct QuantityInterval {
  double nominal = 0;
  bool resolved = false;
  double lower = 0;  ///< meaningful when resolved
  double upper = 0;
  std::optional<double> at_most;  ///< unresolved towards zero: the magnitude is at most this
  /// Unresolved towards infinity: the magnitude is at least this, also where the sign changes
  /// through the pole (Cs and Lp when the phase box holds 0°).
  std::optional<double> at_least;
};

/// Every quantity read from the box |Z|·(1 ± a), θ ± Δ. Cs/Cp exist for a capacitive part,
/// Ls/Lp for an inductive one.
struct ComponentQuantities {
  std::optional<QuantityInterval> Cs, Cp, Ls, Lp;
  QuantityInterval Rs, Rp, Xs, G, B, D, Q, Z, theta;
};

/// One quantity of ComponentQuantities: its wire name, its unit, and the interval (nullptr for a
/// Cs, Cp, Ls or Lp the part does not have).
struct QuantityField {
  std::string_view name;
  std::string_view unit;
  const QuantityInterval* (*of)(const ComponentQuantities&);
};

/// The quantities in the order they are written and shown.
inline constexpr QuantityField kQuantityFields[] = {
    {"Cs", "F", [](const ComponentQuantities& q) { return q.Cs ? &*q.Cs : nullptr; }},
    {"Cp", "F", [](const ComponentQuantities& q) { return q.Cp ? &*q.Cp : nullptr; }},
    {"Ls", "H", [](const ComponentQuantities& q) { return q.Ls ? &*q.Ls : nullptr; }},
    {"Lp", "H", [](const ComponentQuantities& q) { return q.Lp ? &*q.Lp : nullptr; }},
    {"Rs", "\u03a9", [](const ComponentQuantities& q) { return &q.Rs; }},
    {"Rp", "\u03a9", [](const ComponentQuantities& q) { return &q.Rp; }},
    {"Xs", "\u03a9", [](const ComponentQuantities& q) { return &q.Xs; }},
    {"G", "S", [](const ComponentQuantities& q) { return &q.G; }},
    {"B", "S", [](const ComponentQuantities& q) { return &q.B; }},
    {"D", "", [](const ComponentQuantities& q) { return &q.D; }},
    {"Q", "", [](const ComponentQuantities& q) { return &q.Q; }},
    {"Z", "\u03a9", [](const ComponentQuantities& q) { return &q.Z; }},
    {"theta", "\u00b0", [](const ComponentQuantities& q) { return &q.theta; }},
};

enum class PartKind { capacitor, inductor, resistor };

/// The wire names "capacitor", "inductor", "resistor".
std::string_view toString(PartKind kind);

/// The part turned into the point the instrument measures.
struct PartPoint {
  PartKind kind = PartKind::resistor;
  Circuit circuit = Circuit::series;  ///< series or parallel, never automatic
  double impedance = 0;               ///< |Z|, ohms
  double phase = 0;                   ///< θ, degrees
};

struct ToleranceOutcome {
  enum class Verdict { pass, fail, undetermined };
  double percent = 0;
  double nominal = 0;
  double limit_lower = 0;
  double limit_upper = 0;
  std::optional<double> accept_lower;  ///< both set, or neither (no reading can pass)
  std::optional<double> accept_upper;
  std::optional<double> ratio;  ///< tolerance : accuracy; none when the quantity is unresolved
  std::optional<std::string> warning;
  std::optional<double> reading;
  std::optional<Verdict> verdict;  ///< with a reading only
};

/// "pass", "fail" or "undetermined".
std::string_view toString(ToleranceOutcome::Verdict verdict);

struct ComponentAnalysis {
  PartPoint point;
  double frequency = 0;  ///< hertz
  /// The assessment of the part's point: verdict, reasons, the calculation record, breakdown.
  Assessment assessment;
  CalculationResult result;                       ///< the calculation record at the part's |Z|
  std::optional<ComponentQuantities> quantities;  ///< none when the record is the failure record
  std::optional<ToleranceOutcome> tolerance;
};

/// A bad part or tolerance: the reason, for an `arguments` error.
class ComponentInputError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

/// The measured point of a part at `frequency` hertz. Throws ComponentInputError.
PartPoint partPoint(const ComponentPart& part, double frequency);

/// The intervals of every quantity over the box |Z|·(1 ± abs_acc/100), θ ± abs_pha degrees
/// (θ kept within −90…90, as for any passive part), at `frequency` hertz.
ComponentQuantities componentIntervals(const PartPoint& point, double frequency, double abs_acc,
                                       double abs_pha);

/// The guard-banded judgement of a tolerance on the part's own quantity.
ToleranceOutcome judgeTolerance(const ComponentPart& part, const PartPoint& point,
                                const ComponentQuantities& quantities,
                                const ComponentTolerance& tolerance);

/// The wire names "Cs", "Cp", "Ls", "Lp" or "Z": the quantity a part's value means.
std::string_view ownQuantity(const PartPoint& point);

/// The text shown for an interval that reaches zero or infinity.
inline constexpr std::string_view kUnresolved = "cannot be resolved at these settings";

}  // namespace app
