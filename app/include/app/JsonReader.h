// SPDX-License-Identifier: MIT
// The reader of a call's JSON text: the values nlohmann's parser gives, with its numbers read by
// the one number reader (calcmod/NumberText.h) instead of the C library's strtod, which in the
// WebAssembly core emulates 128-bit arithmetic in software and cost a third of a call.
#pragma once

#include <string_view>

#include "app/JsonWriter.h"

namespace app {

/// Why readJson gave no value.
enum class JsonRead {
  ok,
  malformed,     ///< not one JSON value (with white space around it)
  out_of_range,  ///< a well-formed number beyond the largest double (1e999)
  too_deep,      ///< arrays and objects nested more than the limit
};

/// Reads `text`, one JSON value, into `out`, accepting and refusing exactly what
/// nlohmann::ordered_json::parse does: the same values and kinds of number (integers that fit
/// 64 bits as unsigned or, with a minus, signed integers; others as the nearest double), a
/// leading byte-order mark skipped, strings checked as UTF-8, a repeated key's last value in its
/// first place. One difference: a NUL byte is malformed, where nlohmann's parser takes it for the
/// text's end and ignores what follows. The first fault in the text decides the answer; nesting
/// beyond `maxDepth` is too_deep. On any answer but ok, `out` is null. Throws only on allocation
/// failure.
JsonRead readJson(std::string_view text, Json& out, int maxDepth);

}  // namespace app
