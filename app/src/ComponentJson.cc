// SPDX-License-Identifier: MIT
// The component operation's JSON: its arguments read into the typed request, its answer written.
#include <fmt/format.h>

#include "app/AnswerRecords.h"
#include "app/ArgumentReaders.h"
#include "app/Component.h"
#include "app/JsonSurface.h"

namespace app {
namespace {

// callComponent takes the argument array, reads settings, part and tolerance from it in that
// order, runs Analysis::component on them and writes the result. Input errors leave as exceptions;
// a ComponentInputError is turned into a CallError that names the operation. The top-level members
// of the answer are the same for every part: what does not apply is written as null, not left out.
std::optional<ComponentTolerance> readTolerance(const Json& json) {
  using namespace reading;
  const JsonView j(json);
  if (j.isNull()) return std::nullopt;
  if (!j.isObject()) badPart("the tolerance must be an object or null");
  onlyMembers(j, "the tolerance", {"percent", "reading"}, badPart);
  const std::optional<double> percent = partNumber(j, "percent", "tolerance");
  if (!percent) badPart("the tolerance needs a percent");
  // The ranges are checked later, in Analysis::component: percent above 0 and at most 100, a given
  // reading above 0.
  return ComponentTolerance{*percent, partNumber(j, "reading", "tolerance")};
}

}  // namespace

Settings readPointSettings(const Json& j, std::string_view op) {
  return readPointSettings(JsonView(j), op);
}

namespace {

// Non-finite numbers (Q of an ideal part, Rp of a lossless one) have no JSON number: null.
Json number(double x) { return JsonRecords::number(x); }
Json number(const std::optional<double>& x) { return x ? number(*x) : Json(nullptr); }

Json toJson(const QuantityInterval& q, std::string_view unit) {
  Json out = Json::object();
  out["unit"] = unit;
  out["nominal"] = number(q.nominal);
  out["resolved"] = q.resolved;
  // An unresolved interval has no bounds to show. For |Z| up to 100 and a phase of 0 ± 1°, Xs runs
  // from about -1.75 to 1.75: lower and upper are null and at_most is 1.75.
  out["lower"] = q.resolved ? number(q.lower) : Json(nullptr);
  out["upper"] = q.resolved ? number(q.upper) : Json(nullptr);
  out["at_most"] = number(q.at_most);
  out["at_least"] = number(q.at_least);
  out["message"] = q.resolved ? Json(nullptr) : Json(kUnresolved);
  return out;
}

}  // namespace

Json toJson(const ComponentAnalysis& a, std::string_view unit) {
  Json out = Json::object();
  Json part = Json::object();
  part["kind"] = toString(a.point.kind);
  part["circuit"] = a.point.circuit == Circuit::series ? "series" : "parallel";
  part["impedance"] = number(a.point.impedance);
  part["phase"] = number(a.point.phase);
  part["frequency"] = number(a.frequency);
  out["part"] = std::move(part);
  out["result"] = toJson(a.result);
  // False when the settings give no accuracy; a requested tolerance is then still written, with
  // its limits and a warning.
  out["defined"] = a.quantities.has_value();
  out["assessment"] = toJson(a.assessment);
  if (a.quantities) {
    Json qs = Json::object();
    for (const QuantityField& f : kQuantityFields) {
      // Null where the quantity does not fit the kind of part, as Cs for an inductor.
      const QuantityInterval* q = f.of(*a.quantities);
      qs[std::string(f.name)] = q != nullptr ? toJson(*q, f.unit) : Json(nullptr);
    }
    out["quantities"] = std::move(qs);
  } else {
    out["quantities"] = nullptr;
  }
  if (a.tolerance) {
    const ToleranceOutcome& t = *a.tolerance;
    Json tj = Json::object();
    tj["percent"] = number(t.percent);
    tj["nominal"] = number(t.nominal);
    tj["quantity"] = ownQuantity(a.point);
    // The limits are in the part's own unit, unscaled: 100 nF at 5 % gives 95 and 105.
    tj["unit"] = unit;
    tj["limits"] = {{"lower", number(t.limit_lower)}, {"upper", number(t.limit_upper)}};
    // judgeTolerance sets both acceptance limits or neither, so testing one is enough.
    tj["acceptance"] =
        t.accept_lower ? Json{{"lower", number(t.accept_lower)}, {"upper", number(t.accept_upper)}}
                       : Json(nullptr);
    tj["ratio"] = number(t.ratio);
    tj["warning"] = t.warning ? Json(*t.warning) : Json(nullptr);
    tj["reading"] = number(t.reading);
    // Without a reading there is no verdict.
    tj["outcome"] = t.verdict ? Json(toString(*t.verdict)) : Json(nullptr);
    out["tolerance"] = std::move(tj);
  } else {
    out["tolerance"] = nullptr;
  }
  return out;
}

ComponentPart readComponentPart(const Json& part) { return readComponentPart(JsonView(part)); }

Json callComponent(const Analysis& analysis, const Json& args) {
  requireArray("component", args);
  // A call without a tolerance still passes the third argument, as null.
  if (args.size() != 3) {
    throw CallError(ErrorKind::arguments,
                    fmt::format("component takes 3 arguments ({} given)", args.size()));
  }
  try {
    const Settings settings = readPointSettings(args[0], "component");
    const ComponentPart part = readComponentPart(args[1]);
    const std::optional<ComponentTolerance> tolerance = readTolerance(args[2]);
    return toJson(analysis.component(settings, part, tolerance), part.unit);
  } catch (const ComponentInputError& e) {
    throw CallError(ErrorKind::arguments, fmt::format("component: {}", e.what()));
  }
}

}  // namespace app
