// SPDX-License-Identifier: MIT
// The browser back-end under hostile or careless clients: deep nesting, bodies without a length,
// slow, idle and non-reading connections, a stop with calls in flight, oversized headers, many
// ranges.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "HostBridge.h"
#include "HostBrowser.h"
#include "RunningServer.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A raw loopback connection, for what no well-behaved client sends.
class RawConnection {
 public:
  // A receive buffer of `receive_buffer` bytes (0: the system's) keeps an answer the client does
  // not read with the server rather than in this side's kernel.
  explicit RawConnection(int port, int receive_buffer = 0)
      : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    if (receive_buffer > 0) {
      setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // Bounds every read, so that a server that never answers fails the test instead of hanging it.
    const timeval timeout{5, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // What the server sends until it closes the connection or falls silent for the read timeout.
  std::string receiveAll() {
    std::string all;
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return all;
      all.append(chunk, static_cast<std::size_t>(n));
    }
  }
  // One answer on a connection kept alive: up to the end of the body its length gives.
  std::string receiveOne() {
    std::string got;
    char chunk[4096];
    std::size_t header_end = std::string::npos;
    std::size_t length = 0;
    while (header_end == std::string::npos || got.size() < header_end + 4 + length) {
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return got;
      got.append(chunk, static_cast<std::size_t>(n));
      if (header_end == std::string::npos &&
          (header_end = got.find("\r\n\r\n")) != std::string::npos) {
        const auto at = got.find("Content-Length: ");
        if (at < header_end) length = std::stoul(got.substr(at + 16));
      }
    }
    return got;
  }
  // Whether the server ends the connection within 5 s, sending nothing more.
  bool ends() const {
    pollfd polled{fd_, POLLIN, 0};
    char c = 0;
    return ::poll(&polled, 1, 5000) == 1 && ::recv(fd_, &c, 1, MSG_PEEK) <= 0;
  }
  // Whether the server has closed the connection, by a reset or by a shutdown, without waiting.
  // A session cut off before it began its answer is shut down, not reset: under load the
  // server can make room with one whose request it has not read yet.
  bool closed() const {
    pollfd polled{fd_, POLLIN | POLLRDHUP, 0};
    return ::poll(&polled, 1, 0) == 1 && (polled.revents & (POLLERR | POLLHUP | POLLRDHUP)) != 0;
  }
  // The first line the server answers ("HTTP/1.1 403 Forbidden"), or "" when it answers nothing.
  std::string statusLine() {
    std::string got;
    char c = 0;
    while (::recv(fd_, &c, 1, 0) == 1 && c != '\r') got += c;
    return got;
  }

 private:
  int fd_;
  bool connected_ = false;
};

std::string statusLineOf(std::string_view response) {
  return std::string(response.substr(0, response.find("\r\n")));
}

// How many "slow" calls have reached their handler.
std::atomic<int> slow_calls_begun = 0;

// Serves base/index.html; "echo" answers its arguments, "slow" does so after 50 ms. Its clients
// run on threads of their own beside the server's, so ThreadSanitizer runs these too.
class ConcurrentClientsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    base_ =
        new fs::path(fs::temp_directory_path() / ("host-robustness-" + std::to_string(getpid())));
    fs::create_directories(*base_);
    std::ofstream(*base_ / "index.html") << std::string(1000, 'x');
  }
  static void TearDownTestSuite() {
    fs::remove_all(*base_);
    delete base_;
  }

  // Complete before the server starts serving it on its own threads.
  static ScriptInterface makeScript() {
    return {{"echo", "slow"}, [](std::string_view op, const Json& args) -> Reply {
              if (op == "slow") {
                ++slow_calls_begun;
                std::this_thread::sleep_for(50ms);
              }
              return Payload{toText(args)};
            }};
  }

  std::string header(std::string_view method, std::string_view target,
                     std::string_view extra = "") const {
    return std::string(method) + " " + std::string(target) +
           " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_->port()) +
           "\r\nX-Api-Token: " + server_->token() + "\r\nConnection: close\r\n" +
           std::string(extra);
  }

  static fs::path* base_;
  ScriptInterface script_ = makeScript();
  std::unique_ptr<RunningServer> server_ = std::make_unique<RunningServer>(*base_, script_);
};
fs::path* ConcurrentClientsTest::base_ = nullptr;

std::string chunked(std::string_view body, std::size_t chunk = 4096) {
  std::string out;
  for (std::size_t at = 0; at < body.size(); at += chunk) {
    const auto part = body.substr(at, chunk);
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
    out += size;
    out += part;
    out += "\r\n";
  }
  return out + "0\r\n\r\n";
}

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(NestingTest, CountsBracketsOutsideStringsOnly) {
  struct Case {
    std::string_view text;
    int limit;
    bool within;
  };
  const Case cases[] = {
      {"[]", 1, true},
      {"[[]]", 1, false},
      {R"([{"a": [1]}])", 3, true},
      {R"([{"a": [1]}])", 2, false},
      {R"(["[[[[[[", "\"[[[["])", 1, true},
      {R"(["\\", [[]]])", 2, false},
      {"]]]][[", 2, true},
      {"", 0, true},
  };
  for (const auto& c : cases) EXPECT_EQ(nestingWithin(c.text, c.limit), c.within) << c.text;
}

// Deep nesting used to overflow the stack in the recursive JSON code; it is refused unparsed.
TEST_F(ConcurrentClientsTest, RefusesDeepNestingBeforeParsingIt) {
  const std::string refusal = R"({"error":{"kind":"bad_request","message":"the arguments are )"
                              R"(nested more than 32 levels deep"}})";
  struct Case {
    const char* name;
    std::string request;
  };
  const Case cases[] = {
      {"16000 deep with a length",
       header("POST", "/api/echo", "Content-Length: 32000\r\n\r\n") + nested(16000)},
      {"100000 deep in chunks", header("POST", "/api/echo", "Transfer-Encoding: chunked\r\n\r\n") +
                                    chunked(nested(100000).substr(0, kMaxBodyBytes - 2) + "]]")},
      {"33 deep", header("POST", "/api/echo", "Content-Length: 66\r\n\r\n") + nested(33)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection connection(server_->port());
    ASSERT_TRUE(connection.send(c.request));
    const std::string response = connection.receiveAll();
    EXPECT_EQ(statusLineOf(response), "HTTP/1.1 400 Bad Request");
    EXPECT_TRUE(response.ends_with(refusal)) << response.substr(0, 300);
  }
  // 32 deep is still a call.
  const auto result = server_->client().Post("/api/echo", nested(32), "application/json");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
}

// A body in chunks used to be read whole, whatever its size.
TEST_F(ConcurrentClientsTest, HoldsTheSizeLimitForChunkedBodies) {
  const std::string body = "[\"" + std::string(kMaxBodyBytes, 'x') + "\"]";
  RawConnection connection(server_->port());
  ASSERT_TRUE(connection.send(header("POST", "/api/echo", "Transfer-Encoding: chunked\r\n\r\n")));
  // The server reads no further than the limit; what it does not read is not sent here either.
  connection.send(chunked(body));
  EXPECT_EQ(connection.statusLine(), "HTTP/1.1 413 Payload Too Large");

  // Within the limit, chunks are a body like any other.
  RawConnection small(server_->port());
  ASSERT_TRUE(small.send(header("POST", "/api/echo", "Transfer-Encoding: chunked\r\n\r\n") +
                         chunked(R"([500,"1m"])", 3)));
  const std::string response = small.receiveAll();
  EXPECT_EQ(statusLineOf(response), "HTTP/1.1 200 OK");
  EXPECT_TRUE(response.ends_with(R"([500,"1m"])"));
}

// The refusal comes as soon as the header is in: none of the body needs to be sent for it.
TEST_F(ConcurrentClientsTest, RefusesOnTheHeaderAloneWithoutReadingTheBody) {
  const std::string port = std::to_string(server_->port());
  const std::string requests[] = {
      // No token.
      "POST /api/echo HTTP/1.1\r\nHost: 127.0.0.1:" + port +
          "\r\nTransfer-Encoding: chunked\r\n\r\n",
      // A length beyond the limit.
      header("POST", "/api/echo", "Content-Length: 1000000000\r\n\r\n"),
      // A foreign host.
      "POST /api/echo HTTP/1.1\r\nHost: rebound.example\r\nContent-Length: 100000\r\n\r\n",
  };
  const std::string expected[] = {"HTTP/1.1 403 Forbidden", "HTTP/1.1 413 Payload Too Large",
                                  "HTTP/1.1 403 Forbidden"};
  for (std::size_t i = 0; i < std::size(requests); ++i) {
    RawConnection connection(server_->port());
    ASSERT_TRUE(connection.send(requests[i]));
    EXPECT_EQ(connection.statusLine(), expected[i]) << requests[i];
  }
}

// A client that asks before it sends its body gets leave once the header passed the screening.
TEST_F(ConcurrentClientsTest, LetsAClientThatAsksSendItsBody) {
  RawConnection connection(server_->port());
  ASSERT_TRUE(connection.send(
      header("POST", "/api/echo", "Expect: 100-continue\r\nContent-Length: 3\r\n\r\n")));
  EXPECT_EQ(connection.statusLine(), "HTTP/1.1 100 Continue");
  ASSERT_TRUE(connection.send("[7]"));
  const std::string response = connection.receiveAll();
  EXPECT_NE(response.find("HTTP/1.1 200 OK"), std::string::npos) << response;
  EXPECT_TRUE(response.ends_with("[7]"));

  // HTTP/1.0 has no 100 Continue: such a client waits a while, then sends its body anyway.
  RawConnection old(server_->port());
  std::string request = header("POST", "/api/echo",
                               "Expect: 100-continue\r\n"
                               "Content-Length: 3\r\n\r\n");
  request.replace(request.find("HTTP/1.1"), 8, "HTTP/1.0");
  ASSERT_TRUE(old.send(request));
  ASSERT_TRUE(old.send("[8]"));
  const std::string answer = old.receiveAll();
  EXPECT_TRUE(answer.starts_with("HTTP/1.0 200 OK")) << answer.substr(0, 100);
  EXPECT_TRUE(answer.ends_with("[8]"));
}

// Slow and idle clients used to hold every worker, so that a real call waited forever.
TEST_F(ConcurrentClientsTest, AnswersARealCallWhileManySlowAndIdleConnectionsAreOpen) {
  std::vector<std::unique_ptr<RawConnection>> idle;
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 200; ++i) {
    idle.push_back(std::make_unique<RawConnection>(server_->port()));
    slow.push_back(std::make_unique<RawConnection>(server_->port()));
    ASSERT_TRUE(idle.back()->connected() && slow.back()->connected());
    slow.back()->send("P");
  }
  std::atomic<bool> done = false;
  // Each slow client sends one more byte of its header now and then, as a slow loris does.
  std::thread dribble([&] {
    while (!done) {
      for (auto& connection : slow) connection->send("O");
      std::this_thread::sleep_for(200ms);
    }
  });
  auto client = server_->client();
  client.set_read_timeout(3, 0);
  for (int call = 0; call < 5; ++call) {
    const auto result = client.Post("/api/echo", "[1]", "application/json");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);
  }
  done = true;
  dribble.join();
}

// Beyond the connection limit the oldest idle connection makes room; a new call never waits.
TEST_F(ConcurrentClientsTest, MakesRoomBeyondTheConnectionLimit) {
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (std::size_t i = 0; i < kMaxConnections + 50; ++i) {
    idle.push_back(std::make_unique<RawConnection>(server_->port()));
  }
  auto client = server_->client();
  client.set_read_timeout(3, 0);
  const auto result = client.Post("/api/echo", "[1]", "application/json");
  ASSERT_TRUE(result) << httplib::to_string(result.error());
  EXPECT_EQ(result->status, 200);
}

// A stop used to cut most calls in flight, and never ended while a slow client kept sending.
TEST_F(ConcurrentClientsTest, StopAnswersTheCallsInFlightThenEnds) {
  constexpr int kCalls = 100;
  slow_calls_begun = 0;
  std::atomic<int> answered = 0;
  std::vector<std::thread> callers;
  std::atomic<int> sent = 0;
  for (int i = 0; i < kCalls; ++i) {
    callers.emplace_back([&] {
      RawConnection connection(server_->port());
      const bool ok =
          connection.send(header("POST", "/api/slow", "Content-Length: 3\r\n\r\n") + "[1]");
      ++sent;
      if (ok && connection.statusLine() == "HTTP/1.1 200 OK") ++answered;
    });
  }
  RawConnection slow(server_->port());
  slow.send("POST /api/echo HTTP/1.1\r\n");
  std::atomic<bool> done = false;
  std::thread dribble([&] {
    while (!done) {
      slow.send("X");
      std::this_thread::sleep_for(100ms);
    }
  });
  while (sent < kCalls) std::this_thread::yield();
  // Every call has reached its handler, so each is in flight when the stop begins.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (slow_calls_begun < kCalls && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  server_.reset();  // stops and waits for listen() to return
  done = true;
  dribble.join();
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(answered, kCalls);
}

// A million header lines used to cost 110 MB; a header beyond the limit gets 431 and the end.
TEST_F(ConcurrentClientsTest, BoundsTheHeader) {
  std::string many = header("GET", "/index.html");
  for (int i = 0; i < 100000; ++i) many += "X-Filler: 1\r\n";
  many += "\r\n";
  const std::string wide =
      header("GET", "/index.html", "X-Filler: " + std::string(20000, 'a') + "\r\n\r\n");
  for (const std::string* request : {&std::as_const(many), &wide}) {
    RawConnection connection(server_->port());
    connection.send(*request);
    EXPECT_EQ(connection.statusLine(), "HTTP/1.1 431 Request Header Fields Too Large");
  }
}

// 2700 ranges used to build a 929 MB answer; the page's files are served whole.
TEST_F(ConcurrentClientsTest, ServesFilesWholeWhateverTheRanges) {
  std::string ranges = "bytes=0-0";
  for (int i = 1; i < 2700; ++i) ranges += ",0-" + std::to_string(i % 1000);
  httplib::Headers headers{{"Range", ranges}};
  const auto result = server_->client().Get("/index.html", headers);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->body.size(), 1000u);
}

// Serves base/big.js (2 MiB, no two pieces alike) within lowered limits: 64 connections, 8 of
// them kept for calls.
class NonReadingClientsTest : public testing::Test {
 protected:
  static constexpr std::size_t kBigSize = 2 * 1024 * 1024;

  static void SetUpTestSuite() {
    base_ =
        new fs::path(fs::temp_directory_path() / ("host-non-reading-" + std::to_string(getpid())));
    fs::create_directories(*base_);
    std::string big;
    for (std::size_t i = 0; big.size() < kBigSize; ++i) big += std::to_string(i) + ",";
    big.resize(kBigSize);
    std::ofstream(*base_ / "big.js", std::ios::binary) << big;
    big_ = new std::string(std::move(big));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*base_);
    delete base_;
    delete big_;
  }

  static ScriptInterface makeScript() {
    return {{"echo"},
            [](std::string_view, const Json& args) -> Reply { return Payload{toText(args)}; }};
  }

  std::unique_ptr<RunningServer> serve(BrowserLimits limits) const {
    return std::make_unique<RunningServer>(*base_, script_, kToken, limits);
  }

  static std::string request(const RunningServer& server, std::string_view method,
                             std::string_view target, std::string_view body = "") {
    return std::string(method) + " " + std::string(target) +
           " HTTP/1.1\r\nHost: " + server.hostHeader() + "\r\nX-Api-Token: " + kToken +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
  }

  static constexpr const char* kToken = "7a3e9c1d5b2f4a6e8c0d1b3f5a7e9c2d";
  static fs::path* base_;
  static std::string* big_;
  ScriptInterface script_ = makeScript();
};
fs::path* NonReadingClientsTest::base_ = nullptr;
std::string* NonReadingClientsTest::big_ = nullptr;

// Clients that asked for a large file and never read it used to be neither counted nor closed:
// 2 000 of them held the server's descriptors and 1.2 GB. Now they count against the limit,
// the oldest making room, and a client with the token keeps its connection and its calls.
TEST_F(NonReadingClientsTest, AnswersCallsWhileManyClientsNeverReadWithinTheConnectionLimit) {
  constexpr std::size_t kConnections = 64;
  constexpr std::size_t kClients = 300;
  // Deadlines long enough that only the limit closes a connection here.
  const auto server = serve({kConnections, 8, kMaxAnswerBytes, 60s, 60s});
  RawConnection caller(server->port());
  const auto call = [&](int i) {
    const std::string args = "[" + std::to_string(i) + "]";
    EXPECT_TRUE(caller.send(request(*server, "POST", "/api/echo", args)));
    const std::string answer = caller.receiveOne();
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK") && answer.ends_with(args))
        << answer.substr(0, 200);
  };
  call(0);

  std::vector<std::unique_ptr<RawConnection>> never_read;
  for (std::size_t i = 0; i < kClients; ++i) {
    never_read.push_back(std::make_unique<RawConnection>(server->port(), 1024));
    ASSERT_TRUE(never_read.back()->connected());
    never_read.back()->send(request(*server, "GET", "/big.js"));
    if (i % 50 == 49) call(static_cast<int>(i));
  }
  // A new client with the token gets in too.
  auto client = server->client();
  client.set_read_timeout(10, 0);
  const auto result = client.Post("/api/echo", "[1]", "application/json");
  ASSERT_TRUE(result) << httplib::to_string(result.error());
  EXPECT_EQ(result->status, 200);
  call(1);

  // All but the newest (the limit's share for file clients) are closed, within a generous bound.
  const auto until = std::chrono::steady_clock::now() + 10s;
  std::size_t closed = 0;
  do {
    std::this_thread::sleep_for(20ms);
    closed = static_cast<std::size_t>(std::ranges::count_if(
        never_read, [](const auto& connection) { return connection->closed(); }));
  } while (closed < kClients - (kConnections - 8) && std::chrono::steady_clock::now() < until);
  EXPECT_GE(closed, kClients - (kConnections - 8));
  EXPECT_LT(closed, kClients);  // the newest are still being served
}

// The token's share holds its newest connections: beyond it the oldest idle one makes room.
TEST_F(NonReadingClientsTest, KeepsTheNewestConnectionsWithTheTokenWithinTheirShare) {
  constexpr std::size_t kShare = 4;
  const auto server = serve({16, kShare, kMaxAnswerBytes, 60s, 60s});
  std::vector<std::unique_ptr<RawConnection>> callers;
  const auto call = [&](RawConnection& caller) {
    return caller.send(request(*server, "POST", "/api/echo", "[2]")) &&
           caller.receiveOne().starts_with("HTTP/1.1 200 OK");
  };
  for (std::size_t i = 0; i <= kShare; ++i) {
    callers.push_back(std::make_unique<RawConnection>(server->port()));
    EXPECT_TRUE(call(*callers.back())) << i;
  }
  // One older connection made room: the oldest idle one. On a loaded machine the oldest can
  // still count as answering when its client already holds the answer, and a later one goes.
  const auto until = std::chrono::steady_clock::now() + 10s;
  const auto closedOlder = [&] {
    return std::count_if(callers.begin(), callers.begin() + kShare,
                         [](const auto& caller) { return caller->closed(); });
  };
  while (closedOlder() == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(closedOlder(), 1);
  // The others, the newest among them, keep their connections and their calls.
  for (std::size_t i = 0; i <= kShare; ++i) {
    if (!callers[i]->closed()) {
      EXPECT_TRUE(call(*callers[i])) << i;
    }
  }
  EXPECT_FALSE(callers[kShare]->closed());
}

// A client that reads far below the floor is cut off, long before the answer's whole deadline.
TEST_F(NonReadingClientsTest, CutsOffAClientThatReadsTooSlowly) {
  const auto server = serve({});
  RawConnection slow(server->port(), 1024);
  ASSERT_TRUE(slow.send(request(*server, "GET", "/big.js")));
  const auto began = std::chrono::steady_clock::now();
  std::size_t got = 0;
  char chunk[512];
  // About 10 KiB/s, for at most 8 s (the answer's deadline is 10 s).
  while (std::chrono::steady_clock::now() - began < 8s) {
    const ssize_t n = ::recv(slow.fd(), chunk, sizeof chunk, 0);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - began, 8s) << got << " bytes read";
  EXPECT_LT(got, kBigSize);
}

// What goes out in pieces arrives whole and in order, a file's shared bytes and a call's own.
TEST_F(NonReadingClientsTest, SendsLargeAnswersWholeInPieces) {
  const auto server = serve({});
  auto client = server->client();
  const auto file = client.Get("/big.js");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->status, 200);
  EXPECT_TRUE(file->body == *big_) << file->body.size();
  const auto head = client.Head("/big.js");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(kBigSize));
  EXPECT_TRUE(head->body.empty());
  const std::string args = "[\"" + big_->substr(0, kMaxBodyBytes - 4) + "\"]";
  const auto echoed = client.Post("/api/echo", args, "application/json");
  ASSERT_TRUE(echoed);
  EXPECT_TRUE(echoed->body == args);
}

// The answers being sent hold at most their budget together; a call beyond it gets 503.
TEST_F(NonReadingClientsTest, RefusesACallWhoseAnswerGoesBeyondTheBudget) {
  const auto server =
      serve({kMaxConnections, kCallConnections, 100, kWriteDeadline, kPieceDeadline});
  auto client = server->client();
  const auto small = client.Post("/api/echo", "[1]", "application/json");
  ASSERT_TRUE(small);
  EXPECT_EQ(small->status, 200);
  const auto large =
      client.Post("/api/echo", "[\"" + std::string(200, 'x') + "\"]", "application/json");
  ASSERT_TRUE(large);
  EXPECT_EQ(large->status, 503);
  EXPECT_EQ(Json::parse(large->body)["error"]["kind"], "busy");
  // Files are held once, whoever reads them, and are not counted.
  const auto file = client.Get("/big.js");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->status, 200);
}

// The rules without sockets, as the fuzzer drives them: each raw request, the status it gets.
TEST(RespondToBytesTest, AnswersEachRawRequest) {
  ScriptInterface script;
  script.operations = {"echo"};
  script.handler = [](std::string_view, const Json& args) -> Reply {
    return Payload{toText(args)};
  };
  BrowserRules rules(fs::temp_directory_path(), script, "t0k");
  rules.setPort(8080);
  const std::string ok = "Host: 127.0.0.1:8080\r\nX-Api-Token: t0k\r\n";
  struct Case {
    std::string request;
    std::string status;  ///< "" when the connection would wait for more
  };
  const Case cases[] = {
      {"POST /api/echo HTTP/1.1\r\n" + ok + "Content-Length: 3\r\n\r\n[1]", "HTTP/1.1 200 OK"},
      {"POST /api/echo HTTP/1.1\r\n" + ok + "Content-Length: 3\r\n\r\n[1", ""},
      {"POST /api/echo HTTP/1.1\r\n" + ok, ""},
      {"POST /api/echo HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n", "HTTP/1.1 403 Forbidden"},
      {"POST /api/echo HTTP/1.1\r\n" + ok + "X-Api-Token: t0k\r\n\r\n", "HTTP/1.1 403 Forbidden"},
      {"POST /api/echo HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nHost: 127.0.0.1:8080\r\n"
       "X-Api-Token: t0k\r\n\r\n",
       "HTTP/1.1 403 Forbidden"},
      {"GET /api/echo HTTP/1.1\r\n" + ok + "\r\n", "HTTP/1.1 405 Method Not Allowed"},
      {"BREW /index.html HTTP/1.1\r\n" + ok + "\r\n", "HTTP/1.1 405 Method Not Allowed"},
      {"POST /api/echo HTTP/1.1\r\n" + ok + "Content-Length: 1, 2\r\n\r\n[1]",
       "HTTP/1.1 400 Bad Request"},
      {"POST /api/echo HTTP/1.1\r\n" + ok +
           "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n",
       "HTTP/1.1 400 Bad Request"},
      {"GET / HTTP/9.9\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"\x01\x02\x03\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"POST /api/echo HTTP/1.1\r\n" + ok + "Content-Length: 65537\r\n\r\n",
       "HTTP/1.1 413 Payload Too Large"},
      // The parser decodes chunked alone; it used to take the rest as if plain.
      {"POST /api/echo HTTP/1.1\r\n" + ok + "Transfer-Encoding: gzip, chunked\r\n\r\n",
       "HTTP/1.1 501 Not Implemented"},
      {"POST /api/echo HTTP/1.1\r\n" + ok + "Transfer-Encoding: gzip\r\n\r\n",
       "HTTP/1.1 501 Not Implemented"},
      {"POST /api/echo HTTP/1.1\r\n" + ok + "Transfer-Encoding: gzip\r\n" +
           "Transfer-Encoding: chunked\r\n\r\n",
       "HTTP/1.1 501 Not Implemented"},
      {"POST /api/echo HTTP/1.1\r\n" + ok +
           "Transfer-Encoding: Chunked\r\n\r\n3\r\n[1]\r\n0\r\n\r\n",
       "HTTP/1.1 200 OK"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(statusLineOf(respondToBytes(rules, c.request)), c.status) << c.request;
  }
}

}  // namespace
}  // namespace host
