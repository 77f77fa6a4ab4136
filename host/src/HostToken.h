// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

/// Bytes of randomness in a token: 256 bits.
inline constexpr std::size_t kTokenBytes = 32;

/// A fresh token: kTokenBytes from the operating system's CSPRNG, as lower-case hex.
/// Throws std::system_error when the system has no randomness to give.
std::string randomToken();

/// Compares in time that depends only on the lengths, so that a wrong guess tells nothing about
/// how much of it was right.
bool constantTimeEquals(std::string_view a, std::string_view b) noexcept;

}  // namespace host
