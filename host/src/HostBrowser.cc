// SPDX-License-Identifier: MIT
#include "HostBrowser.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <limits>
#include <list>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "HostToken.h"

namespace host {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

using Parser = http::request_parser<http::string_body>;

constexpr const char* kLoopback = "127.0.0.1";

// What a refused client may still send is read and dropped, up to this much, so that its
// answer is not lost to a reset; then the connection closes.
constexpr std::size_t kMaxDrainBytes = 256 * 1024;
constexpr std::chrono::seconds kDrainDeadline{1};

std::string_view view(beast::string_view text) { return {text.data(), text.size()}; }
beast::string_view view(std::string_view text) { return {text.data(), text.size()}; }

std::optional<std::string_view> single(const http::fields& fields, beast::string_view name) {
  auto [first, last] = fields.equal_range(name);
  if (first == last) return std::nullopt;
  if (std::next(first) != last) return RequestHead::repeated;
  return view(first->value());
}

RequestHead headOf(const http::request_header<>& header) {
  return RequestHead{view(header.method_string()), view(header.target()), single(header, "Host"),
                     single(header, "Origin"), single(header, "X-Api-Token")};
}

// The parser of every request: a bounded header, and no body limit until the header has been
// screened (the limit is set then; see screenHeader).
void configure(Parser& parser) {
  parser.header_limit(static_cast<std::uint32_t>(kMaxHeaderBytes));
  // Not boost::none: this Beast compares a length with an empty limit as larger.
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
}

Answer tooLarge() {
  return failureAnswer(413, kinds::too_large, "the request body is larger than 64 KiB");
}

// Whether the request's transfer codings, if any, are chunked alone: the parser decodes no
// other, and would take a body in any other coding (gzip, chunked included) as plain.
bool onlyChunked(const http::fields& fields) {
  std::size_t codings = 0;
  for (const auto& field : fields) {
    if (field.name() != http::field::transfer_encoding) continue;
    for (const auto coding : http::token_list{field.value()}) {
      if (++codings > 1 || !beast::iequals(coding, "chunked")) return false;
    }
  }
  return true;
}

// The refusal of a request whose header is in, or nothing; then its body may be read, within
// the limit, whether it comes with a length or in chunks.
std::optional<Answer> screenHeader(const BrowserRules& rules, Parser& parser) {
  if (!onlyChunked(parser.get())) {
    return failureAnswer(501, kinds::not_implemented,
                         "the request body has a transfer coding other than chunked");
  }
  if (auto refusal = rules.screen(headOf(parser.get()))) return refusal;
  if (parser.content_length() && *parser.content_length() > kMaxBodyBytes) return tooLarge();
  parser.body_limit(kMaxBodyBytes);
  return std::nullopt;
}

bool isHttpError(const beast::error_code& ec) {
  return ec.category() == http::make_error_code(http::error::bad_method).category();
}

// The answer to a request the parser refused.
Answer parseFailure(const beast::error_code& ec) {
  if (ec == http::error::header_limit) {
    return failureAnswer(431, kinds::too_large, "the request header is larger than 16 KiB");
  }
  if (ec == http::error::body_limit) return tooLarge();
  return failureAnswer(400, kinds::bad_request, "the request is malformed");
}

// An answer ready to go out: the bytes of its header, then its body, shared when it is a file's.
struct Outgoing {
  std::string head;
  std::shared_ptr<const std::string> body;  ///< nullptr when there is none to send (HEAD)

  std::size_t size() const { return head.size() + (body ? body->size() : 0); }
};

Outgoing toOutgoing(Answer answer, std::shared_ptr<const std::string> shared, unsigned version,
                    bool keep_alive, bool head) {
  http::response<http::empty_body> response;
  response.version(version);
  response.result(static_cast<unsigned>(answer.status));
  response.set(http::field::content_type, view(answer.content_type));
  response.set(http::field::cache_control, "no-store");
  response.set("X-Content-Type-Options", "nosniff");
  response.set("Content-Security-Policy", kContentSecurityPolicy);
  response.set("Referrer-Policy", "no-referrer");
  if (!answer.allow.empty()) response.set(http::field::allow, view(answer.allow));
  response.keep_alive(keep_alive);
  if (!shared) shared = std::make_shared<const std::string>(std::move(answer.body));
  response.content_length(shared->size());
  std::ostringstream out;
  out << response.base();
  return {std::move(out).str(), head ? nullptr : std::move(shared)};
}

bool isHead(const Parser& parser) { return parser.get().method() == http::verb::head; }

}  // namespace

BrowserRules::BrowserRules(std::filesystem::path root, const ScriptInterface& script,
                           std::string token)
    : root_(std::move(root)), script_(script), token_(std::move(token)) {}

bool BrowserRules::allowedHost(std::string_view host) const {
  // A fixed allow-list stops DNS rebinding: a foreign name pointed at 127.0.0.1 keeps its name.
  for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) {
    if (host == fmt::format("{}:{}", name, port_)) return true;
  }
  return false;
}

std::optional<Answer> BrowserRules::screen(const RequestHead& head) const {
  if (!head.host || !allowedHost(*head.host)) {
    return failureAnswer(403, kinds::forbidden, "the Host header names another server");
  }
  if (head.origin && *head.origin != "http://" + std::string(*head.host)) {
    return failureAnswer(403, kinds::forbidden, "requests from another origin are refused");
  }
  const std::string path = decodedPath(head.target);
  if (auto refusal = refuseMethod(head.method, path)) return refusal;
  if (isCall(path) && !(head.token && constantTimeEquals(*head.token, token_))) {
    return failureAnswer(403, kinds::forbidden, "the X-Api-Token header is missing or wrong");
  }
  return std::nullopt;
}

Answer BrowserRules::answer(std::string_view target, std::string_view body,
                            std::shared_ptr<const std::string>& shared) const {
  const std::string path = decodedPath(target);
  if (isCall(path)) return route(root_, script_, path, body);
  if (const auto file = resolveStaticPath(root_, path)) {
    if ((shared = files_->read(*file))) return Answer{200, contentType(*file), {}, {}};
  }
  return failureAnswer(404, kinds::not_found, "no such file");
}

std::string respondToBytes(const BrowserRules& rules, std::string_view request) {
  Parser parser;
  configure(parser);
  net::const_buffer rest(request.data(), request.size());
  beast::error_code ec;
  const auto feed = [&](auto done) {
    while (!ec && !done() && rest.size() > 0) {
      const std::size_t used = parser.put(rest, ec);
      if (ec == http::error::need_more) ec = {};
      if (used == 0) break;
      rest += used;
    }
  };
  const auto respond = [&](Answer answer, bool keep_alive,
                           std::shared_ptr<const std::string> shared = nullptr) {
    const bool head = parser.is_header_done() && isHead(parser);
    const unsigned version = parser.is_header_done() ? parser.get().version() : 11;
    Outgoing out = toOutgoing(std::move(answer), std::move(shared), version, keep_alive, head);
    return out.body ? out.head + *out.body : std::move(out.head);
  };
  feed([&] { return parser.is_header_done(); });
  if (ec) return respond(parseFailure(ec), false);
  if (!parser.is_header_done()) return {};  // the connection would wait for more
  if (auto refusal = screenHeader(rules, parser)) return respond(std::move(*refusal), false);
  feed([&] { return parser.is_done(); });
  if (ec) return respond(parseFailure(ec), false);
  if (!parser.is_done()) return {};
  const auto& message = parser.get();
  std::shared_ptr<const std::string> shared;
  Answer answer = rules.answer(view(message.target()), message.body(), shared);
  return respond(std::move(answer), message.keep_alive(), std::move(shared));
}

// The server: an acceptor and a registry of connections on one strand of control, each
// connection on a strand of its own, a few threads running them all.
struct BrowserServer::Impl {
  class Session;
  using Sessions = std::list<std::weak_ptr<Session>>;
  // Connections that carried the token are kept apart from all others (see kCallConnections).
  enum Pool : std::size_t { kOpen, kCalls };

  Impl(std::filesystem::path root, const ScriptInterface& script, std::string token,
       BrowserLimits limits_in)
      : rules(std::move(root), script, std::move(token)), limits(limits_in) {}

  void accept();
  void startSession(tcp::socket socket);
  void keepForCalls(Session& session);
  void sessionEnded(Session& session);
  template <class Take>
  std::shared_ptr<Session> unlistOldest(Pool pool, Take take,
                                        std::vector<std::shared_ptr<Session>>& passed);
  bool takeAnswerBytes(std::size_t bytes);
  void giveAnswerBytes(std::size_t bytes) { answer_bytes -= bytes; }
  void beginStop();
  void closeAll();
  std::vector<std::shared_ptr<Session>> sessionsSnapshot();

  BrowserRules rules;
  BrowserLimits limits;
  net::io_context ioc;
  net::strand<net::io_context::executor_type> control{net::make_strand(ioc)};
  tcp::acceptor acceptor{control};
  net::steady_timer retry{control};
  net::steady_timer deadline{control};
  std::atomic<bool> stop_requested = false;
  std::atomic<bool> stopping = false;
  std::atomic<std::size_t> answer_bytes = 0;
  std::mutex mutex;
  Sessions pools[2];  // oldest first; guarded by mutex
};

class BrowserServer::Impl::Session : public std::enable_shared_from_this<Session> {
 public:
  enum class State { waiting, reading, answering };

  Session(Impl& server, tcp::socket socket)
      : server_(server), stream_(std::move(socket)), timer_(stream_.get_executor()) {}
  ~Session() {
    server_.sessionEnded(*this);
    server_.giveAnswerBytes(held_);
  }

  void start() {
    net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->waitForRequest(); });
  }

  // From any thread: ends the connection, an answer half sent included.
  void forceClose() {
    net::post(stream_.get_executor(), [self = shared_from_this()] { self->close(); });
  }
  // From any thread: the server stops; an idle connection that has been served ends now.
  void onStop() {
    net::post(stream_.get_executor(), [self = shared_from_this()] {
      if (self->state_ == State::waiting && self->served_ > 0) self->close();
    });
  }
  State state() const { return state_; }

  // The registry's bookkeeping, guarded by the server's mutex.
  bool listed = false;
  Pool pool = kOpen;
  Sessions::iterator entry;

 private:
  using Clock = std::chrono::steady_clock;

  void waitForRequest() {
    state_ = State::waiting;
    if (server_.stopping && served_ > 0) return close();
    if (buffer_.size() > 0) return readHeader();
    stream_.expires_after(kIdleTimeout);
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) return self->close();
                              self->buffer_.commit(n);
                              self->readHeader();
                            });
  }

  void readHeader() {
    state_ = State::reading;
    parser_.emplace();
    configure(*parser_);
    stream_.expires_after(kHeaderDeadline);
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
  }

  void onHeader(beast::error_code ec) {
    if (ec) return failed(ec);
    if (auto refusal = screenHeader(server_.rules, *parser_)) return refuse(std::move(*refusal));
    // The screening let it in, so a call carried the right token.
    if (isCall(decodedPath(view(parser_->get().target())))) server_.keepForCalls(*this);
    if (parser_->is_done()) return answer();
    stream_.expires_after(kBodyDeadline);
    // A client that waits for leave to send its body (curl does for larger ones) gets it now,
    // after the screening; HTTP/1.0 has no such leave.
    if (parser_->get().version() >= 11 &&
        beast::iequals(parser_->get()[http::field::expect], "100-continue")) {
      static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      return net::async_write(stream_, net::buffer(kContinue.data(), kContinue.size()),
                              [self = shared_from_this()](beast::error_code write_ec, std::size_t) {
                                if (write_ec) return self->close();
                                self->readBody();
                              });
    }
    readBody();
  }

  void readBody() {
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       if (ec) return self->failed(ec);
                       self->answer();
                     });
  }

  void failed(const beast::error_code& ec) {
    // A client that went away or timed out gets no answer; a malformed request gets one.
    if (ec == http::error::end_of_stream || ec == http::error::partial_message ||
        !isHttpError(ec)) {
      return close();
    }
    refuse(parseFailure(ec));
  }

  void answer() {
    state_ = State::answering;
    const auto& request = parser_->get();
    const bool keep_alive = request.keep_alive() && !server_.stopping;
    std::shared_ptr<const std::string> shared;
    Answer reply = server_.rules.answer(view(request.target()), request.body(), shared);
    send(std::move(reply), std::move(shared), keep_alive);
  }

  void refuse(Answer answer) {
    state_ = State::answering;
    send(std::move(answer), nullptr, false);
  }

  void send(Answer answer, std::shared_ptr<const std::string> shared, bool keep_alive) {
    if (!shared) {
      if (server_.takeAnswerBytes(answer.body.size())) {
        held_ = answer.body.size();
      } else {
        answer = failureAnswer(503, kinds::busy,
                               "the server is sending too many answers at once; try again");
      }
    }
    const bool header_done = parser_ && parser_->is_header_done();
    const unsigned version = header_done ? parser_->get().version() : 11;
    out_ = toOutgoing(std::move(answer), std::move(shared), version, keep_alive,
                      header_done && isHead(*parser_));
    parser_.reset();
    written_ = 0;
    write_until_ = Clock::now() + server_.limits.write_deadline;
    stream_.expires_never();
    writing_ = true;
    writePiece(keep_alive);
  }

  // The next piece of the answer, which must drain within its deadline: a client that reads
  // too slowly, or not at all, is cut off rather than hold the connection and its answer.
  void writePiece(bool keep_alive) {
    const std::size_t head = out_.head.size();
    const std::size_t end = std::min(out_.size(), written_ + kWritePiece);
    std::array<net::const_buffer, 2> piece{};
    if (written_ < head)
      piece[0] = net::buffer(out_.head.data() + written_, std::min(end, head) - written_);
    if (end > head) {
      const std::size_t from = std::max(written_, head) - head;
      piece[1] = net::buffer(out_.body->data() + from, end - head - from);
    }
    const auto piece_number = ++pieces_;
    timer_.expires_at(std::min(Clock::now() + server_.limits.piece_deadline, write_until_));
    timer_.async_wait([self = shared_from_this(), piece_number](beast::error_code ec) {
      if (!ec && self->pieces_ == piece_number && self->writing_) self->close();
    });
    net::async_write(stream_, piece,
                     [self = shared_from_this(), keep_alive](beast::error_code ec, std::size_t n) {
                       if (ec) return self->close();
                       self->written_ += n;
                       if (self->written_ < self->out_.size()) return self->writePiece(keep_alive);
                       self->sent(keep_alive);
                     });
  }

  void sent(bool keep_alive) {
    writing_ = false;
    timer_.cancel();
    out_ = {};
    server_.giveAnswerBytes(std::exchange(held_, 0));
    ++served_;
    if (!keep_alive) return drainAndClose();
    waitForRequest();
  }

  void drainAndClose() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    drained_ = 0;
    stream_.expires_after(kDrainDeadline);
    drain();
  }

  void drain() {
    buffer_.clear();
    stream_.async_read_some(buffer_.prepare(16 * 1024),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              self->drained_ += n;
                              if (ec || self->drained_ > kMaxDrainBytes) return self->close();
                              self->drain();
                            });
  }

  void close() {
    beast::error_code ignored;
    if (writing_) {
      // Cut off mid-answer: a reset, so that the kernel drops what the client never took.
      stream_.socket().set_option(net::socket_base::linger(true, 0), ignored);
      writing_ = false;
    } else {
      stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    }
    timer_.cancel();
    stream_.close();
  }

  Impl& server_;
  beast::tcp_stream stream_;
  net::steady_timer timer_;
  beast::flat_buffer buffer_{kMaxHeaderBytes + 4096};
  std::optional<Parser> parser_;
  Outgoing out_;
  std::size_t written_ = 0;
  std::size_t pieces_ = 0;
  std::size_t held_ = 0;  // bytes of answer_bytes that out_ holds
  bool writing_ = false;
  Clock::time_point write_until_;
  std::atomic<State> state_ = State::waiting;
  std::size_t served_ = 0;
  std::size_t drained_ = 0;
};

std::vector<std::shared_ptr<BrowserServer::Impl::Session>> BrowserServer::Impl::sessionsSnapshot() {
  std::vector<std::shared_ptr<Session>> alive;
  const std::lock_guard lock(mutex);
  for (const auto& pool : pools) {
    for (const auto& weak : pool) {
      if (auto session = weak.lock()) alive.push_back(std::move(session));
    }
  }
  return alive;
}

// Takes the oldest connection of `pool` that `take` accepts out of the registry; the caller
// holds the mutex. The caller closes it, and lets go of it and of those in `passed` outside the
// lock: the last reference ends a session, which takes the lock.
template <class Take>
std::shared_ptr<BrowserServer::Impl::Session> BrowserServer::Impl::unlistOldest(
    Pool pool, Take take, std::vector<std::shared_ptr<Session>>& passed) {
  for (auto at = pools[pool].begin(); at != pools[pool].end(); ++at) {
    // An entry that no longer locks is a session ending now; it unlists itself.
    auto candidate = at->lock();
    if (!candidate) continue;
    if (take(*candidate)) {
      candidate->listed = false;
      pools[pool].erase(at);
      return candidate;
    }
    passed.push_back(std::move(candidate));
  }
  return nullptr;
}

bool BrowserServer::Impl::takeAnswerBytes(std::size_t bytes) {
  std::size_t held = answer_bytes.load();
  do {
    if (bytes > limits.answer_bytes - std::min(held, limits.answer_bytes)) return false;
  } while (!answer_bytes.compare_exchange_weak(held, held + bytes));
  return true;
}

void BrowserServer::Impl::accept() {
  acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
    // A connection accepted just before the stop is still served.
    if (!ec) startSession(std::move(socket));
    if (stopping || ec == net::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors, most likely: try again shortly rather than spin.
      spdlog::debug("browser back-end: accept failed: {}", ec.message());
      retry.expires_after(std::chrono::milliseconds(50));
      retry.async_wait([this](beast::error_code wait_ec) {
        if (!wait_ec && !stopping) accept();
      });
      return;
    }
    accept();
  });
}

void BrowserServer::Impl::startSession(tcp::socket socket) {
  beast::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  // A fixed send buffer: the kernel's own grows to 4 MiB for a client that never reads, memory
  // that no limit of ours would see. Linux doubles the figure; 256 KiB still fills loopback.
  socket.set_option(net::socket_base::send_buffer_size(128 * 1024), ignored);
  // Not inherited by the browser that the program starts.
  ::fcntl(socket.native_handle(), F_SETFD, FD_CLOEXEC);
  auto session = std::make_shared<Session>(*this, std::move(socket));
  std::shared_ptr<Session> oldest;
  std::vector<std::shared_ptr<Session>> passed;
  {
    const std::lock_guard lock(mutex);
    // Every connection without the token counts, whatever it is doing: one that is being
    // answered but never reads is as much in the way as an idle one.
    const std::size_t open_limit =
        limits.connections - std::min(limits.call_connections, limits.connections - 1);
    if (pools[kOpen].size() >= open_limit) {
      oldest = unlistOldest(
          kOpen, [](const Session&) { return true; }, passed);
    }
    session->entry = pools[kOpen].insert(pools[kOpen].end(), session);
    session->listed = true;
  }
  if (oldest) oldest->forceClose();
  oldest.reset();
  passed.clear();
  session->start();
}

void BrowserServer::Impl::keepForCalls(Session& session) {
  std::shared_ptr<Session> oldest;
  std::vector<std::shared_ptr<Session>> passed;
  {
    const std::lock_guard lock(mutex);
    if (!session.listed || session.pool == kCalls) return;
    if (pools[kCalls].size() >= limits.call_connections) {
      oldest = unlistOldest(
          kCalls, [](const Session& kept) { return kept.state() != Session::State::answering; },
          passed);
      // Every kept connection is in a call: this one is served among the others.
      if (!oldest) return;
    }
    pools[kCalls].splice(pools[kCalls].end(), pools[kOpen], session.entry);
    session.pool = kCalls;
  }
  if (oldest) oldest->forceClose();
}

void BrowserServer::Impl::sessionEnded(Session& session) {
  bool last = false;
  {
    const std::lock_guard lock(mutex);
    if (session.listed) pools[session.pool].erase(session.entry);
    last = pools[kOpen].empty() && pools[kCalls].empty();
  }
  if (last && stopping) {
    net::post(control, [this] { deadline.cancel(); });
  }
}

void BrowserServer::Impl::beginStop() {
  if (stopping.exchange(true)) return;
  beast::error_code ignored;
  acceptor.cancel(ignored);
  retry.cancel();
  // Connections that arrived before the stop are still served.
  if (acceptor.is_open()) {
    acceptor.non_blocking(true, ignored);
    for (;;) {
      tcp::socket socket(net::make_strand(ioc));
      beast::error_code ec;
      acceptor.accept(socket, ec);
      if (ec) break;
      startSession(std::move(socket));
    }
    acceptor.close(ignored);
  }
  const auto alive = sessionsSnapshot();
  for (const auto& session : alive) session->onStop();
  if (alive.empty()) return;
  deadline.expires_after(kStopDeadline);
  deadline.async_wait([this](beast::error_code ec) {
    if (!ec) closeAll();
  });
}

void BrowserServer::Impl::closeAll() {
  for (const auto& session : sessionsSnapshot()) session->forceClose();
}

BrowserServer::BrowserServer(std::filesystem::path root, const ScriptInterface& script,
                             std::string token, BrowserLimits limits)
    : impl_(std::make_unique<Impl>(std::move(root), script, std::move(token), limits)) {}

BrowserServer::~BrowserServer() = default;

std::uint16_t BrowserServer::bind(std::uint16_t port) {
  const tcp::endpoint endpoint(net::ip::make_address_v4(kLoopback), port);
  auto& acceptor = impl_->acceptor;
  beast::error_code ec;
  acceptor.open(endpoint.protocol(), ec);
  // SO_REUSEADDR alone allows a quick restart; SO_REUSEPORT would let a second server share a
  // taken port and take over part of its connections.
  if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) ::fcntl(acceptor.native_handle(), F_SETFD, FD_CLOEXEC);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    acceptor.close(ec);
    throw StartError(
        fmt::format("cannot listen on {}:{}: the port is in use or not allowed", kLoopback, port));
  }
  const auto bound = acceptor.local_endpoint().port();
  impl_->rules.setPort(bound);
  return bound;
}

bool BrowserServer::listen() {
  if (impl_->stop_requested) return true;
  impl_->accept();
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2U, 8U);
  // Runs until every connection has ended, so that none outlives the server.
  const auto run = [this] {
    for (;;) {
      try {
        impl_->ioc.run();
        return;
      } catch (const std::exception& e) {
        spdlog::error("browser back-end: {}", e.what());
      }
    }
  };
  std::vector<std::thread> workers;
  for (unsigned i = 1; i < threads; ++i) workers.emplace_back(run);
  run();
  for (auto& worker : workers) worker.join();
  return true;
}

void BrowserServer::stop() {
  impl_->stop_requested = true;
  net::post(impl_->control, [impl = impl_.get()] { impl->beginStop(); });
}

std::string BrowserServer::address(std::string_view page) const {
  return fmt::format("http://{}:{}/{}?token={}", kLoopback, impl_->rules.port(), page,
                     impl_->rules.token());
}

}  // namespace host
