// SPDX-License-Identifier: MIT
#include "calcmod/Format.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

#include "calcmod/NumberText.h"

namespace calcmod {
namespace {

std::string nonFinite(double x) {
  if (std::isnan(x)) return "nan";
  return x < 0 ? "-inf" : "inf";
}

}  // namespace

namespace detail {

// The fixed-point text is the exact decimal expansion rounded halves to even; reading it back
// gives the nearest double. Neither step depends on the process locale.
double roundThroughText(double x, int decimals) {
  if (decimals < 0) throw std::invalid_argument("roundHalfEven: negative decimals");
  const std::string text = fmt::format("{:.{}f}", x, decimals);
  double out = x;
  fromChars(text.data(), text.data() + text.size(), out);
  return out;
}

}  // namespace detail

// fmt's "{}" is the shortest round trip, in exponent form below 1e-4 and from 1e16 on, and
// prints a whole value without a decimal part.
std::string formatShortest(double x) {
  std::string out = fmt::format("{}", x);
  if (std::isfinite(x) && out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

std::string formatConstant(double x) { return fmt::format("{}", x); }

std::string formatFixed(double x, int decimals, int width) {
  return fmt::format("{:{}.{}f}", x, width, decimals);
}

std::string formatTruncated(double x) {
  if (!std::isfinite(x)) return nonFinite(x);
  const double whole = std::trunc(x);
  return whole == 0 ? "0" : fmt::format("{:.0f}", whole);
}

std::string formatGeneral(double x) { return fmt::format("{:g}", x); }

}  // namespace calcmod
