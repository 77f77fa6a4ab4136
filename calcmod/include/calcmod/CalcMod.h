// SPDX-License-Identifier: MIT
// The accuracy model: the instrument's accuracy tables and the rules that turn
// measurement settings into accuracy figures.
#pragma once

#include "calcmod/Borders.h"
#include "calcmod/Composition.h"
#include "calcmod/Designations.h"
#include "calcmod/Diagnostics.h"
#include "calcmod/Errors.h"
#include "calcmod/Evaluation.h"
#include "calcmod/Format.h"
#include "calcmod/Ranges.h"
#include "calcmod/Sweep.h"
#include "calcmod/Terms.h"
#include "calcmod/Uncertainty.h"
#include "calcmod/Voltage.h"
