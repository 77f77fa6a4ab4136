// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "HostBridge.h"
#include "HostFiles.h"
#include "host/Host.h"

namespace host {

/// The largest request header (request line and all header lines) the server reads; a larger
/// one gets 431 and the connection is closed.
inline constexpr std::size_t kMaxHeaderBytes = 16 * 1024;

/// At most this many connections are open at once, those being answered included. A new one
/// beyond the limit closes the oldest, so that idle, slow or non-reading clients cannot lock a
/// real call out.
inline constexpr std::size_t kMaxConnections = 512;

/// Of those, this many are kept for connections that have carried the token: files need none, so
/// file clients alone can never crowd the page's calls out. The others share the rest.
inline constexpr std::size_t kCallConnections = 64;

/// The most that the bodies of answers being sent may hold together, apart from the page's files
/// (those are held once, however many clients read them). A call whose answer would go beyond it
/// gets 503.
inline constexpr std::size_t kMaxAnswerBytes = 256 * 1024 * 1024;

/// How long a connection may wait before it starts a request, and how long the request's header,
/// its body and the answer may each take.
inline constexpr std::chrono::seconds kIdleTimeout{15};
inline constexpr std::chrono::seconds kHeaderDeadline{5};
inline constexpr std::chrono::seconds kBodyDeadline{5};
inline constexpr std::chrono::seconds kWriteDeadline{10};

/// An answer goes out in pieces of kWritePiece bytes, each of which the client must take within
/// kPieceDeadline (at least 64 KiB/s); a client that reads slower, or not at all, is cut off.
inline constexpr std::size_t kWritePiece = 64 * 1024;
inline constexpr std::chrono::milliseconds kPieceDeadline{1000};

/// The bounds of one server; the defaults are the constants above, changed in tests.
struct BrowserLimits {
  std::size_t connections = kMaxConnections;
  std::size_t call_connections = kCallConnections;
  std::size_t answer_bytes = kMaxAnswerBytes;
  std::chrono::milliseconds write_deadline = kWriteDeadline;
  std::chrono::milliseconds piece_deadline = kPieceDeadline;
};

/// After stop(), calls in flight get this long to be answered before their connections close.
inline constexpr std::chrono::milliseconds kStopDeadline{2000};

/// The header fields of a request that the rules look at. A field given more than once is
/// `repeated`, which never matches.
struct RequestHead {
  static constexpr std::string_view repeated = "\n";
  std::string_view method;
  std::string_view target;
  std::optional<std::string_view> host;
  std::optional<std::string_view> origin;
  std::optional<std::string_view> token;
};

/// What the browser back-end lets in and answers, apart from sockets: only its own Host names and
/// Origin, the token on every call, the page's files read-only.
class BrowserRules {
 public:
  /// `script` must outlive the rules.
  BrowserRules(std::filesystem::path root, const ScriptInterface& script, std::string token);

  /// The port that the Host and Origin headers must name.
  void setPort(std::uint16_t port) { port_ = port; }
  std::uint16_t port() const { return port_; }
  const std::string& token() const { return token_; }

  /// Screens a request once its header is in, before any of its body is read: the refusal, or
  /// nothing when it may go on.
  std::optional<Answer> screen(const RequestHead& head) const;

  /// Answers a screened request with its body. A file's bytes come shared in `shared` (the
  /// answer's own body is then empty), from the one copy that every client of it sends.
  Answer answer(std::string_view target, std::string_view body,
                std::shared_ptr<const std::string>& shared) const;

 private:
  bool allowedHost(std::string_view host) const;

  std::filesystem::path root_;
  const ScriptInterface& script_;
  std::string token_;
  std::uint16_t port_ = 0;
  std::shared_ptr<FileCache> files_ = std::make_shared<FileCache>();
};

/// Handles the bytes of one request as a connection would (same parser limits, same rules) and
/// answers the bytes of the response; for tests and fuzzing without sockets.
std::string respondToBytes(const BrowserRules& rules, std::string_view request);

/// The page's files and the bridge over HTTP on 127.0.0.1 only. The bridge is POST /api/NAME with
/// a JSON array of arguments and the header X-Api-Token; only the server's own Host names and
/// Origin are let in. Connections are served by a few threads without blocking on any client.
class BrowserServer {
 public:
  /// Serves the files below `root` and the operations of `script`, guarded by `token`, within
  /// `limits`. `script` must outlive the server.
  BrowserServer(std::filesystem::path root, const ScriptInterface& script, std::string token,
                BrowserLimits limits = {});
  ~BrowserServer();
  BrowserServer(const BrowserServer&) = delete;
  BrowserServer& operator=(const BrowserServer&) = delete;

  /// Listens on 127.0.0.1:`port`, or on a free port for 0; answers the port. Throws StartError
  /// when the port cannot be had.
  std::uint16_t bind(std::uint16_t port);

  /// Answers requests until stop(); call after bind(). False when serving failed.
  bool listen();

  /// Stops accepting connections and ends listen() once the calls in flight are answered, or
  /// after kStopDeadline; safe from any thread.
  void stop();

  /// The address to open: http://127.0.0.1:PORT/PAGE?token=TOKEN.
  std::string address(std::string_view page) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
