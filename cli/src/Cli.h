// SPDX-License-Identifier: MIT
#pragma once

namespace cli {

/// Runs the command-line tool and answers its exit status: 0 on success, 1 when the operation
/// fails or `calc` answers the failure record, 2 for a usage error.
int run(int argc, char** argv);

}  // namespace cli
