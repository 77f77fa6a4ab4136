// SPDX-License-Identifier: MIT
// UTF-8 as the JSON readers check it.
#pragma once

#include <cstddef>
#include <string_view>

namespace app {

/// The length of the UTF-8 character of two to four bytes at `at` (no overlong forms, surrogates
/// or code points beyond U+10FFFF), or 0 where there is none.
inline std::size_t utf8Length(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  unsigned low = 0x80, high = 0xbf;  // the range of the second byte
  if (c >= 0xc2 && c <= 0xdf) {
    length = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    length = 3;
    if (c == 0xe0) low = 0xa0;
    if (c == 0xed) high = 0x9f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    length = 4;
    if (c == 0xf0) low = 0x90;
    if (c == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[at + k]);
    if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xbf)) return 0;
  }
  return length;
}

/// Whether the whole of `text` is UTF-8 by the same rules.
inline bool isUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
    } else if (const std::size_t length = utf8Length(text, i); length != 0) {
      i += length;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace app
