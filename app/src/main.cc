// SPDX-License-Identifier: MIT
#include <fmt/core.h>
#include <host/Host.h>
#include <spdlog/cfg/env.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "PageBridge.h"
#include "app/Api.h"
#include "calcmod/CalcMod.h"

namespace {

constexpr int kUsageError = 2;

host::WindowSettings windowSettings() {
  host::WindowSettings settings;
  settings.title = "Accuracy Calculation Tool - 7QT204";
  settings.page = "web/dist/index.html";
  settings.width = 1500;
  settings.height = 1005;
  settings.fullscreen = false;
  settings.min_width = 1000;
  settings.min_height = 700;
  return settings;
}

}  // namespace

int main(int argc, char** argv) {
  // SPDLOG_LEVEL=debug shows the diagnostics; the program sets no level of its own.
  spdlog::cfg::load_env_levels();

  CLI::App cli{"Accuracy calculator for the PELKAR and QUORIN LCR meters.", "lcr-accuracy"};
  cli.set_version_flag("--version", std::string("lcr-accuracy ") + LCR_VERSION);
  std::string backend_name = "webkitgtk";
  std::uint16_t port = 0;
  bool no_open = false;
  cli.add_option("--backend", backend_name,
                 "webkitgtk: a desktop window (the default); browser: serve "
                 "the page on 127.0.0.1 for your own browser")
      ->check(CLI::IsMember({"webkitgtk", "browser"}));
  auto* port_option =
      cli.add_option("--port", port, "browser: the port on 127.0.0.1 (default: a free one)");
  auto* no_open_option =
      cli.add_flag("--no-open", no_open, "browser: print the address without opening a browser");
  bool browser = false;
  try {
    cli.parse(argc, argv);
    browser = backend_name == "browser";
    if (!browser && (port_option->count() > 0 || no_open_option->count() > 0)) {
      throw CLI::ValidationError("--port and --no-open go with --backend browser");
    }
  } catch (const CLI::Success& e) {  // --help, --version
    return cli.exit(e);
  } catch (const CLI::Error& e) {
    cli.exit(e);
    return kUsageError;
  }

  try {
    // 1. The host and its back-end; a missing display shows here, before anything else runs.
    host::Host host;
    std::unique_ptr<host::Backend> backend =
        browser ? host::loadBrowserBackend({.port = port, .open = !no_open})
                : host::loadWebKitGtkBackend();
    // 2. The accuracy model: its tables are constant data, complete before main runs.
    // 3. The one service object.
    const app::Api api;
    // 4. The window, with the service as the page's script interface.
    host.createWindow(windowSettings(), app::pageInterface(api));
    // 5, 6. The loop, until the window is closed.
    return host.start(*backend, /*debug=*/true);
  } catch (const std::exception& e) {
    // host::StartError and whatever else stops start-up: one line, no trace.
    fmt::print(stderr, "lcr-accuracy: {}\n", e.what());
    return 1;
  }
}
