// SPDX-License-Identifier: MIT
#pragma once

namespace cli {

/// Runs the command-line tool and answers its exit status (kExitStatuses in Options.h says which).
int run(int argc, char** argv);

}  // namespace cli
