// SPDX-License-Identifier: MIT
// Measured files answered point by point: a sweep's points with the instrument's figures, verdict
// and a part's intervals, a lot's parts judged against their tolerance. One composition and one
// form of each row, for the tool, the Python module and the page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/Analysis.h"
#include "app/Component.h"
#include "app/JsonWriter.h"
#include "calcmod/Uncertainty.h"
#include "readers/Readers.h"

namespace app {

// --- sweeps -----------------------------------------------------------------------------------

/// What each point of a sweep is answered with: the settings (each point's |Z| and frequency
/// replace theirs) and, when a part is named, its quantities' intervals in that circuit.
struct SweepRequest {
  Settings settings;
  std::optional<PartKind> part;
  Circuit circuit = Circuit::automatic;
};

/// A quantity whose interval an annotated point carries, by part kind: capacitor Cs Cp D Rs,
/// inductor Ls Lp Q Rs, resistor Rs Xs; none without a part.
struct DerivedQuantity {
  std::string_view name;
  /// The interval in `q`, or null where the part has none (Cs of an inductive point).
  const QuantityInterval* (*of)(const ComponentQuantities& q);
};
std::span<const DerivedQuantity> derivedQuantities(std::optional<PartKind> part) noexcept;

/// One point of a sweep with its answer.
struct AnnotatedPoint {
  std::uint64_t line = 0;
  double frequency = 0;  ///< Hz
  double impedance = 0;  ///< |Z|, Ω
  std::optional<double> theta;
  Verdict verdict = Verdict::outside;
  CalculationResult result;
  /// One per derived quantity of the request's part, in its order; none where the point has no
  /// such interval (no phase in the file, a part the analysis refuses, Cs of an inductive point).
  std::vector<std::optional<QuantityInterval>> quantities;
  std::vector<std::string> reasons;  ///< the assessment's, then why a part's intervals are absent
};

/// Answers the points of a sweep. Cheap to call point by point; keeps no state between points.
class SweepAnnotator {
 public:
  SweepAnnotator(const Analysis& analysis, SweepRequest request);
  std::span<const DerivedQuantity> derived() const noexcept { return derived_; }
  /// Fills `out` (its vectors reused) with the answer for `point`. Never throws for a point.
  void annotate(const readers::SweepPoint& point, AnnotatedPoint& out) const;

 private:
  const Analysis& analysis_;
  SweepRequest request_;
  std::span<const DerivedQuantity> derived_;
};

/// The CSV header line of annotated points: line, frequency, impedance, theta, verdict, the
/// seven figures, each derived quantity's lower and upper bound, reasons.
void writeSweepCsvHeader(std::span<const DerivedQuantity> derived, std::string& out);
/// One CSV line of an annotated point (with its line break); empty cells where nothing is known.
void writeSweepCsv(const AnnotatedPoint& point, std::span<const DerivedQuantity> derived,
                   std::string& out);
/// One JSON object of an annotated point (no line break): line, frequency, impedance, theta,
/// verdict, result (the rounded figures, or null), quantities (with a part), reasons.
void writeSweepJson(const AnnotatedPoint& point, std::span<const DerivedQuantity> derived,
                    std::string& out);

// --- lots -------------------------------------------------------------------------------------

/// How the parts of a lot are judged: the settings (the part's |Z| replaces `imp`), the circuit
/// its values mean and, optionally, the budget's decision by a rule with a guard band r·U.
struct LotRequest {
  Settings settings;
  Circuit circuit = Circuit::automatic;
  std::optional<calcmod::DecisionRule> rule;
  double ratio = 1;
};

/// A part's verdict against nominal ± tolerance; refused when the part cannot be analysed.
enum class LotVerdict : std::uint8_t { pass, fail, undetermined, refused };
std::string_view toString(LotVerdict verdict) noexcept;

/// One part of a lot with its judgement.
struct JudgedPart {
  readers::LotPart part;
  std::string_view unit;  ///< "F", "H" or "Ω"
  LotVerdict verdict = LotVerdict::refused;
  std::optional<double> accept_lower;  ///< the acceptance zone, both or neither
  std::optional<double> accept_upper;
  std::optional<calcmod::Decision> decision;  ///< with a rule, when the budget decides
  std::vector<std::string> reasons;
};

/// The parts judged so far, by verdict and, with a rule, by decision.
struct LotCounts {
  std::uint64_t pass = 0, fail = 0, undetermined = 0, refused = 0;
  std::array<std::uint64_t, 4> decisions{};  ///< by calcmod::Decision
  void add(const JudgedPart& part) noexcept;
  std::uint64_t parts() const noexcept { return pass + fail + undetermined + refused; }
};

/// Judges the parts of a lot.
class LotJudge {
 public:
  LotJudge(const Analysis& analysis, LotRequest request);
  bool decides() const noexcept { return request_.rule.has_value(); }
  /// Fills `out` with the judgement of `part`. Never throws for a part.
  void judge(const readers::LotPart& part, JudgedPart& out) const;

 private:
  const Analysis& analysis_;
  LotRequest request_;
};

/// The CSV header of judged parts: line, id, nominal, unit, tolerance, reading, verdict,
/// accept_lower, accept_upper, decision (with a rule), reasons.
void writeLotCsvHeader(bool decides, std::string& out);
void writeLotCsv(const JudgedPart& part, bool decides, std::string& out);
/// One JSON object of a judged part (no line break), "decision" only with a rule.
void writeLotJson(const JudgedPart& part, bool decides, std::string& out);
/// {"parts":…,"pass":…,"fail":…,"undetermined":…,"refused":…} and, with a rule, "decisions".
void writeLotCountsJson(const LotCounts& counts, std::optional<calcmod::DecisionRule> rule,
                        std::string& out);
/// The counts for people: "3 parts: 1 pass, 1 fail, 1 undetermined, 0 refused" and, with a
/// rule, a second line "decisions by the simple rule: ...". Each line ends with a line break.
std::string lotCountsText(const LotCounts& counts, std::optional<calcmod::DecisionRule> rule);

// --- the bridge's form ------------------------------------------------------------------------

/// Largest file text one call of `annotate` or `lot` takes, bytes; the page sends a longer file
/// in pieces of whole lines, each after the lines that come before its data (`prefix`).
inline constexpr std::size_t kMaxAnnotateText = 56 * 1024;

/// `annotate(settings, file, options)` and `lot(settings, file, options)` from their JSON
/// arguments: file {name, text, prefix?, first_line?}; options {map?: {column: meaning},
/// separator?, part?, circuit?} for a sweep, {map?, separator?, circuit?, rule?, ratio?} for a
/// lot. Answers the JSON text {mapping, description, data_line, points | parts, counts (lot),
/// error}: a fault in the file is `error` {line, message} after the points before it. Throws
/// CallError (arguments) for arguments of the wrong form or a text over kMaxAnnotateText.
std::string callAnnotate(const Analysis& analysis, std::string_view op, const Json& args);

}  // namespace app
