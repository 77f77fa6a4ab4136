// SPDX-License-Identifier: MIT
// The one number reader and the tool's quantities. Whatever the text: no crash or undefined
// behaviour (exponents of any size), a finite answer, the same double as strtod gives where both
// read the text, a JSON number the same as the plain one, and a prefix the same as its exponent.
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Quantity.h"
#include "calcmod/NumberText.h"

using calcmod::NumberGrammar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (NumberGrammar g : {NumberGrammar::json, NumberGrammar::plain}) {
    if (calcmod::numberLength(text, g) > text.size()) std::abort();
  }
  const std::optional<double> plain = calcmod::readNumber(text, NumberGrammar::plain);
  const std::optional<double> json = calcmod::readNumber(text, NumberGrammar::json);
  if (plain && !std::isfinite(*plain)) std::abort();
  if (json && (!plain || *json != *plain)) std::abort();
  if (plain && *plain != 0 && text.find_first_of("\0", 0, 1) == std::string::npos) {
    errno = 0;
    char* end = nullptr;
    const double reference = std::strtod(text.c_str(), &end);
    // strtod reads hexadecimal and words too; compare only where it read the same text.
    if (end == text.c_str() + text.size() && errno == 0 && reference != *plain) std::abort();
  }
  const std::optional<double> quantity = cli::parseQuantity(text);
  if (quantity && !std::isfinite(*quantity)) std::abort();
  if (plain) {
    const std::optional<double> kilo = cli::parseQuantity(text + "k");
    if (kilo != calcmod::readNumber(text, NumberGrammar::plain, 3)) std::abort();
  }
  return 0;
}
