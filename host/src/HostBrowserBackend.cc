// SPDX-License-Identifier: MIT
// The browser back-end: the server on a free or given port, the user's browser opened at it,
// and an orderly end on SIGINT or SIGTERM.
#include <fcntl.h>
#include <fmt/core.h>
#include <pthread.h>
#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "HostBrowser.h"
#include "HostToken.h"

extern char** environ;

namespace host {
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

// Starts xdg-open on `file` with the signal mask `mask`, its output dropped (the user sees one
// line of ours instead); answers its process id, or -1.
pid_t openInBrowser(const std::filesystem::path& file, const sigset_t& mask) {
  std::string program = "xdg-open";
  std::string argument = file.string();
  char* argv[] = {program.data(), argument.data(), nullptr};
  // The browser must not inherit the blocked stop signals of the serving process.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setsigmask(&attributes, &mask);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return failed ? -1 : pid;
}

constexpr const char* kNoBrowser = "could not open a browser; open the address above";

// How long xdg-open may take to say that it found no browser; a later end (some openers wait
// for the browser) says nothing about that.
constexpr auto kOpenerVerdict = std::chrono::seconds(10);

// Whether the opener `pid` has ended, reaping it; `failed` tells whether it ended without success.
bool openerEnded(pid_t pid, bool& failed) {
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) != pid) return false;
  failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  return true;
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
    const auto opened = std::chrono::steady_clock::now();
    if (options_.open) {
      redirect.emplace(address);
      opener = redirect->path().empty() ? -1 : openInBrowser(redirect->path(), previous);
      if (opener < 0) std::fprintf(stderr, "%s\n", kNoBrowser);
    }

    // A short timeout lets the loop notice a server that stopped by itself, and the opener's end.
    const timespec poll_interval{0, 200'000'000};
    int received = -1;
    while (serving && received < 0) {
      received = sigtimedwait(&stop_signals, nullptr, &poll_interval);
      bool failed = false;
      if (opener > 0 && openerEnded(opener, failed)) {
        if (failed && std::chrono::steady_clock::now() - opened < kOpenerVerdict) {
          std::fprintf(stderr, "%s\n", kNoBrowser);
        }
        opener = -1;
      }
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
