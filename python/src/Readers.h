// SPDX-License-Identifier: MIT
#pragma once

#include <pybind11/pybind11.h>

namespace lcrpy {

/// Adds `_read_sweep`, the readers of measured sweeps, to the module.
void addReaders(pybind11::module_& m);

}  // namespace lcrpy
