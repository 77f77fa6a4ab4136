// SPDX-License-Identifier: MIT
#include "Cli.h"

// The status cli::run returns becomes the exit status of the process.
int main(int argc, char** argv) { return cli::run(argc, argv); }
