// SPDX-License-Identifier: MIT
// The calculator core of the static page: a call of the program's bridge, answered as the
// program answers POST /api/NAME (status, JSON text or binary body, failures as
// {"error": {"kind", "message"}}), without a server.
#pragma once

#include <string>
#include <string_view>

namespace core {

struct Reply {
  int status = 200;
  bool binary = false;
  std::string body;
  /// The model's debug and printed lines of the call ("debug: ..." and "printed: ...", one a
  /// line), while keepLines is on; else empty.
  std::string lines;
};

/// Answers operation `op` with `body`, the JSON array of its arguments. Never throws.
Reply call(std::string_view op, std::string_view body) noexcept;

/// Whether the model's lines are kept for the reply, all of them (debug level), instead of going
/// to the process's log at its level and to standard output.
void keepLines(bool keep);

}  // namespace core
