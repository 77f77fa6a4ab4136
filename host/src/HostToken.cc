// SPDX-License-Identifier: MIT
#include "HostToken.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace host {

// Makes tokens as hex text and compares two strings without stopping at the first difference.
std::string randomToken() {
  std::array<unsigned char, kTokenBytes> bytes{};
  std::size_t filled = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
  // on from `filled`.
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  token.reserve(2 * bytes.size());
  for (const unsigned char byte : bytes) {
    // High half first: 0x3f becomes "3f".
    token += kHex[byte >> 4];
    token += kHex[byte & 0xf];
  }
  return token;
}

bool constantTimeEquals(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Differences accumulate in `diff`, which stays zero only if all bytes match.
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

}  // namespace host
