// SPDX-License-Identifier: MIT
#include "calcmod/Evaluation.h"

#include <string>

#include "calcmod/Composition.h"
#include "calcmod/Diagnostics.h"
#include "calcmod/Format.h"

namespace calcmod {
namespace {

constexpr double kPercent = 100;

// In AC mode a value error of the selection or of the basic accuracy means that the point has no
// accuracy figure; every later failure is the caller's.
bool noAccuracyFigure(const Composition& c) {
  return (c.stage == Stage::accuracyRange || c.stage == Stage::basicAccuracy) &&
         faultKind(c.fault) == FaultKind::value;
}

}  // namespace

std::pair<double, double> getAccuracy(double z, double f, double v, std::string_view r_source,
                                      std::string_view range, std::string_view speed,
                                      double temperature, std::string_view cable,
                                      std::string_view bias, std::string_view device,
                                      std::string_view mode, bool generous, bool useKf) {
  const Composition c = compose(device, r_source, z, f, v, speed, cable, bias, mode, temperature,
                                {.generous = generous,
                                 .useKf = useKf,
                                 .phaseFloor = true,
                                 .range = range,
                                 .stopAtNoGuarantee = true,
                                 .stepLines = true});
  if (c.stopped) return {0, 0};  // no guaranteed accuracy
  if (!c.ok()) {
    if (mode == "AC" && noAccuracyFigure(c)) {
      printLine("Measured impedance (" + formatShortest(z) + ") / frequency (" + formatGeneral(f) +
                ") combination out of range. Setting accuracy to 0.");
      return {0, 0};
    }
    throwFault(c.fault, c.context);
  }
  return {c.abs_acc / kPercent, c.abs_pha};
}

}  // namespace calcmod
