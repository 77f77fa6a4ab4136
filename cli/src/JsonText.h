// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "app/JsonSurface.h"

namespace cli {

/// Reads the common form of a request line quickly: JSON whose texts are printable ASCII without
/// escapes, whose numbers fit a double, without repeated keys or deep nesting. Answers false for
/// anything else, valid or not, which the general parser then reads; a true answer gives the same
/// value as the general parser would.
bool readSimpleJson(std::string_view text, app::Json& out);

/// The arguments of a `calculation` line, viewing the line's text.
struct CalculationRequest {
  std::string_view device, src_imp;
  double imp, freq, test_volt;
  std::string_view speed, cable, bias, mode;
  double temperature;
};

/// Reads a line of exactly the form {"op": "calculation", "args": [...]} whose six settings are
/// texts as readSimpleJson takes them and whose four numeric settings are JSON numbers. Answers
/// false for any other line, which then takes the general road.
bool readCalculationRequest(std::string_view text, CalculationRequest& out);

/// Appends a number as writeJson does.
void writeJsonNumber(double x, std::string& out);

/// Appends `value` as compact JSON. Numbers print in their shortest form that reads back as the
/// same double (whole ones with ".0"), a number that is not finite as null, and bytes that are
/// not UTF-8 as U+FFFD.
void writeJson(const app::Json& value, std::string& out);

}  // namespace cli
