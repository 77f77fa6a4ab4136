// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>
#include <variant>

namespace app {

/// A numeric setting as the page may send it: a number, a numeric text, or something that is
/// neither (a boolean or null from JSON), which never converts.
class Numeric {
 public:
  Numeric(double number) noexcept : value_(number) {}
  Numeric(std::string_view text) noexcept : value_(text) {}
  Numeric(const char* text) noexcept : value_(std::string_view(text)) {}
  /// A value that never converts to a number.
  static Numeric invalid() noexcept { return Numeric(std::monostate{}); }

  /// The number, or nothing when this is not a number or a numeric text: optional white space
  /// around a sign, digits with an optional point and an optional exponent, or the words for
  /// infinity and not-a-number.
  bool toDouble(double& out) const noexcept {
    if (const double* number = std::get_if<double>(&value_)) {
      out = *number;
      return true;
    }
    return textToDouble(out);
  }

 private:
  explicit Numeric(std::monostate) noexcept : value_(std::monostate{}) {}
  bool textToDouble(double& out) const noexcept;
  std::variant<double, std::string_view, std::monostate> value_;
};

/// The answer of `calculation`: seven rounded figures, or the failure record in which every
/// field reads "undefined" (`defined` false, the numbers meaningless).
struct CalculationResult {
  bool defined = false;
  double imp_acc = 0;  ///< impedance measurement accuracy, percent, 3 decimals
  double abs_acc = 0;  ///< absolute impedance accuracy, percent, 3 decimals
  double abs_pha = 0;  ///< absolute phase accuracy, degrees, 3 decimals
  double upper = 0;    ///< upper impedance limit, ohms, 3 decimals
  double lower = 0;    ///< lower impedance limit, ohms, 3 decimals
  double pha_acc = 0;  ///< phase measurement accuracy, degrees, 5 decimals
  double abs_d = 0;    ///< absolute accuracy of the dissipation factor, 5 decimals

  /// The failure record.
  static constexpr CalculationResult undefined() noexcept { return {}; }
};

/// Lower and upper capacitance or inductance limits, in the unit asked for.
struct ComponentLimits {
  double lower = 0;
  double upper = 0;
};

/// The calculator service: the page's five operations. Stateless; calls may overlap.
class Api {
 public:
  /// Capacitive reactance magnitude in ohms (3 decimals) of `C` farads at `f` hertz; `unit` is
  /// not used. Throws calcmod::ZeroDivisionError when f · C is zero.
  double calc_imp_cap(double f, double C, std::string_view unit) const;

  /// Inductive reactance magnitude in ohms (3 decimals) of `L` henries at `f` hertz.
  double calc_imp_ind(double f, double L, std::string_view unit) const;

  /// Capacitances belonging to the impedance limits (ohms) and phase accuracy (degrees) at `f`
  /// hertz, in "mF", "µF", "nF" or "pF" (3 decimals) or else in farads, unrounded.
  /// Throws calcmod::ZeroDivisionError for a zero divisor.
  ComponentLimits calc_back_cap(double f, double imp_low, double imp_up, std::string_view unit,
                                double pha_acc) const;

  /// Inductances belonging to the impedance limits and phase accuracy, in "µH", "mH", "H" or
  /// "nH" (3 decimals) or else in henries, unrounded. Throws calcmod::ZeroDivisionError at f == 0.
  ComponentLimits calc_back_ind(double f, double imp_low, double imp_up, std::string_view unit,
                                double pha_acc) const;

  /// The accuracy statement for one measurement point. Never throws: any failure on the way,
  /// and any figure that is not finite, gives the failure record.
  CalculationResult calculation(std::string_view device, std::string_view src_imp, Numeric imp,
                                Numeric freq, Numeric test_volt, std::string_view speed,
                                std::string_view cable, std::string_view bias,
                                std::string_view mode, Numeric temperature) const noexcept;
};

}  // namespace app
