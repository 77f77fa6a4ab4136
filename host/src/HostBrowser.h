// SPDX-License-Identifier: MIT
#pragma once

#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "host/Host.h"

namespace host {

/// The largest request body the bridge reads; larger ones get 413.
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;

/// The page's files and the bridge over HTTP on 127.0.0.1 only. The bridge is POST /api/NAME with
/// a JSON array of arguments and the header X-Api-Token; only the server's own Host names and
/// Origin are let in.
class BrowserServer {
 public:
  /// Serves the files below `root` and the operations of `script`, guarded by `token`. `script`
  /// must outlive the server.
  BrowserServer(std::filesystem::path root, const ScriptInterface& script, std::string token);
  BrowserServer(const BrowserServer&) = delete;
  BrowserServer& operator=(const BrowserServer&) = delete;

  /// Listens on 127.0.0.1:`port`, or on a free port for 0; answers the port. Throws StartError
  /// when the port cannot be had.
  std::uint16_t bind(std::uint16_t port);

  /// Answers requests until stop(); call after bind(). False when serving failed.
  bool listen();

  /// Ends listen(); safe from any thread.
  void stop();

  /// The address to open: http://127.0.0.1:PORT/PAGE?token=TOKEN.
  std::string address(std::string_view page) const;

 private:
  httplib::Server::HandlerResponse screen(const httplib::Request& request,
                                          httplib::Response& response) const;
  void serveFile(const httplib::Request& request, httplib::Response& response) const;
  void callOperation(const httplib::Request& request, httplib::Response& response) const;
  bool allowedHost(std::string_view host) const;

  std::filesystem::path root_;
  const ScriptInterface& script_;
  std::string token_;
  std::uint16_t port_ = 0;
  int listening_socket_ = -1;
  std::atomic<bool> listening_ = false;
  std::atomic<bool> stop_requested_ = false;
  httplib::Server server_;
};

}  // namespace host
