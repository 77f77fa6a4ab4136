// SPDX-License-Identifier: MIT
#include "Cli.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace {

// The same bytes as on Linux: standard input and output in binary mode (no CRLF, no end at
// Ctrl+Z; a CR before a line break on input is dropped anyway), UTF-8 on the console (µ, Ω, °),
// and the terminal codes of the progress line understood. The manifest makes the arguments and
// file names UTF-8 too.
void prepareConsole() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(err, &mode)) SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  prepareConsole();
#endif
  return cli::run(argc, argv);
}
