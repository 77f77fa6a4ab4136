// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "app/Analysis.h"

namespace app::detail {

/// The borders of the measurement ranges and voltage rows inside the request's axes, at its
/// settings: each border of the model's impedances and frequencies where the range or row of
/// the points on either side differs, in segments along the other axis.
std::vector<GridBorder> gridBorders(const GridRequest& request);

}  // namespace app::detail
