// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/JsonSurface.h"

namespace cli {

/// Lines nested deeper than this are refused before anything recursive reads them: the service's
/// own limit on an argument list, plus the line's object around it.
inline constexpr std::size_t kMaxJsonDepth = app::kMaxArgumentDepth + 1;

/// Reads a request line as JSON (UTF-8 and escapes checked, nesting bounded by kMaxJsonDepth),
/// with the number kinds the general parser gives: integers that fit 64 bits as integers, others
/// as doubles. Answers false with the reason in `error` for text that is not JSON, and for a
/// number that does not fit a double (1e999).
bool readJson(std::string_view text, app::Json& out, std::string& error);

/// readJson by nlohmann's event parser: readJson itself where simdjson is not built (the Windows
/// tool), and beside it elsewhere, so that the two roads can be compared.
bool readJsonByEvents(std::string_view text, app::Json& out, std::string& error);

/// The arguments of a `calculation` line, viewing the line's text.
struct CalculationRequest {
  std::string_view device, src_imp;
  app::Numeric imp = 0.0, freq = 0.0, test_volt = 0.0;
  std::string_view speed, cable, bias, mode;
  app::Numeric temperature = 0.0;
};

/// Reads a line of exactly the form {"op": "calculation", "args": [...]} whose six settings are
/// texts of printable ASCII without escapes and whose four numeric settings are JSON numbers that
/// fit a double or such texts, without recursion. Answers false for any other line, which then
/// takes the general road (readJson); a true answer holds the same values as the general road would
/// read. Kept beside readJson because it reads the common line in about two thirds of the time.
bool readCalculationRequest(std::string_view text, CalculationRequest& out);

}  // namespace cli
