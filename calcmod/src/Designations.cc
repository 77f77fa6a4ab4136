// SPDX-License-Identifier: MIT
#include "calcmod/Designations.h"

#include <optional>

#include "calcmod/Errors.h"
#include "calcmod/Format.h"
#include "calcmod/NumberText.h"

namespace calcmod {
namespace {

// Converts range designations such as "10K" to numbers and back. Reading swaps the suffixes for
// exponent text and leaves the rest to the number reader, while writing picks a suffix by size and
// rounds, so a value need not survive the round trip.
constexpr double kKilo = 1e3;
constexpr double kMega = 1e6;

// The designation suffixes and what they become before the number is read.
struct Replacement {
  std::string_view from;
  std::string_view to;
};
// Matching is case-sensitive: a small "k" stays in the text, and the number reader then rejects
// it.
constexpr Replacement kReplacements[] = {{"R", ""}, {"K", "e3"}, {"MEG", "e6"}};

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    // Continues behind the inserted text, so a replacement is not itself searched again.
    at += to.size();
  }
  return text;
}

// Blanks around one plain decimal number, read by the program's one number reader.
bool readPlainNumber(std::string_view text, double& out) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  const std::optional<double> value = readNumber(text, NumberGrammar::plain);
  if (value) out = *value;
  return value.has_value();
}

}  // namespace

// "100K" becomes "100e3" and reads as 100000; "1KK" becomes "1e3e3", which is no number and
// throws.
double RangeToFloat(std::string_view designation) {
  std::string text(designation);
  for (const Replacement& r : kReplacements) text = replaceAll(std::move(text), r.from, r.to);
  double value = 0;
  if (!readPlainNumber(text, value)) {
    throw ValueError("Invalid range designation \"" + std::string(designation) + "\"");
  }
  return value;
}

// The suffix is chosen before rounding: 1500 is divided to 1.5 and gives "2K", and 0.3 keeps its
// decimal as "0.3R".
std::string FloatToRange(double value) {
  if (value < 1) return formatFixed(value, 1) + "R";
  if (value < kKilo) return formatFixed(value, 0) + "R";
  if (value < kMega) return formatFixed(value / kKilo, 0) + "K";
  return formatFixed(value / kMega, 0) + "MEG";
}

}  // namespace calcmod
