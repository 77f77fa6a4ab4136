// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "app/JsonSurface.h"

namespace cli {

/// Calls operation `op` with the positional arguments `args` (a JSON array): one of the service's
/// five through its JSON surface, so that the page contract holds exactly, or one of the model
/// operations, whose trailing flags may be left out. Model results: `getAccuracy` and the sweep
/// limits a two-number array, `getVoltageRange` the row's eight fields or null,
/// `isValidMeasurementPoint` a boolean, the conversions a number or a text.
/// Throws app::CallError: "value", "zero_division", "missing_key" for the model's failures,
/// "arguments" for an unknown operation or arguments of the wrong count or form.
app::Json callAny(const app::Api& api, std::string_view op, const app::Json& args);

}  // namespace cli
