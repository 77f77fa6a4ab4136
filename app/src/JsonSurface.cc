// SPDX-License-Identifier: MIT
#include "app/JsonSurface.h"

#include <fmt/format.h>

#include <array>

namespace app {
namespace {

constexpr std::string_view kUndefined = "undefined";

void checkCount(std::string_view op, const Json& args, std::size_t expected) {
  if (args.size() != expected) {
    throw CallError(ErrorKind::arguments,
                    fmt::format("{} takes {} arguments ({} given)", op, expected, args.size()));
  }
}

double number(std::string_view op, const Json& args, std::size_t index, std::string_view name) {
  const Json& arg = args[index];
  if (!arg.is_number()) {
    throw CallError(ErrorKind::arguments,
                    fmt::format("{}: argument {} ({}) must be a number, not {}", op, index + 1,
                                name, arg.type_name()));
  }
  return arg.get<double>();
}

std::string_view text(std::string_view op, const Json& args, std::size_t index,
                      std::string_view name) {
  const Json& arg = args[index];
  if (!arg.is_string()) {
    throw CallError(ErrorKind::arguments, fmt::format("{}: argument {} ({}) must be a text, not {}",
                                                      op, index + 1, name, arg.type_name()));
  }
  return arg.get_ref<const std::string&>();
}

// A setting of `calculation` that is not a text matches no listed text; it gets a text that no
// listed one equals, so that the failure arises at the step that reads it, as for any other text.
std::string_view setting(const Json& arg, std::string& storage) {
  if (arg.is_string()) return arg.get_ref<const std::string&>();
  storage = arg.dump();
  return storage;
}

Numeric numeric(const Json& arg) {
  if (arg.is_number()) return Numeric(arg.get<double>());
  if (arg.is_string()) return Numeric(std::string_view(arg.get_ref<const std::string&>()));
  return Numeric::invalid();
}

Json limits(const ComponentLimits& l) {
  Json out = Json::object();
  out["lower"] = l.lower;
  out["upper"] = l.upper;
  return out;
}

Json calculation(const Api& api, const Json& args) {
  checkCount("calculation", args, 10);
  std::array<std::string, 6> storage;
  return toJson(api.calculation(setting(args[0], storage[0]), setting(args[1], storage[1]),
                                numeric(args[2]), numeric(args[3]), numeric(args[4]),
                                setting(args[5], storage[2]), setting(args[6], storage[3]),
                                setting(args[7], storage[4]), setting(args[8], storage[5]),
                                numeric(args[9])));
}

Json dispatch(const Api& api, std::string_view op, const Json& args) {
  if (op == "calculation") return calculation(api, args);
  if (op == "calc_imp_cap" || op == "calc_imp_ind") {
    checkCount(op, args, 3);
    const double f = number(op, args, 0, "f");
    const double value = number(op, args, 1, op == "calc_imp_cap" ? "C" : "L");
    const std::string_view unit = text(op, args, 2, "unit");
    return op == "calc_imp_cap" ? api.calc_imp_cap(f, value, unit)
                                : api.calc_imp_ind(f, value, unit);
  }
  if (op == "calc_back_cap" || op == "calc_back_ind") {
    checkCount(op, args, 5);
    const double f = number(op, args, 0, "f");
    const double imp_low = number(op, args, 1, "imp_low");
    const double imp_up = number(op, args, 2, "imp_up");
    const std::string_view unit = text(op, args, 3, "unit");
    const double pha_acc = number(op, args, 4, "pha_acc");
    return limits(op == "calc_back_cap" ? api.calc_back_cap(f, imp_low, imp_up, unit, pha_acc)
                                        : api.calc_back_ind(f, imp_low, imp_up, unit, pha_acc));
  }
  throw CallError(ErrorKind::arguments, fmt::format("unknown operation '{}'", op));
}

}  // namespace

std::string_view toString(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::value:
      return "value";
    case ErrorKind::zero_division:
      return "zero_division";
    case ErrorKind::missing_key:
      return "missing_key";
    case ErrorKind::arguments:
      return "arguments";
  }
  return "value";
}

void requireArray(std::string_view op, const Json& args) {
  if (!args.is_array()) {
    throw CallError(ErrorKind::arguments, fmt::format("{}: arguments must be a JSON array, not {}",
                                                      op, args.type_name()));
  }
}

Json callOperation(const Api& api, std::string_view op, const Json& args) {
  requireArray(op, args);
  return translatingFailures([&] { return dispatch(api, op, args); });
}

Json errorObject(const CallError& error) {
  Json out = Json::object();
  out["kind"] = toString(error.kind());
  out["message"] = error.what();
  return out;
}

Json toJson(const CalculationResult& r) {
  Json out = Json::object();
  const auto put = [&](const char* key, double value) {
    if (r.defined) {
      out[key] = value;
    } else {
      out[key] = kUndefined;
    }
  };
  put("imp_acc", r.imp_acc);
  put("abs_acc", r.abs_acc);
  put("abs_pha", r.abs_pha);
  put("upper", r.upper);
  put("lower", r.lower);
  put("pha_acc", r.pha_acc);
  put("abs_d", r.abs_d);
  return out;
}

}  // namespace app
