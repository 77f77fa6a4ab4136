// SPDX-License-Identifier: MIT
// What readJson's roads (simdjson's parser, or nlohmann's where simdjson is not built) say
// about a line they refuse: the same words, whichever road read it.
#pragma once

#include <string>

namespace cli {

enum class JsonRefusal { no_value, too_deep, trailing_text, number, not_utf8, text, malformed };

std::string refusalReason(JsonRefusal refusal);

}  // namespace cli
