// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace host {

using Json = nlohmann::ordered_json;

/// A failed call as the page receives it: a short kind ("value", "forbidden", ...) and a message.
struct Failure {
  std::string kind;
  std::string message;
};

/// A result already encoded for the page: JSON text, or binary data (`binary`), which reaches the
/// page as an ArrayBuffer.
struct Payload {
  std::string bytes;
  bool binary = false;
};

/// The answer to one call from the page: its encoded result, or a failure.
using Reply = std::variant<Payload, Failure>;

/// Answers a call of operation `op` with positional arguments `args` (a JSON array). May run on
/// any thread and concurrently; an exception it lets out becomes a failure of kind "internal".
using Handler = std::function<Reply(std::string_view op, const Json& args)>;

/// How a call's body became its arguments.
enum class BodyRead {
  ok,
  malformed,     ///< not JSON text
  out_of_range,  ///< well-formed JSON with a number beyond the range of a double
};

/// Reads a call's body, JSON text, into `args` (its value whatever it is); on any answer but ok,
/// `args` is left null.
using BodyReader = BodyRead (*)(std::string_view body, Json& args);

/// What the page's script may call: the names of the operations and the one handler for them.
/// A call naming any other operation fails without reaching the handler.
struct ScriptInterface {
  std::vector<std::string> operations;
  Handler handler;
  /// The reader of a call's body; nlohmann's parser when unset.
  BodyReader reader = nullptr;
};

/// The window and the page it shows. `page` is relative to the program's own folder.
struct WindowSettings {
  std::string title;
  std::filesystem::path page;
  int width = 800;
  int height = 600;
  bool fullscreen = false;
  int min_width = 0;
  int min_height = 0;
};

/// Start-up cannot go on (no display, no page, a port in use); the message is one line for the
/// user.
class StartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A window with its page and script interface, as a back-end receives it; `page` is absolute.
struct Window {
  WindowSettings settings;
  ScriptInterface script;
};

/// One way of showing the page. Implementations live in the host; get one from a load function.
class Backend {
 public:
  virtual ~Backend() = default;
  /// Shows `window` and runs the event loop until the user closes it (or the program is asked
  /// to stop); answers the exit status.
  virtual int run(const Window& window, bool debug) = 0;
};

/// Loads the WebKitGTK back-end: a native GTK window. Throws StartError when there is no display.
std::unique_ptr<Backend> loadWebKitGtkBackend();

/// Settings of the browser back-end.
struct BrowserOptions {
  std::uint16_t port = 0;  ///< 0 picks a free port
  bool open = true;        ///< open the user's browser at the page
};

/// Loads the browser back-end: the page and the bridge served on 127.0.0.1, until SIGINT or
/// SIGTERM.
std::unique_ptr<Backend> loadBrowserBackend(const BrowserOptions& options);

/// The folder of the running executable (links resolved).
std::filesystem::path programFolder();

/// The web-view host: one window, started on a chosen back-end.
class Host {
 public:
  /// Creates the window. Resolves `settings.page` against programFolder() and throws StartError
  /// when the page is not there, so that no blank window ever opens.
  void createWindow(WindowSettings settings, ScriptInterface script);

  /// Runs `backend` with the window until it is closed; answers the exit status (0 when the
  /// user closed it). Throws StartError when no window was created or the back-end cannot start.
  int start(Backend& backend, bool debug);

 private:
  std::unique_ptr<Window> window_;
};

}  // namespace host
