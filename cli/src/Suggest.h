// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cli {

/// The candidate nearest to `word` by edits (a swap of two neighbours is one), when it is near
/// enough to be a slip of the keyboard: at most 2 edits and fewer than half of `word`'s letters.
std::optional<std::string> nearest(std::string_view word, std::span<const std::string> candidates);

}  // namespace cli
