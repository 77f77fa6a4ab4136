// SPDX-License-Identifier: MIT
#include "app/Annotation.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "app/Budget.h"
#include "app/CsvField.h"
#include "app/JsonSurface.h"
#include "app/ResultFields.h"

namespace app {
namespace {

using Q = ComponentQuantities;

// The member is a template argument, so each instantiation is a plain function that can sit in the
// constexpr tables below. An empty optional comes back as null, which `annotate` takes as "leave
// the slot empty". The pointer leads into `q` and is good only as long as `q` lives.
template <std::optional<QuantityInterval> Q::*member>
const QuantityInterval* optionalOf(const Q& q) {
  const auto& o = q.*member;
  return o ? &*o : nullptr;
}

// Never null: the member is part of `q` itself, and its `resolved` flag tells whether its bounds
// are known.
template <QuantityInterval Q::*member>
const QuantityInterval* plainOf(const Q& q) {
  return &(q.*member);
}

// The order of the rows is a contract: `annotate` fills the slots of `quantities` by index and the
// writers read them back by the same index. It is also the order of the CSV columns and JSON
// members, and the name makes both, so "Cs" gives Cs_lower and Cs_upper.
constexpr DerivedQuantity kCapacitor[] = {{"Cs", optionalOf<&Q::Cs>},
                                          {"Cp", optionalOf<&Q::Cp>},
                                          {"D", plainOf<&Q::D>},
                                          {"Rs", plainOf<&Q::Rs>}};
constexpr DerivedQuantity kInductor[] = {{"Ls", optionalOf<&Q::Ls>},
                                         {"Lp", optionalOf<&Q::Lp>},
                                         {"Q", plainOf<&Q::Q>},
                                         {"Rs", plainOf<&Q::Rs>}};
constexpr DerivedQuantity kResistor[] = {{"Rs", plainOf<&Q::Rs>}, {"Xs", plainOf<&Q::Xs>}};

// {"lower":…,"upper":…}
void jsonBounds(double lower, double upper, std::string& out) {
  JsonMembers bounds(out);
  bounds.number("lower", lower).number("upper", upper).close();
}

// All reasons share one field, joined by single spaces; `appendCsvField` gets the whole text at
// once, so it is treated as one value.
void reasonsCsv(const std::vector<std::string>& reasons, std::string& out) {
  std::string text;
  for (const std::string& r : reasons) {
    if (!text.empty()) text += ' ';
    text += r;
  }
  appendCsvField(text, out);
}

// `LotJudge::judge` indexes this by the numeric value of the part's unit, so the order must follow
// that enum.
constexpr std::string_view kPartUnits[] = {"F", "H", "\u03a9"};

// The order in which decisions are reported. `lotCountsText` ends its line at `fail`, so that must
// stay last; the counts themselves are indexed by enum value, not by place here.
constexpr calcmod::Decision kDecisions[] = {
    calcmod::Decision::pass, calcmod::Decision::conditional_pass,
    calcmod::Decision::conditional_fail, calcmod::Decision::fail};

}  // namespace

// The span points at static tables and never goes stale. Without a part it is empty, which gives
// points no slots, the CSV no extra columns and the JSON no "quantities".
std::span<const DerivedQuantity> derivedQuantities(std::optional<PartKind> part) noexcept {
  if (!part) return {};
  switch (*part) {
    case PartKind::capacitor:
      return kCapacitor;
    case PartKind::inductor:
      return kInductor;
    case PartKind::resistor:
      return kResistor;
  }
  return {};
}

// --- sweeps -----------------------------------------------------------------------------------

SweepAnnotator::SweepAnnotator(const Analysis& analysis, SweepRequest request)
    : analysis_(analysis),
      request_(std::move(request)),
      derived_(derivedQuantities(request_.part)) {}

void SweepAnnotator::annotate(const readers::SweepPoint& p, AnnotatedPoint& out) const {
  Settings s = request_.settings;  // two numbers change from point to point
  // The copy takes the point's values, so the request stays as it was for the next point.
  s.imp = p.impedance;
  s.freq = p.frequency;
  out.line = p.line;
  out.frequency = p.frequency;
  out.impedance = p.impedance;
  out.theta = p.theta;
  // Clears what an earlier point left in a reused `out`. A capacitor gets four empty slots, which
  // stay empty when the phase is missing or the part is refused.
  out.quantities.assign(derived_.size(), std::nullopt);
  std::optional<ComponentAnalysis> component;
  std::optional<std::string> partReason;
  if (request_.part) {
    // A missing phase costs only the part's quantities; the point is still assessed below from
    // impedance and frequency.
    if (!p.theta) {
      partReason = "The file gives no phase: the part's quantities need it.";
    } else {
      ComponentPart part;
      part.value = p.impedance;
      part.unit = "\u03a9";
      part.phase = *p.theta;
      part.circuit = request_.circuit;
      try {
        // No tolerance is passed, since a sweep point has no nominal to be held against. A refused
        // input becomes a reason on this point and the sweep goes on.
        component = analysis_.component(s, part, std::nullopt);
      } catch (const ComponentInputError& e) {
        partReason = fmt::format("The part: {}.", e.what());
      }
    }
  }
  // The component analysis brings its own assessment, so the plain one runs only without a part,
  // without a phase or after a refusal. Only the assessment is moved out; `component->quantities`
  // is still read below.
  Assessment a = component ? std::move(component->assessment) : analysis_.assessment(s);
  out.verdict = a.verdict;
  out.result = a.result;
  out.reasons = std::move(a.reasons);
  if (partReason) out.reasons.push_back(std::move(*partReason));
  if (component && component->quantities) {
    for (std::size_t i = 0; i < derived_.size(); ++i) {
      // Null leaves the slot as `nullopt`, apart from a quantity that is present but unresolved.
      if (const QuantityInterval* q = derived_[i].of(*component->quantities))
        out.quantities[i] = *q;
    }
  }
}

// Must list the same columns in the same order as `writeSweepCsv`: five fixed ones, one per result
// field, two per derived quantity, then the reasons.
void writeSweepCsvHeader(std::span<const DerivedQuantity> derived, std::string& out) {
  out += "line,frequency,impedance,theta,verdict";
  for (const FieldInfo& f : kResultFields) out.append(",").append(f.name);
  for (const DerivedQuantity& d : derived) out += fmt::format(",{0}_lower,{0}_upper", d.name);
  out += ",reasons\n";
}

// A missing value leaves its field empty but its comma is still written, so later columns stay in
// place.
void writeSweepCsv(const AnnotatedPoint& p, std::span<const DerivedQuantity> derived,
                   std::string& out) {
  out += std::to_string(p.line);
  out += ',';
  writeJsonNumber(p.frequency, out);
  out += ',';
  writeJsonNumber(p.impedance, out);
  out += ',';
  if (p.theta) writeJsonNumber(*p.theta, out);
  out += ',';
  out += toString(p.verdict);
  for (const FieldInfo& f : kResultFields) {
    out += ',';
    if (p.result.defined) writeRoundedJsonNumber(p.result.*f.member, f.decimals, out);
  }
  for (std::size_t i = 0; i < derived.size(); ++i) {
    // Null for an empty slot and also where the point has fewer slots than `derived`, so the row
    // keeps the header's width.
    const std::optional<QuantityInterval>* q =
        i < p.quantities.size() && p.quantities[i] ? &p.quantities[i] : nullptr;
    // Unresolved quantities leave both fields empty; their one-sided limits appear only in the
    // JSON.
    const bool known = q != nullptr && (*q)->resolved;
    out += ',';
    if (known) writeJsonNumber((*q)->lower, out);
    out += ',';
    if (known) writeJsonNumber((*q)->upper, out);
  }
  out += ',';
  reasonsCsv(p.reasons, out);
  out += '\n';
}

void writeSweepJson(const AnnotatedPoint& p, std::span<const DerivedQuantity> derived,
                    std::string& out) {
  JsonMembers point(out);
  point.integer("line", p.line)
      .number("frequency", p.frequency)
      .number("impedance", p.impedance)
      .number("theta", p.theta)
      .text("verdict", toString(p.verdict));
  if (p.result.defined) {
    // Nested objects are written straight into the same string, so each must be closed before
    // `point` gets its next member.
    JsonMembers result(point.member("result"));
    for (const FieldInfo& f : kResultFields) {
      result.rounded(f.name, p.result.*f.member, f.decimals);
    }
    result.close();
  } else {
    point.null("result");
  }
  if (!derived.empty()) {
    JsonMembers quantities(point.member("quantities"));
    for (std::size_t i = 0; i < derived.size(); ++i) {
      const std::optional<QuantityInterval>* q =
          i < p.quantities.size() && p.quantities[i] ? &p.quantities[i] : nullptr;
      // Three forms: null for an empty slot, lower and upper when resolved, otherwise "resolved":
      // false with whichever one-sided limits exist.
      if (q == nullptr) {
        quantities.null(derived[i].name);
      } else if ((*q)->resolved) {
        jsonBounds((*q)->lower, (*q)->upper, quantities.member(derived[i].name));
      } else {
        JsonMembers unresolved(quantities.member(derived[i].name));
        unresolved.value("resolved", false);
        if ((*q)->at_most) unresolved.number("at_most", *(*q)->at_most);
        if ((*q)->at_least) unresolved.number("at_least", *(*q)->at_least);
        unresolved.close();
      }
    }
    quantities.close();
  }
  point.texts("reasons", p.reasons).close();
}

// --- lots -------------------------------------------------------------------------------------

std::string_view toString(LotVerdict verdict) noexcept {
  switch (verdict) {
    case LotVerdict::pass:
      return "pass";
    case LotVerdict::fail:
      return "fail";
    case LotVerdict::undetermined:
      return "undetermined";
    case LotVerdict::refused:
      break;
  }
  return "refused";
}

// The conditional chain yields the counter itself, so `++` raises exactly one of the four for each
// part.
void LotCounts::add(const JudgedPart& part) noexcept {
  (part.verdict == LotVerdict::pass           ? pass
   : part.verdict == LotVerdict::fail         ? fail
   : part.verdict == LotVerdict::undetermined ? undetermined
                                              : refused)++;
  // Counted apart from the verdict: a part without a decision adds to no entry here.
  if (part.decision) ++decisions[static_cast<std::size_t>(*part.decision)];
}

LotJudge::LotJudge(const Analysis& analysis, LotRequest request)
    : analysis_(analysis), request_(std::move(request)) {}

void LotJudge::judge(const readers::LotPart& p, JudgedPart& out) const {
  out.part = p;
  out.unit = kPartUnits[static_cast<std::size_t>(p.unit)];
  // `out` may be reused, so everything is reset first. `refused` holds unless the analysis gives a
  // verdict, which makes the early return below a complete row.
  out.verdict = LotVerdict::refused;
  out.accept_lower.reset();
  out.accept_upper.reset();
  out.decision.reset();
  out.reasons.clear();
  ComponentPart part;
  part.value = p.nominal;
  part.unit = out.unit;
  part.circuit = request_.circuit;
  part.phase = p.theta;
  part.d = p.d;
  part.q = p.q;
  // Here the part's value is the nominal and the reading goes in with the tolerance; for the
  // budget further down the reading becomes the value.
  const ComponentTolerance tolerance{p.tolerance, p.reading};
  std::optional<ComponentAnalysis> a;
  try {
    a = analysis_.component(request_.settings, part, tolerance);
  } catch (const ComponentInputError& e) {
    out.reasons.emplace_back(fmt::format("The part: {}.", e.what()));
    return;
  }
  const ToleranceOutcome* t = a->tolerance ? &*a->tolerance : nullptr;
  if (t && t->verdict) {
    using V = ToleranceOutcome::Verdict;
    out.verdict = *t->verdict == V::pass   ? LotVerdict::pass
                  : *t->verdict == V::fail ? LotVerdict::fail
                                           : LotVerdict::undetermined;
  }
  // Acceptance limits are copied even when there is no verdict, so a refused part can still show
  // them.
  if (t) {
    out.accept_lower = t->accept_lower;
    out.accept_upper = t->accept_upper;
  }
  out.reasons.insert(out.reasons.end(), a->assessment.reasons.begin(), a->assessment.reasons.end());
  if (t && t->warning) out.reasons.push_back(*t->warning);
  if (!request_.rule) return;
  // The budget's decision by the data-sheet limit alone, without Monte Carlo.
  BudgetRequest request;
  request.settings = request_.settings;
  part.value = p.reading;
  request.part = part;
  request.monte_carlo = false;
  BudgetDecisionInput decision;
  // The tolerance is in percent: nominal 100 with 5 gives a half width of 5 and limits 95 to 105.
  // The absolute value keeps the lower limit below the upper for a negative nominal: -100 gives
  // -105 to -95.
  const double half = std::abs(p.nominal) * p.tolerance / 100;
  decision.limits = {p.nominal - half, p.nominal + half};
  decision.rule = *request_.rule;
  decision.r = request_.ratio;
  request.decision = decision;
  try {
    const Budget b = analysis_.budget(request);
    if (!b.decision) return;
    // The outcomes are searched for the requested rule; if it is not among them the decision stays
    // empty.
    for (const RuleOutcome& o : b.decision->outcomes) {
      if (o.rule == *request_.rule) out.decision = o.decision;
    }
  } catch (const std::invalid_argument& e) {
    // A failed budget costs only the decision; the verdict and limits found above stand.
    out.reasons.emplace_back(fmt::format("No decision: {}.", e.what()));
  }
}

// `decides` must be the same here and for each `writeLotCsv` row, or the rows have one column more
// or less than the header.
void writeLotCsvHeader(bool decides, std::string& out) {
  out += "line,id,nominal,unit,tolerance,reading,verdict,accept_lower,accept_upper,";
  out += decides ? "decision,reasons\n" : "reasons\n";
}

void writeLotCsv(const JudgedPart& j, bool decides, std::string& out) {
  const readers::LotPart& p = j.part;
  out += std::to_string(p.line);
  out += ',';
  appendCsvField(p.id, out);
  out += ',';
  writeJsonNumber(p.nominal, out);
  out += ',';
  out += j.unit;
  out += ',';
  writeJsonNumber(p.tolerance, out);
  out += ',';
  writeJsonNumber(p.reading, out);
  out += ',';
  out += toString(j.verdict);
  out += ',';
  if (j.accept_lower) writeJsonNumber(*j.accept_lower, out);
  out += ',';
  if (j.accept_upper) writeJsonNumber(*j.accept_upper, out);
  out += ',';
  // With a rule but no decision the field is empty; without a rule the column does not exist.
  if (decides) {
    if (j.decision) out += calcmod::toString(*j.decision);
    out += ',';
  }
  reasonsCsv(j.reasons, out);
  out += '\n';
}

void writeLotJson(const JudgedPart& j, bool decides, std::string& out) {
  const readers::LotPart& p = j.part;
  JsonMembers part(out);
  part.integer("line", p.line)
      .text("id", p.id)
      .number("nominal", p.nominal)
      .text("unit", j.unit)
      .number("tolerance", p.tolerance)
      .number("reading", p.reading)
      .text("verdict", toString(j.verdict));
  // Written only as a pair: one missing limit makes the whole member null, while the CSV fills
  // each field by itself.
  if (j.accept_lower && j.accept_upper) {
    jsonBounds(*j.accept_lower, *j.accept_upper, part.member("acceptance"));
  } else {
    part.null("acceptance");
  }
  // Null means a decision was asked for and not reached; an absent member means none was asked
  // for.
  if (decides) {
    if (j.decision) {
      part.text("decision", calcmod::toString(*j.decision));
    } else {
      part.null("decision");
    }
  }
  part.texts("reasons", j.reasons).close();
}

void writeLotCountsJson(const LotCounts& c, std::optional<calcmod::DecisionRule> rule,
                        std::string& out) {
  JsonMembers counts(out);
  counts.integer("parts", c.parts())
      .integer("pass", c.pass)
      .integer("fail", c.fail)
      .integer("undetermined", c.undetermined)
      .integer("refused", c.refused);
  if (rule) {
    JsonMembers decisions(counts.member("decisions"));
    // Decisions that never occurred are listed too, with 0.
    for (calcmod::Decision d : kDecisions) {
      decisions.integer(calcmod::toString(d), c.decisions[static_cast<std::size_t>(d)]);
    }
    decisions.close();
  }
  counts.close();
}

std::string lotCountsText(const LotCounts& c, std::optional<calcmod::DecisionRule> rule) {
  std::string out = fmt::format("{} parts: {} pass, {} fail, {} undetermined, {} refused\n",
                                c.parts(), c.pass, c.fail, c.undetermined, c.refused);
  if (rule) {
    out += fmt::format("decisions by the {} rule:", calcmod::toString(*rule));
    for (calcmod::Decision d : kDecisions) {
      out += fmt::format(" {} {}", c.decisions[static_cast<std::size_t>(d)], calcmod::toString(d));
      // A comma after each decision but the last, which ends the line.
      out += d == calcmod::Decision::fail ? "\n" : ",";
    }
  }
  return out;
}

}  // namespace app
