// SPDX-License-Identifier: MIT
// The browser back-end's handling of one request, as a connection does it (the same parser
// limits and rules, no sockets): the input is the raw bytes a client sends. Whatever arrives,
// the answer is nothing (the connection would wait for more) or one whole HTTP response; a
// crash, a sanitizer report, an exception or another answer is a fault.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "HostBridge.h"
#include "HostBrowser.h"

namespace {

namespace fs = std::filesystem;

// Control characters, which an echo of the request (say, an unknown operation's name in a JSON
// message) always carries escaped: the raw text comes back only when the file is served.
constexpr std::string_view kSecret =
    "SECRET\x01"
    "BESIDE\x01"
    "THE\x01"
    "PAGE";

// A page folder with two files, and a secret beside it that must never be served.
fs::path makeRoot() {
  const fs::path base = fs::temp_directory_path() / ("fuzz-http-" + std::to_string(getpid()));
  fs::create_directories(base / "dist" / "sub");
  std::ofstream(base / "secret.txt") << kSecret;
  std::ofstream(base / "dist" / "index.html") << "<!doctype html><title>page</title>";
  std::ofstream(base / "dist" / "sub" / "app.js") << "console.log(1);";
  return base / "dist";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const host::ScriptInterface script{
      {"echo", "fail"}, [](std::string_view op, const host::Json& args) -> host::Reply {
        if (op == "fail") return host::Failure{"value", "no such range"};
        return host::Payload{host::toText(args)};
      }};
  static const host::BrowserRules rules = [] {
    host::BrowserRules made(makeRoot(), script, "t0k");
    made.setPort(8080);
    return made;
  }();
  const std::string_view request(reinterpret_cast<const char*>(data), size);
  const std::string response = host::respondToBytes(rules, request);
  if (response.empty()) return 0;
  if (!response.starts_with("HTTP/1.")) std::abort();
  if (response.find("\r\n\r\n") == std::string::npos) std::abort();
  if (response.find(kSecret) != std::string::npos) std::abort();
  return 0;
}
