// SPDX-License-Identifier: MIT
#include "Present.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

#include "JsonText.h"
#include "Operations.h"
#include "Options.h"

namespace cli {

using app::Json;

std::string number(const Json& value) { return fmt::format("{}", value.get<double>()); }

void printRows(std::initializer_list<std::pair<std::string_view, std::string>> rows) {
  std::size_t width = 0;
  for (const auto& [label, value] : rows) width = std::max(width, label.size());
  for (const auto& [label, value] : rows) {
    std::printf("%-*.*s  %s\n", static_cast<int>(width), static_cast<int>(label.size()),
                label.data(), value.c_str());
  }
}

void printFailure(std::string_view command, std::string_view message) {
  std::fprintf(stderr, "%s: %.*s: %.*s\n", kProgram.data(), static_cast<int>(command.size()),
               command.data(), static_cast<int>(message.size()), message.data());
}

bool isFailureRecord(const Json& result) {
  return result.is_object() && result.contains("imp_acc") && result["imp_acc"].is_string();
}

int runSingle(std::string_view command, std::string_view op, const Json& args, bool json,
              const Printer& print) {
  const app::Api api;
  Json result;
  try {
    result = callAny(api, op, args);
  } catch (const app::CallError& e) {
    printFailure(command, e.what());
    return kFailure;
  }
  if (json) {
    std::string text;
    writeJson(result, text);
    std::printf("%s\n", text.c_str());
    return isFailureRecord(result) ? kFailure : 0;
  }
  return print(result);
}

int printCalculation(const Json& r) {
  if (isFailureRecord(r)) {
    printFailure("calc", "these settings have no accuracy statement (every figure is undefined)");
    return kFailure;
  }
  printRows({{"Impedance measurement accuracy", number(r["imp_acc"]) + " %"},
             {"Absolute impedance accuracy", number(r["abs_acc"]) + " %"},
             {"Phase measurement accuracy", number(r["pha_acc"]) + " \u00b0"},
             {"Absolute phase accuracy", number(r["abs_pha"]) + " \u00b0"},
             {"Absolute D accuracy", number(r["abs_d"])},
             {"Upper impedance limit", number(r["upper"]) + " \u03a9"},
             {"Lower impedance limit", number(r["lower"]) + " \u03a9"}});
  return 0;
}

int printReactance(const Json& ohms) {
  std::printf("%s \u03a9\n", number(ohms).c_str());
  return 0;
}

int printLimits(const Json& limits, const std::string& unit) {
  printRows({{"lower", number(limits["lower"]) + " " + unit},
             {"upper", number(limits["upper"]) + " " + unit}});
  return 0;
}

int printAccuracy(const Json& pair) {
  printRows({{"Absolute impedance accuracy", number(pair[0]) + " (fraction)"},
             {"Absolute phase accuracy", number(pair[1]) + " \u00b0"}});
  return 0;
}

int printValidity(const Json& valid) {
  std::printf("%s\n", valid.get<bool>() ? "valid" : "not valid");
  return 0;
}

int printVoltageRange(const Json& r) {
  if (r.is_null()) {
    std::printf("no voltage range\n");
    return 0;
  }
  printRows({{"row", r["name"].get<std::string>()},
             {"impedance", number(r["imp_l"]) + " to " + number(r["imp_h"]) + " \u03a9"},
             {"frequency", number(r["freq_l"]) + " to " + number(r["freq_h"]) + " Hz"},
             {"level", number(r["voltage_l"]) + " to " + number(r["voltage_h"]) + " V"}});
  return 0;
}

int printSweepLimits(const Json& pair) {
  printRows({{"min", number(pair[0]) + " Hz"}, {"max", number(pair[1]) + " Hz"}});
  return 0;
}

int printRange(const Json& value) {
  std::printf("%s\n", value.is_string() ? value.get<std::string>().c_str() : number(value).c_str());
  return 0;
}

}  // namespace cli
