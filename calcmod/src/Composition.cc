// SPDX-License-Identifier: MIT
#include "calcmod/Composition.h"

namespace calcmod {

// Both overloads pass the work to detail::composeInline; this one first packs the six text
// arguments into a TextSettings.
Composition compose(std::string_view device, std::string_view r_source, double z, double f,
                    double v, std::string_view speed, std::string_view cable, std::string_view bias,
                    std::string_view mode, double temperature, const CompositionOptions& options) {
  return detail::composeInline(TextSettings::of(device, r_source, speed, cable, bias, mode), z, f,
                               v, temperature, options);
}

// Takes settings that are already built, so a caller with many points can build them once and
// reuse them.
Composition compose(const TextSettings& settings, double z, double f, double v, double temperature,
                    const CompositionOptions& options) {
  return detail::composeInline(settings, z, f, v, temperature, options);
}

}  // namespace calcmod
