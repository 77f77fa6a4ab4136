// SPDX-License-Identifier: MIT
#include "HostBrowser.h"

#include <fmt/core.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "HostBridge.h"
#include "HostFiles.h"
#include "HostToken.h"

extern char** environ;

namespace host {
namespace {

using httplib::Request;
using httplib::Response;
using HandlerResponse = httplib::Server::HandlerResponse;

constexpr const char* kLoopback = "127.0.0.1";

// The page may load and call only what comes from its own origin.
constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

struct StatusRow {
  int status;
  std::string_view kind;
  std::string_view message;
};

// The failure of each error status that the library answers by itself.
inline constexpr StatusRow kStatusFailures[] = {
    {400, kinds::bad_request, "the request is malformed"},
    {403, kinds::forbidden, "the request is refused"},
    {404, kinds::not_found, "no such file or operation"},
    {405, kinds::method_not_allowed, "the method is not allowed here"},
    {413, kinds::too_large, "the request body is larger than 64 KiB"},
};
static_assert(kMaxBodyBytes == 64 * 1024, "the 413 message states the limit");

void setFailure(Response& response, int status, std::string_view kind, std::string_view message) {
  const Json body = {{"error", {{"kind", kind}, {"message", message}}}};
  response.status = status;
  response.set_content(toText(body), "application/json");
}

int statusOf(const Failure& failure) {
  if (failure.kind == kinds::unknown_operation) return 404;
  if (failure.kind == kinds::internal) return 500;
  return 400;
}

std::optional<std::string> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

BrowserServer::BrowserServer(std::filesystem::path root, const ScriptInterface& script,
                             std::string token)
    : root_(std::move(root)), script_(script), token_(std::move(token)) {
  server_.set_payload_max_length(kMaxBodyBytes);
  // The library's default, SO_REUSEPORT, would let a second server share a taken port and take
  // over part of its connections; SO_REUSEADDR alone only allows a quick restart. Answers are
  // small and written in parts, so they go out without waiting for acknowledgements.
  server_.set_socket_options([this](socket_t sock) {
    const int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    listening_socket_ = sock;
  });
  server_.set_default_headers({
      {"Cache-Control", "no-store"},
      {"X-Content-Type-Options", "nosniff"},
      {"Content-Security-Policy", kContentSecurityPolicy},
      {"Referrer-Policy", "no-referrer"},
  });
  server_.set_pre_routing_handler(
      [this](const Request& request, Response& response) { return screen(request, response); });
  server_.Post(R"(/api/([^/]+))", [this](const Request& request, Response& response) {
    callOperation(request, response);
  });
  // Fills in the body of the statuses the library answers by itself (404, 413, ...).
  server_.set_error_handler(
      httplib::Server::HandlerWithResponse([](const Request&, Response& response) {
        if (!response.body.empty()) return HandlerResponse::Unhandled;
        for (const auto& row : kStatusFailures) {
          if (row.status == response.status) {
            setFailure(response, row.status, row.kind, row.message);
            return HandlerResponse::Handled;
          }
        }
        setFailure(response, response.status, kinds::internal,
                   fmt::format("the request failed ({})", response.status));
        return HandlerResponse::Handled;
      }));
}

std::uint16_t BrowserServer::bind(std::uint16_t port) {
  const int bound = port == 0 ? server_.bind_to_any_port(kLoopback)
                              : (server_.bind_to_port(kLoopback, port) ? port : -1);
  if (bound <= 0) {
    throw StartError(
        fmt::format("cannot listen on {}:{}: the port is in use or not allowed", kLoopback, port));
  }
  // The library listens with a backlog of 5, and a browser opening its six connections at once
  // would see some refused and retried a second later; listening again raises the backlog.
  ::listen(listening_socket_, SOMAXCONN);
  port_ = static_cast<std::uint16_t>(bound);
  return port_;
}

bool BrowserServer::listen() {
  listening_ = true;
  const bool served = stop_requested_ || server_.listen_after_bind();
  listening_ = false;
  return served;
}

void BrowserServer::stop() {
  stop_requested_ = true;
  // The library ignores a stop that comes before its accept loop has begun.
  while (listening_ && !server_.is_running()) std::this_thread::yield();
  server_.stop();
}

std::string BrowserServer::address(std::string_view page) const {
  return fmt::format("http://{}:{}/{}?token={}", kLoopback, port_, page, token_);
}

bool BrowserServer::allowedHost(std::string_view host) const {
  // A fixed allow-list stops DNS rebinding: a foreign name pointed at 127.0.0.1 keeps its name.
  for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) {
    if (host == fmt::format("{}:{}", name, port_)) return true;
  }
  return false;
}

HandlerResponse BrowserServer::screen(const Request& request, Response& response) const {
  const std::string host = request.get_header_value("Host");
  if (!allowedHost(host)) {
    setFailure(response, 403, kinds::forbidden, "the Host header names another server");
    return HandlerResponse::Handled;
  }
  if (request.has_header("Origin") && request.get_header_value("Origin") != "http://" + host) {
    setFailure(response, 403, kinds::forbidden, "requests from another origin are refused");
    return HandlerResponse::Handled;
  }
  if (request.path.starts_with("/api/")) {
    if (request.method != "POST") {
      response.set_header("Allow", "POST");
      setFailure(response, 405, kinds::method_not_allowed, "the bridge takes only POST");
      return HandlerResponse::Handled;
    }
    if (!constantTimeEquals(request.get_header_value("X-Api-Token"), token_)) {
      setFailure(response, 403, kinds::forbidden, "the X-Api-Token header is missing or wrong");
      return HandlerResponse::Handled;
    }
    return HandlerResponse::Unhandled;
  }
  if (request.method != "GET" && request.method != "HEAD") {
    response.set_header("Allow", "GET, HEAD");
    setFailure(response, 405, kinds::method_not_allowed, "the page's files are read-only");
    return HandlerResponse::Handled;
  }
  serveFile(request, response);
  return HandlerResponse::Handled;
}

void BrowserServer::serveFile(const Request& request, Response& response) const {
  const auto file = resolveStaticPath(root_, request.path);
  const auto content = file ? readFile(*file) : std::nullopt;
  if (!content) {
    setFailure(response, 404, kinds::not_found, "no such file");
    return;
  }
  response.set_content(*content, std::string(contentType(*file)));
}

void BrowserServer::callOperation(const Request& request, Response& response) const {
  const Json args = Json::parse(request.body, nullptr, /*allow_exceptions=*/false);
  if (!args.is_array()) {
    setFailure(response, 400, kinds::bad_request,
               "the body must be a JSON array of the operation's arguments");
    return;
  }
  const Reply reply = dispatch(script_, request.matches[1].str(), args);
  if (const auto* result = std::get_if<Payload>(&reply)) {
    response.set_content(result->bytes,
                         result->binary ? "application/octet-stream" : "application/json");
    return;
  }
  const auto& failure = std::get<Failure>(reply);
  setFailure(response, statusOf(failure), failure.kind, failure.message);
}

namespace {

// A private file (mode 0600) that sends the browser on to the address, so that the token is
// never on a command line that any user can read in the process list.
class RedirectFile {
 public:
  explicit RedirectFile(const std::string& address) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::filesystem::path folder = runtime && *runtime
                                             ? std::filesystem::path(runtime)
                                             : std::filesystem::temp_directory_path();
    std::string name = (folder / "lcr-accuracy-XXXXXX.html").string();
    const int fd = mkstemps(name.data(), static_cast<int>(std::string_view(".html").size()));
    if (fd < 0) return;
    const std::string html = fmt::format(
        "<!doctype html><meta charset=\"utf-8\"><meta http-equiv=\"refresh\" content=\"0; "
        "url={0}\"><title>Accuracy calculator</title><a href=\"{0}\">Open the calculator</a>\n",
        address);
    const bool written = ::write(fd, html.data(), html.size()) == static_cast<ssize_t>(html.size());
    ::close(fd);
    if (written) {
      path_ = name;
    } else {
      std::error_code ec;
      std::filesystem::remove(name, ec);
    }
  }
  ~RedirectFile() {
    if (!path_.empty()) {
      std::error_code ec;
      std::filesystem::remove(path_, ec);
    }
  }
  RedirectFile(const RedirectFile&) = delete;
  RedirectFile& operator=(const RedirectFile&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Starts xdg-open on `file` with the signal mask `mask`; answers its process id, or -1.
pid_t openInBrowser(const std::filesystem::path& file, const sigset_t& mask) {
  std::string program = "xdg-open";
  std::string argument = file.string();
  char* argv[] = {program.data(), argument.data(), nullptr};
  // The browser must not inherit the blocked stop signals of the serving process.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setsigmask(&attributes, &mask);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  return failed ? -1 : pid;
}

class BrowserBackend final : public Backend {
 public:
  explicit BrowserBackend(const BrowserOptions& options) : options_(options) {}

  int run(const Window& window, bool /*debug: the browser has its own tools*/) override {
    const auto& page = window.settings.page;
    BrowserServer server(page.parent_path(), window.script, randomToken());
    server.bind(options_.port);
    const std::string address = server.address(page.filename().string());

    // Blocked before the serving threads start, so that they inherit the mask and the signals
    // reach only the wait below.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &stop_signals, &previous);

    std::atomic<bool> serving = true;
    std::thread listener([&] {
      if (!server.listen()) spdlog::error("serving the page stopped: the socket failed");
      serving = false;
    });

    std::fprintf(stdout, "The calculator is at %s\nCtrl+C ends the program.\n", address.c_str());
    std::fflush(stdout);
    std::optional<RedirectFile> redirect;
    pid_t opener = -1;
    if (options_.open) {
      redirect.emplace(address);
      opener = redirect->path().empty() ? -1 : openInBrowser(redirect->path(), previous);
      if (opener < 0) spdlog::warn("could not start xdg-open; open the address above yourself");
    }

    // A short timeout lets the loop notice a server that stopped by itself.
    const timespec poll_interval{0, 200'000'000};
    int received = -1;
    while (serving && received < 0) {
      received = sigtimedwait(&stop_signals, nullptr, &poll_interval);
    }
    server.stop();
    listener.join();
    if (opener > 0) waitpid(opener, nullptr, WNOHANG);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return received > 0 ? 0 : 1;
  }

 private:
  BrowserOptions options_;
};

}  // namespace

std::unique_ptr<Backend> loadBrowserBackend(const BrowserOptions& options) {
  return std::make_unique<BrowserBackend>(options);
}

}  // namespace host
