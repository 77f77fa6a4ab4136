// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cli {

/// Reads a number as a person types it on the command line: a plain decimal number, then
/// optionally an SI prefix (f p n u µ m k K M G T, or meg in any case) and one of `units`
/// ("10k", "4.7u", "2.2meg", "10kOhm", "1 kHz"). Answers nothing for any other text, and for
/// infinities and not-a-number.
std::optional<double> parseQuantity(std::string_view text,
                                    std::span<const std::string_view> units = {});

/// Why parseQuantity reads nothing from `text`: "cannot read "x" as a number", or that it is a
/// number beyond the range of a double ("1e999").
std::string unreadableQuantity(std::string_view text, std::span<const std::string_view> units = {});

}  // namespace cli
