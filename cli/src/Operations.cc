// SPDX-License-Identifier: MIT
#include "Operations.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "calcmod/CalcMod.h"

namespace cli {
namespace {

using app::CallError;
using app::ErrorKind;
using app::Json;

// Positional arguments of one model operation, of which the last few may be left out.
class Arguments {
 public:
  // Checking the count here lets the readers index required arguments without a test of their own.
  // `args` must be an array and must outlive this object, which keeps only a reference.
  Arguments(std::string_view op, const Json& args, std::size_t required, std::size_t total)
      : op_(op), args_(args) {
    if (args.size() < required || args.size() > total) {
      const std::string count =
          required == total ? fmt::format("{}", total) : fmt::format("{} to {}", required, total);
      throw CallError(ErrorKind::arguments,
                      fmt::format("{} takes {} arguments ({} given)", op, count, args.size()));
    }
  }

  double number(std::size_t i, std::string_view name) const {
    const Json& arg = args_[i];
    if (!arg.is_number()) wrongForm(i, name, "a number");
    return arg.get<double>();
  }

  // The view points into the JSON string itself, so it is valid only while the argument list
  // exists.
  std::string_view text(std::size_t i, std::string_view name) const {
    const Json& arg = args_[i];
    if (!arg.is_string()) wrongForm(i, name, "a text");
    return arg.get_ref<const std::string&>();
  }

  // Only a missing position gives the default; an explicit null is refused as the wrong form. With
  // 11 arguments to getAccuracy, positions 11 and 12 are both missing.
  bool flag(std::size_t i, std::string_view name, bool absent) const {
    if (i >= args_.size()) return absent;
    const Json& arg = args_[i];
    if (!arg.is_boolean()) wrongForm(i, name, "a boolean");
    return arg.get<bool>();
  }

  int wholeNumber(std::size_t i, std::string_view name) const {
    const Json& arg = args_[i];
    if (arg.is_number()) {
      // The range is tested before the cast because converting a double outside int's range is
      // undefined. So 100.0 gives 100, while 100.5 and 3e9 fall through to the error.
      const double value = arg.get<double>();  // 100 and 100.0 alike
      if (value == std::trunc(value) && value >= std::numeric_limits<int>::min() &&
          value <= std::numeric_limits<int>::max()) {
        return static_cast<int>(value);
      }
    }
    wrongForm(i, name, "a whole number");
  }

 private:
  // Being noreturn lets wholeNumber end without a return value. Positions are reported counting
  // from 1: a text at index 1 of getAccuracy reads "argument 2 (f) must be a number, not string".
  [[noreturn]] void wrongForm(std::size_t i, std::string_view name, std::string_view form) const {
    throw CallError(ErrorKind::arguments,
                    fmt::format("{}: argument {} ({}) must be {}, not {}", op_, i + 1, name, form,
                                args_[i].type_name()));
  }

  std::string_view op_;
  const Json& args_;
};

// JSON has no infinity or NaN: such a figure is a failure, never a null in place of a number.
double finite(double x) {
  if (!std::isfinite(x)) throw calcmod::ValueError("Result is not a finite number");
  return x;
}

// One figure that isn't finite fails the whole pair, so a caller never gets half a result.
Json pair(const std::pair<double, double>& p) {
  return Json::array({finite(p.first), finite(p.second)});
}

// Each operation reads its arguments in order, so that the first wrong one is reported.
Json getAccuracy(const Json& args) {
  const Arguments a("getAccuracy", args, 11, 13);
  const double z = a.number(0, "z");
  const double f = a.number(1, "f");
  const double v = a.number(2, "v");
  const std::string_view r_source = a.text(3, "r_source");
  const std::string_view range = a.text(4, "range");
  const std::string_view speed = a.text(5, "speed");
  const double temperature = a.number(6, "temperature");
  const std::string_view cable = a.text(7, "cable");
  const std::string_view bias = a.text(8, "bias");
  const std::string_view device = a.text(9, "device");
  const std::string_view mode = a.text(10, "mode");
  const bool generous = a.flag(11, "generous", false);
  const bool useKf = a.flag(12, "useKf", true);
  return pair(calcmod::getAccuracy(z, f, v, r_source, range, speed, temperature, cable, bias,
                                   device, mode, generous, useKf));
}

// Here range comes before r_source, the reverse of getAccuracy. Both are texts, so a swapped pair
// passes the form checks.
Json isValidMeasurementPoint(const Json& args) {
  const Arguments a("isValidMeasurementPoint", args, 5, 5);
  const double z = a.number(0, "z");
  const double f = a.number(1, "f");
  const double v = a.number(2, "v");
  const std::string_view range = a.text(3, "range");
  const std::string_view r_source = a.text(4, "r_source");
  return calcmod::isValidMeasurementPoint(z, f, v, range, r_source);
}

Json getVoltageRange(const Json& args) {
  const Arguments a("getVoltageRange", args, 3, 3);
  const std::string_view r_source = a.text(0, "r_source");
  const double z = a.number(1, "z");
  const double f = a.number(2, "f");
  const auto row = calcmod::getVoltageRange(r_source, z, f);
  // No matching row is a valid answer, given as null, not a failure.
  if (!row) return nullptr;
  const calcmod::VoltageRange& r = *row;
  Json out = Json::object();
  out["name"] = r.name;
  out["imp_l"] = r.imp_l;
  out["imp_h"] = r.imp_h;
  out["freq_l"] = r.freq_l;
  out["freq_h"] = r.freq_h;
  out["voltage_l"] = r.voltage_l;
  out["voltage_h"] = r.voltage_h;
  out["guaranteed"] = r.guaranteed;
  return out;
}

// Unlike in the other operations, r_source is a whole number here, and generous defaults to true
// where getAccuracy takes false.
Json getMinMaxFrequencyForSweepSettings(const Json& args) {
  const Arguments a("getMinMaxFrequencyForSweepSettings", args, 3, 4);
  const double voltage = a.number(0, "voltage");
  const double impedance = a.number(1, "impedance");
  const int r_source = a.wholeNumber(2, "r_source");
  const bool generous = a.flag(3, "generous", true);
  return pair(calcmod::getMinMaxFrequencyForSweepSettings(voltage, impedance, r_source, generous));
}

Json rangeToFloat(const Json& args) {
  const Arguments a("RangeToFloat", args, 1, 1);
  return calcmod::RangeToFloat(a.text(0, "designation"));
}

Json floatToRange(const Json& args) {
  const Arguments a("FloatToRange", args, 1, 1);
  return calcmod::FloatToRange(a.number(0, "value"));
}

using Operation = Json (*)(const Json& args);

struct ModelOperation {
  std::string_view name;
  Operation call;
};

// Names are matched exactly, capitals included. A new model operation needs a row here to be
// reachable, and its function repeats the name for its own error messages.
constexpr ModelOperation kTable[] = {
    {"getAccuracy", &getAccuracy},
    {"isValidMeasurementPoint", &isValidMeasurementPoint},
    {"getVoltageRange", &getVoltageRange},
    {"getMinMaxFrequencyForSweepSettings", &getMinMaxFrequencyForSweepSettings},
    {"RangeToFloat", &rangeToFloat},
    {"FloatToRange", &floatToRange},
};

// A null answer is no error: it tells callAny that the name belongs elsewhere.
Operation findModelOperation(std::string_view op) {
  for (const ModelOperation& m : kTable) {
    if (m.name == op) return m.call;
  }
  return nullptr;
}

}  // namespace

// Routes by name: the five analysis operations first, then the model table, and whatever is left,
// unknown names included, to app::callOperation.
Json callAny(const app::Api& api, std::string_view op, const Json& args) {
  const Operation model = findModelOperation(op);
  if (op == "assessment" || op == "component" || op == "budget" || op == "spans" ||
      op == "advise") {
    return app::callAnalysis(app::Analysis{}, op, args);
  }
  if (model == nullptr) return app::callOperation(api, op, args);
  // Must come before the model call, since Arguments counts and indexes the list on the assumption
  // that it is an array.
  app::requireArray(op, args);
  // The argument checks run inside the wrapper too. answerJsonLine catches only app::CallError, so
  // a calcmod::ValueError, such as the one finite throws, has to be dealt with here.
  return app::translatingFailures([&] { return model(args); });
}

}  // namespace cli
