// SPDX-License-Identifier: MIT
#include "host/Host.h"

#include <system_error>

namespace host {

std::filesystem::path programFolder() {
  std::error_code ec;
  // The link names the running executable, so the result does not depend on the working directory.
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw StartError("cannot find the program's own folder: " + ec.message());
  return program.parent_path();
}

void Host::createWindow(WindowSettings settings, ScriptInterface script) {
  // An absolute `page` would replace the folder here.
  settings.page = programFolder() / settings.page;
  std::error_code ec;
  // With `ec`, a failed lookup gives false instead of throwing, so it too ends in StartError.
  if (!std::filesystem::is_regular_file(settings.page, ec)) {
    throw StartError("the calculator page is missing: " + settings.page.string());
  }
  window_ = std::make_unique<Window>(Window{std::move(settings), std::move(script)});
}

int Host::start(Backend& backend, bool debug) {
  if (!window_) throw StartError("no window was created");
  return backend.run(*window_, debug);
}

}  // namespace host
