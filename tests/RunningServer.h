// SPDX-License-Identifier: MIT
#pragma once

#include <httplib.h>

#include <filesystem>
#include <string>
#include <thread>

#include "HostBrowser.h"

namespace host {

// A BrowserServer on a free loopback port, serving in a thread for the life of the object.
class RunningServer {
 public:
  RunningServer(const std::filesystem::path& root, const ScriptInterface& script,
                std::string token = "7a3e9c1d5b2f4a6e8c0d1b3f5a7e9c2d", BrowserLimits limits = {})
      : token_(token),
        server_(root, script, std::move(token), limits),
        port_(server_.bind(0)),
        thread_([this] { server_.listen(); }) {}
  ~RunningServer() {
    server_.stop();
    thread_.join();
  }

  int port() const { return port_; }
  const std::string& token() const { return token_; }
  std::string hostHeader() const { return "127.0.0.1:" + std::to_string(port_); }

  // A client that sends what the page sends: the right Host (by connecting to it) and token.
  httplib::Client client() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_url_encode(false);
    client.set_tcp_nodelay(true);
    client.set_default_headers({{"X-Api-Token", token_}});
    // The library's 5 s would fail a sound call on a slow, loaded machine; a test that bounds
    // the answer on purpose sets its own.
    client.set_read_timeout(60, 0);
    client.set_write_timeout(60, 0);
    return client;
  }

 private:
  std::string token_;
  BrowserServer server_;
  int port_;
  std::thread thread_;
};

}  // namespace host
