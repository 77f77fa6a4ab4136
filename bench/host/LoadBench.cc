// SPDX-License-Identifier: MIT
// Not a test: the browser back-end of the real program under load on loopback. CLIENTS
// keep-alive clients call `calculation` for SECONDS (at most 2 000 000 calls) while SLOW
// connections stay open sending a header one byte at a time, and NON_READING connections each
// ask for the page's largest file and never read it (a receive buffer as small as the kernel
// allows; one the server cuts off is opened again at once, each is opened anew every 9 s).
// Prints calls per second, latency percentiles, errors, the calls slower than 100 ms, and the
// program's memory and descriptors before, during and after.
// Usage: load_bench [PROGRAM|-] [SECONDS] [CLIENTS] [SLOW] [NON_READING]
//   load_bench - 10 8 0 2000     the soak run: 2 000 clients that never read, 8 real ones
#include <arpa/inet.h>
#include <fmt/core.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr long kMaxCalls = 2'000'000;
constexpr long kMaxReopened = 2'000'000;

int connectTo(int port, int receive_buffer = 0) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  if (receive_buffer > 0) {
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  }
  // Bounds connect too, when the server's backlog is full.
  const timeval send_timeout{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof send_timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  const int yes = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  const timeval timeout{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  return fd;
}

bool sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads one response on a keep-alive connection; answers its status, or 0 when it failed.
int readResponse(int fd, std::string& buffer) {
  std::size_t header_end = std::string::npos;
  char chunk[8192];
  while ((header_end = buffer.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return 0;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  std::size_t length = 0;
  const auto at = buffer.find("Content-Length: ");
  if (at != std::string::npos && at < header_end) length = std::stoul(buffer.substr(at + 16));
  while (buffer.size() < header_end + 4 + length) {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return 0;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  const int status = std::stoi(buffer.substr(9, 3));
  buffer.erase(0, header_end + 4 + length);
  return status;
}

long rssKiB(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with(field)) return std::stol(line.substr(std::strlen(field) + 1));
  }
  return -1;
}

long descriptors(pid_t pid) {
  std::error_code ec;
  long count = 0;
  for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end;
       !ec && it != end; it.increment(ec)) {
    ++count;
  }
  return count;
}

struct Program {
  pid_t pid = -1;
  int port = 0;
  std::string token;
};

Program start(const std::string& path) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string program = path, a1 = "--backend", a2 = "browser", a3 = "--no-open";
  char* argv[] = {program.data(), a1.data(), a2.data(), a3.data(), nullptr};
  Program p;
  if (posix_spawn(&p.pid, program.c_str(), &actions, nullptr, argv, environ) != 0) {
    throw std::runtime_error("cannot start " + path);
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  char c = 0;
  while (text.find('\n') == std::string::npos && ::read(out[0], &c, 1) == 1) text += c;
  ::close(out[0]);
  // "The calculator is at http://127.0.0.1:PORT/index.html?token=TOKEN"
  const auto colon = text.find("127.0.0.1:");
  const auto token = text.find("token=");
  if (colon == std::string::npos || token == std::string::npos) {
    throw std::runtime_error("the program printed no address: " + text);
  }
  p.port = std::stoi(text.substr(colon + 10));
  p.token = text.substr(token + 6, 64);
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program =
      argc > 1 && std::string_view(argv[1]) != "-"
          ? argv[1]
          : (std::filesystem::canonical("/proc/self/exe").parent_path() / "../app/lcr-accuracy")
                .string();
  const int seconds = argc > 2 ? std::stoi(argv[2]) : 5;
  const int clients = argc > 3 ? std::stoi(argv[3]) : 8;
  const int slow_count = argc > 4 ? std::stoi(argv[4]) : 64;
  const int non_reading_count = argc > 5 ? std::stoi(argv[5]) : 0;

  Program p;
  try {
    p = start(program);
  } catch (const std::exception& e) {
    fmt::print(stderr, "load_bench: {}\n", e.what());
    return 1;
  }
  // Room for this side's connections; raised after the start, so the program keeps its own.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  const auto wanted = static_cast<rlim_t>(slow_count + non_reading_count + clients + 64);
  if (files.rlim_cur < wanted) {
    files.rlim_cur = std::min(wanted, files.rlim_max);
    setrlimit(RLIMIT_NOFILE, &files);
  }
  std::this_thread::sleep_for(200ms);
  const long rss_before = rssKiB(p.pid, "VmRSS:");
  const long fds_before = descriptors(p.pid);
  const std::string head = fmt::format(
      "POST /api/calculation HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nX-Api-Token: {}\r\n"
      "Content-Type: application/json\r\n",
      p.port, p.token);

  // The slow connections: each sends a request line, then a byte every half second; one that
  // the server closes (its header deadline) is opened again, so that SLOW stay open throughout.
  std::atomic<bool> done = false;
  std::atomic<long> reopened = 0;
  std::thread slow([&] {
    std::vector<int> fds(static_cast<std::size_t>(slow_count), -1);
    while (!done) {
      for (auto& fd : fds) {
        if (fd >= 0 && !sendAll(fd, "X")) {
          ::close(fd);
          fd = -1;
          ++reopened;
        }
        if (fd < 0 && (fd = connectTo(p.port)) >= 0)
          sendAll(fd, "POST /api/calculation HTTP/1.1\r\n");
      }
      std::this_thread::sleep_for(500ms);
    }
    for (const int fd : fds)
      if (fd >= 0) ::close(fd);
  });

  // The clients that never read: each asks for the largest file and leaves it unread.
  const std::string never_read =
      fmt::format("GET /index.bundle.js.map HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n\r\n", p.port);
  std::atomic<long> cut_off = 0;
  std::atomic<long> non_reading_open = 0;
  std::thread non_reading([&] {
    struct Client {
      int fd = -1;
      Clock::time_point opened;
    };
    std::vector<Client> all(static_cast<std::size_t>(non_reading_count));
    std::vector<pollfd> polled;
    long reopened_here = 0;
    while (!done && reopened_here < kMaxReopened) {
      const auto now = Clock::now();
      for (auto& client : all) {
        if (client.fd >= 0 && now - client.opened > 9s) {
          ::close(client.fd);
          client.fd = -1;
        }
        if (client.fd < 0 && !done) {
          client.fd = connectTo(p.port, 1024);
          client.opened = now;
          ++reopened_here;
          if (client.fd >= 0) sendAll(client.fd, never_read);
        }
      }
      // Those the server reset (or closed) are opened again on the next round.
      polled.clear();
      for (const auto& client : all) polled.push_back({client.fd, 0, 0});
      ::poll(polled.data(), polled.size(), 0);
      long open = 0;
      for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].fd >= 0 && (polled[i].revents & (POLLERR | POLLHUP)) != 0) {
          ::close(all[i].fd);
          all[i].fd = -1;
          ++cut_off;
        } else if (all[i].fd >= 0) {
          ++open;
        }
      }
      non_reading_open = open;
      std::this_thread::sleep_for(50ms);
    }
    for (const auto& client : all)
      if (client.fd >= 0) ::close(client.fd);
  });
  // Wait for the attack to be in full swing before the real clients come.
  for (int i = 0; i < 100 && non_reading_open < non_reading_count * 9 / 10; ++i) {
    std::this_thread::sleep_for(50ms);
  }
  std::this_thread::sleep_for(300ms);

  std::atomic<long> calls = 0;
  std::atomic<long> errors = 0;
  std::mutex mutex;
  std::vector<double> latencies;  // microseconds
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  std::vector<std::thread> workers;
  for (int c = 0; c < clients; ++c) {
    workers.emplace_back([&, c] {
      std::vector<double> mine;
      mine.reserve(200'000);
      int fd = connectTo(p.port);
      std::string buffer;
      long i = 0;
      while (Clock::now() < until && calls < kMaxCalls) {
        const std::string body =
            fmt::format(R"(["QUORIN","100R",{},{},0.5,"medium","1m","Voltage","AC",35])",
                        100 + (i * 37 + c) % 100000, 1000 + (i * 11) % 90000);
        ++i;
        const auto start = Clock::now();
        const bool sent =
            fd >= 0 &&
            sendAll(fd, head + fmt::format("Content-Length: {}\r\n\r\n", body.size()) + body);
        const int status = sent ? readResponse(fd, buffer) : 0;
        mine.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        ++calls;
        if (status != 200) {
          ++errors;
          if (fd >= 0) ::close(fd);
          fd = connectTo(p.port);
          buffer.clear();
        }
      }
      if (fd >= 0) ::close(fd);
      const std::lock_guard lock(mutex);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
    });
  }
  const auto began = Clock::now();
  // The program's memory and descriptors while the clients run.
  long rss_during = 0;
  long fds_during = 0;
  long non_reading_during = 0;
  while (Clock::now() < until) {
    std::this_thread::sleep_for(100ms);
    rss_during = std::max(rss_during, rssKiB(p.pid, "VmRSS:"));
    fds_during = std::max(fds_during, descriptors(p.pid));
    non_reading_during = std::max(non_reading_during, non_reading_open.load());
  }
  for (auto& worker : workers) worker.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
  done = true;
  slow.join();
  non_reading.join();
  std::this_thread::sleep_for(500ms);
  const long rss_after = rssKiB(p.pid, "VmRSS:");
  const long rss_peak = rssKiB(p.pid, "VmHWM:");
  kill(p.pid, SIGTERM);
  int status = 0;
  waitpid(p.pid, &status, 0);

  std::sort(latencies.begin(), latencies.end());
  const auto at = [&](double q) {
    return latencies.empty()
               ? 0.0
               : latencies[static_cast<std::size_t>(q * static_cast<double>(latencies.size() - 1))];
  };
  fmt::print(
      "load on the browser back-end: {} clients for {:.1f} s, {} slow connections open "
      "({} reopened after the header deadline)\n",
      clients, elapsed, slow_count, reopened.load());
  if (non_reading_count > 0) {
    fmt::print(
        "{} clients that never read (at most {} of them connected at once), {} cut off by the "
        "server\n",
        non_reading_count, non_reading_during, cut_off.load());
  }
  const auto over = std::ranges::count_if(latencies, [](double us) { return us > 100'000; });
  fmt::print("calls: {} ({:.0f} calls/s), errors: {}, slower than 100 ms: {}\n", calls.load(),
             static_cast<double>(calls.load()) / elapsed, errors.load(), over);
  fmt::print("latency: p50 {:.0f} µs, p99 {:.0f} µs, max {:.0f} µs\n", at(0.5), at(0.99),
             latencies.empty() ? 0.0 : latencies.back());
  fmt::print(
      "program RSS: {} KiB before, {} KiB at most during, {} KiB after (peak {} KiB); "
      "descriptors: {} before, {} at most during\n",
      rss_before, rss_during, rss_after, rss_peak, fds_before, fds_during);
  fmt::print("program ended with status {}\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return errors == 0 ? 0 : 1;
}
