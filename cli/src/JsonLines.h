// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

#include "LineReader.h"
#include "app/Api.h"

namespace cli {

/// Answers one input line `{"op": NAME, "args": [...]}` with one output line, appended to `out`
/// with its line break: `{"result": VALUE}` or `{"error": {"kind": KIND, "message": TEXT}}`.
/// A line that is empty, too long, not JSON or not of that form gets kind "input"; an unknown
/// operation or arguments of the wrong form "arguments"; both messages begin "line N: ".
/// The model's failures keep their own kind and message. Never throws but for lack of memory.
void answerJsonLine(const app::Api& api, const Record& line, std::size_t maxLength,
                    std::string& out);

}  // namespace cli
