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

/// Appends `value` as compact JSON. Numbers print in their shortest form that reads back as the
/// same double (whole ones with ".0"), a number that is not finite as null, and bytes that are
/// not UTF-8 as U+FFFD.
void writeJson(const app::Json& value, std::string& out);

}  // namespace cli
