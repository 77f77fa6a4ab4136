// SPDX-License-Identifier: MIT
// The component operation's JSON: its arguments read into the typed request, its answer written.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "app/Component.h"
#include "app/JsonSurface.h"

namespace app {
namespace {

[[noreturn]] void bad(const std::string& reason) { throw ComponentInputError(reason); }

std::optional<double> optionalNumber(const Json& j, std::string_view key, std::string_view what) {
  const auto it = j.find(key);
  if (it == j.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) {
    bad(fmt::format("{} {} must be a number, not the text \"{}\" (no prefix or unit is read here)",
                    what, key, it->get_ref<const std::string&>()));
  }
  if (!it->is_number()) bad(fmt::format("{} {} must be a number or null", what, key));
  return it->get<double>();
}

std::string_view optionalText(const Json& j, std::string_view key, std::string_view fallback) {
  const auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  if (!it->is_string()) bad(fmt::format("part {} must be a text", key));
  return it->get_ref<const std::string&>();
}

void onlyKeys(const Json& j, std::string_view what, std::initializer_list<std::string_view> keys) {
  for (const auto& item : j.items()) {
    if (std::find(keys.begin(), keys.end(), item.key()) == keys.end()) {
      bad(fmt::format("{} has no member '{}'", what, item.key()));
    }
  }
}

ComponentPart readPart(const Json& j) {
  if (!j.is_object()) bad("the part must be an object");
  onlyKeys(j, "the part", {"value", "unit", "circuit", "phase", "d", "q"});
  ComponentPart part;
  const std::optional<double> value = optionalNumber(j, "value", "part");
  if (!value) bad("the part needs a value");
  part.value = *value;
  const auto unit = j.find("unit");
  if (unit == j.end() || !unit->is_string()) bad("the part needs a unit (a text)");
  part.unit = unit->get<std::string>();
  const std::string_view circuit = optionalText(j, "circuit", "auto");
  if (circuit == "series") {
    part.circuit = Circuit::series;
  } else if (circuit == "parallel") {
    part.circuit = Circuit::parallel;
  } else if (circuit != "auto") {
    bad(fmt::format("unknown circuit '{}': use auto, series or parallel", circuit));
  }
  part.phase = optionalNumber(j, "phase", "part");
  part.d = optionalNumber(j, "d", "part");
  part.q = optionalNumber(j, "q", "part");
  return part;
}

std::optional<ComponentTolerance> readTolerance(const Json& j) {
  if (j.is_null()) return std::nullopt;
  if (!j.is_object()) bad("the tolerance must be an object or null");
  onlyKeys(j, "the tolerance", {"percent", "reading"});
  const std::optional<double> percent = optionalNumber(j, "percent", "tolerance");
  if (!percent) bad("the tolerance needs a percent");
  return ComponentTolerance{*percent, optionalNumber(j, "reading", "tolerance")};
}

}  // namespace

Settings readPointSettings(const Json& j, std::string_view op) {
  if (!j.is_array()) {
    bad(fmt::format("the settings must be an array of the {} settings", kSettingCount));
  }
  std::array<std::string, kSettingCount> storage;
  const GivenSettings given =
      readSettings(fmt::format("{}: settings", op), j, SettingsForm::lenient, storage);
  // The part's frequency has no failure record to fall back on: a text that does not read says so.
  const Json& freq = j[static_cast<std::size_t>(Setting::freq)];
  if (double read = 0; freq.is_string() && !given.number(Setting::freq).toDouble(read)) {
    bad(fmt::format("the frequency \"{}\" is not a number (no prefix or unit is read here)",
                    freq.get_ref<const std::string&>()));
  }
  return settingsOf(given);
}

namespace {

// Non-finite numbers (Q of an ideal part, Rp of a lossless one) have no JSON number: null.
Json number(double x) { return std::isfinite(x) ? Json(x) : Json(nullptr); }
Json number(const std::optional<double>& x) { return x ? number(*x) : Json(nullptr); }

Json toJson(const QuantityInterval& q, std::string_view unit) {
  Json out = Json::object();
  out["unit"] = unit;
  out["nominal"] = number(q.nominal);
  out["resolved"] = q.resolved;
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
  out["defined"] = a.quantities.has_value();
  out["assessment"] = toJson(a.assessment);
  if (a.quantities) {
    Json qs = Json::object();
    for (const QuantityField& f : kQuantityFields) {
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
    tj["unit"] = unit;
    tj["limits"] = {{"lower", number(t.limit_lower)}, {"upper", number(t.limit_upper)}};
    tj["acceptance"] =
        t.accept_lower ? Json{{"lower", number(t.accept_lower)}, {"upper", number(t.accept_upper)}}
                       : Json(nullptr);
    tj["ratio"] = number(t.ratio);
    tj["warning"] = t.warning ? Json(*t.warning) : Json(nullptr);
    tj["reading"] = number(t.reading);
    tj["outcome"] = t.verdict ? Json(toString(*t.verdict)) : Json(nullptr);
    out["tolerance"] = std::move(tj);
  } else {
    out["tolerance"] = nullptr;
  }
  return out;
}

ComponentPart readComponentPart(const Json& part) { return readPart(part); }

Json callComponent(const Analysis& analysis, const Json& args) {
  requireArray("component", args);
  if (args.size() != 3) {
    throw CallError(ErrorKind::arguments,
                    fmt::format("component takes 3 arguments ({} given)", args.size()));
  }
  try {
    const Settings settings = readPointSettings(args[0], "component");
    const ComponentPart part = readPart(args[1]);
    const std::optional<ComponentTolerance> tolerance = readTolerance(args[2]);
    return toJson(analysis.component(settings, part, tolerance), part.unit);
  } catch (const ComponentInputError& e) {
    throw CallError(ErrorKind::arguments, fmt::format("component: {}", e.what()));
  }
}

}  // namespace app
