// SPDX-License-Identifier: MIT
#pragma once

#include "app/Budget.h"

namespace cli {

/// Prints a budget for people; answers the exit status.
int printBudget(const app::Budget& budget);

}  // namespace cli
