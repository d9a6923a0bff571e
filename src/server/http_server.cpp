#include "server/http_server.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <chrono>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

#include "server/rate_limit.h"

namespace tv::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t kHeaderLimit =
    std::size_t{8} * 1024;  // a longer request head gets a failure reply
constexpr std::size_t kBodyLimit =
    std::size_t{64} * 1024;  // the world cup's score form is a few bytes
constexpr auto kIdleTimeout = std::chrono::seconds(30);
constexpr auto kLingerTimeout = std::chrono::seconds(1);
constexpr auto kDrainDeadline = std::chrono::seconds(10);
// After a failed accept (out of file descriptors, say) the acceptor waits this long: retrying at
// once spins a core and starves the connections already open.
constexpr auto kAcceptPause = std::chrono::milliseconds(50);
constexpr auto kCapLogGap = std::chrono::seconds(10);
// From this share of the cap on, connections idle this long are closed to make room; a game
// client sends its request as soon as it connects and reconnects when a kept one has gone.
constexpr double kShedFrom = 0.9;
constexpr auto kShedIdleAfter = std::chrono::seconds(1);
constexpr auto kShedGap = std::chrono::milliseconds(100);

void logLine(const std::string& text) {
  const std::string line = "trelvado-server: " + text + "\n";
  const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
  (void)written;
}

// The reply to a connection past the cap, sent without reading its request.
const std::string& busyReply() {
  static const std::string reply = [] {
    const std::string body = R"({"status":0,"code":"server_busy"})";
    return "HTTP/1.1 503 Service Unavailable\r\nServer: trelvado-server\r\n"
           "Content-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nRetry-After: 1\r\nConnection: close\r\n\r\n" + body;
  }();
  return reply;
}

// One line per request: method, endpoint, HTTP status, outcome, microseconds. The endpoint is a
// name, never the query, so no hash and no phone id reaches the log.
void logRequest(std::string_view method, const Reply& reply, int64_t micros) {
  std::string line = "trelvado-server: ";
  line.append(method);
  line += ' ';
  line += reply.endpoint.empty() ? "-" : reply.endpoint;
  line += ' ' + std::to_string(reply.status) + ' ' + reply.outcome + ' ' + std::to_string(micros) +
          "us\n";
  // One write, so lines from several threads never interleave.
  const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
  (void)written;
}

struct Worker;

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, Worker& worker);
  ~Session();
  void start() { readRequest(); }
  // Called on drain: an idle connection closes now, a busy one after its reply.
  void drain();
  // Near the cap: closes the connection when it has waited this long for a request that has not
  // begun to arrive, so idle connections cannot hold every place.
  void shed(std::chrono::steady_clock::time_point now);

 private:
  void readRequest();
  void onRead(beast::error_code ec);
  void reply(Reply r, std::string_view method, unsigned version, bool keepAlive,
             std::chrono::steady_clock::time_point started);
  void onWrite(bool keepAlive, beast::error_code ec);
  void linger();

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> response_;
  Worker& worker_;
  std::string peer_;
  std::string peerKey_;  // what the throttles count it under
  std::chrono::steady_clock::time_point idleSince_{};
  bool reading_ = false;
  std::array<char, 4096> scratch_{};
};

struct Worker {
  // Declared before the context: a session still pending when the context goes removes itself.
  std::unordered_set<Session*> sessions;
  asio::io_context context{1};
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard;
  Routes* routes = nullptr;
  const HttpOptions* options = nullptr;
  std::atomic<int>* open = nullptr;  // connections open across every worker
  bool draining = false;
  std::thread thread;
};

Session::Session(tcp::socket socket, Worker& worker) : stream_(std::move(socket)), worker_(worker) {
  worker_.sessions.insert(this);
  beast::error_code ec;
  stream_.socket().set_option(tcp::no_delay(true), ec);
  const tcp::endpoint remote = stream_.socket().remote_endpoint(ec);
  if (!ec) peer_ = remote.address().to_string();
  peerKey_ = clientKey(peer_);
}

Session::~Session() {
  worker_.sessions.erase(this);
  worker_.open->fetch_sub(1);
}

void Session::drain() {
  // Nothing of a next request has arrived: close it; otherwise it is answered, then closed.
  if (reading_ && parser_ && !parser_->got_some()) {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.socket().close(ignored);
  }
}

void Session::shed(std::chrono::steady_clock::time_point now) {
  if (now - idleSince_ >= kShedIdleAfter) drain();
}

void Session::readRequest() {
  parser_.emplace();
  parser_->header_limit(kHeaderLimit);
  parser_->body_limit(kBodyLimit);
  reading_ = true;
  idleSince_ = std::chrono::steady_clock::now();
  stream_.expires_after(kIdleTimeout);
  http::async_read(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
}

void Session::onRead(beast::error_code ec) {
  reading_ = false;
  const auto started = std::chrono::steady_clock::now();
  if (ec == http::error::header_limit || ec == http::error::body_limit) {
    Reply r = failureReply("request_too_large");
    r.status = 431;
    r.endpoint = "too_large";
    reply(std::move(r), "-", 11, false, started);
    return;
  }
  if (ec) {
    // A request the parser refuses gets an answer; a closed or silent connection just ends.
    const bool malformed =
        ec.category() == http::make_error_code(http::error::bad_target).category() &&
        ec != http::error::end_of_stream && ec != http::error::partial_message;
    if (malformed) {
      Reply r = failureReply("bad_http");
      r.status = 400;
      r.endpoint = "bad_http";
      reply(std::move(r), "-", 11, false, started);
      return;
    }
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    return;
  }
  http::request<http::string_body>& req = parser_->get();
  const std::string method(req.method_string());
  const std::string_view target(req.target().data(), req.target().size());
  // Behind the trusted load balancer the client is the last address it added.
  std::string client = peerKey_;
  if (!worker_.options->trustedProxy.empty() && peer_ == worker_.options->trustedProxy) {
    const auto forwarded = req.find("X-Forwarded-For");
    if (forwarded != req.end()) {
      std::string_view list(forwarded->value().data(), forwarded->value().size());
      if (const std::size_t comma = list.rfind(','); comma != std::string_view::npos)
        list.remove_prefix(comma + 1);
      while (!list.empty() && list.front() == ' ') list.remove_prefix(1);
      beast::error_code bad;
      const auto named = asio::ip::make_address(std::string(list), bad);
      if (!bad) client = clientKey(named.to_string());
    }
  }
  if (worker_.options->upgrade && target == "/versus" && beast::websocket::is_upgrade(req)) {
    worker_.options->upgrade(stream_.release_socket(), parser_->release(), client);
    return;
  }
  Reply r = worker_.routes->handle(method, target, req.body(), worker_.options->clock(), client);
  reply(std::move(r), method, req.version(), req.keep_alive() && !worker_.draining, started);
}

void Session::reply(Reply r, std::string_view method, unsigned version, bool keepAlive,
                    std::chrono::steady_clock::time_point started) {
  response_ = {};
  response_.version(version);
  response_.result(static_cast<http::status>(r.status));
  response_.set(http::field::server, "trelvado-server");
  response_.set(http::field::content_type, r.contentType);
  response_.set(http::field::cache_control, r.cacheControl);
  response_.body() = std::move(r.body);
  response_.keep_alive(keepAlive);
  response_.prepare_payload();
  if (worker_.options->logRequests) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count();
    logRequest(method, r, micros);
  }
  stream_.expires_after(kIdleTimeout);
  http::async_write(stream_, response_,
                    [self = shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
                      self->onWrite(keepAlive, ec);
                    });
}

void Session::onWrite(bool keepAlive, beast::error_code ec) {
  if (ec) return;
  if (keepAlive && !worker_.draining) {
    readRequest();
    return;
  }
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  linger();
}

// After the last reply, what the client still sends is read and dropped until it closes, so an
// unread rest of a refused request cannot turn the close into a reset that loses the reply.
void Session::linger() {
  stream_.expires_after(kLingerTimeout);
  stream_.async_read_some(asio::buffer(scratch_),
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                            if (!ec) self->linger();
                          });
}

}  // namespace

int64_t raiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur == RLIM_INFINITY ? int64_t{1} << 20 : static_cast<int64_t>(limit.rlim_cur);
}

int connectionCapFor(int64_t openFileLimit) {
  // The store's connections, their journals, the log and the listening socket need a few
  // descriptors; a small limit keeps half of itself for them.
  constexpr int64_t kReserved = 128;
  const int64_t cap = openFileLimit > 2 * kReserved ? openFileLimit - kReserved : openFileLimit / 2;
  return static_cast<int>(std::clamp<int64_t>(cap, 1, 10000000));
}

struct HttpServer::Impl {
  Routes& routes;
  HttpOptions options;
  // Before the accepting context: a pending accept holds a socket of a worker's context, so
  // the workers must outlive it.
  std::vector<std::unique_ptr<Worker>> workers;
  asio::io_context acceptContext{1};
  std::optional<tcp::acceptor> acceptor;
  std::size_t next = 0;
  std::atomic<int> open{0};
  asio::steady_timer pause{acceptContext};
  int64_t refused = 0;  // connections past the cap since the last log line about them
  std::chrono::steady_clock::time_point refusedLogged{};
  bool pausedLogged = false;
  std::chrono::steady_clock::time_point lastShed{};

  Impl(Routes& r, HttpOptions o) : routes(r), options(std::move(o)) {}

  void accept() {
    Worker& w = *workers[next++ % workers.size()];
    acceptor->async_accept(w.context, [this, &w](beast::error_code ec, tcp::socket socket) {
      if (ec) {
        if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
        if (!pausedLogged) {
          logLine("accepting connections failed (" + ec.message() + "): pausing between tries");
          pausedLogged = true;
        }
        pause.expires_after(kAcceptPause);
        pause.async_wait([this](beast::error_code waitError) {
          if (!waitError && acceptor->is_open()) accept();
        });
        return;
      }
      pausedLogged = false;
      if (options.maxConnections > 0 && open.load() >= options.maxConnections) {
        refuse(std::move(socket));
        shedIdle();
      } else {
        const int now = open.fetch_add(1) + 1;
        // The socket belongs to the worker's context: start it there.
        asio::post(w.context, [&w, s = std::move(socket)]() mutable {
          std::make_shared<Session>(std::move(s), w)->start();
        });
        if (options.maxConnections > 0 && now >= kShedFrom * options.maxConnections) shedIdle();
      }
      accept();
    });
  }

  // Every worker closes its connections that have sat idle; at most once every kShedGap.
  void shedIdle() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastShed < kShedGap) return;
    lastShed = now;
    for (auto& worker : workers) {
      asio::post(worker->context, [&w = *worker, now] {
        std::vector<Session*> open(w.sessions.begin(), w.sessions.end());
        for (Session* s : open) s->shed(now);
      });
    }
  }

  // A connection past the cap: a 503 written at once (a few bytes always fit the socket's
  // buffer), then closed; one log line every few seconds while it lasts.
  void refuse(tcp::socket socket) {
    // Logged before the reply goes: whoever reads the 503 finds its line.
    ++refused;
    const auto now = std::chrono::steady_clock::now();
    if (refusedLogged == std::chrono::steady_clock::time_point{} ||
        now - refusedLogged >= kCapLogGap) {
      logLine("connection cap of " + std::to_string(options.maxConnections) +
              " reached: " + std::to_string(refused) + " connection(s) answered 503 server_busy");
      refused = 0;
      refusedLogged = now;
    }
    beast::error_code ignored;
    socket.non_blocking(true, ignored);
    asio::write(socket, asio::buffer(busyReply()), ignored);
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
  }
};

HttpServer::HttpServer(Routes& routes, HttpOptions options)
    : impl_(std::make_unique<Impl>(routes, std::move(options))) {
  if (!impl_->options.clock)
    impl_->options.clock = [] {
      return std::chrono::duration_cast<std::chrono::seconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  // A worker waits out each store call (a commit's sync, a database round trip): by default
  // enough of them that the writes of 64 connections wait, and are committed, together.
  unsigned n = impl_->options.threads > 0
                   ? static_cast<unsigned>(impl_->options.threads)
                   : std::max(kDefaultMinThreads, std::thread::hardware_concurrency());
  if (n == 0) n = 1;
  for (unsigned i = 0; i < n; ++i) {
    auto w = std::make_unique<Worker>();
    w->routes = &impl_->routes;
    w->options = &impl_->options;
    w->open = &impl_->open;
    w->guard.emplace(w->context.get_executor());
    impl_->workers.push_back(std::move(w));
  }
}

HttpServer::~HttpServer() {
  for (auto& w : impl_->workers) {
    w->context.stop();
    if (w->thread.joinable()) w->thread.join();
  }
}

int HttpServer::listen() {
  beast::error_code ec;
  const auto address = asio::ip::make_address(impl_->options.host, ec);
  if (ec) throw std::runtime_error("listen: not an IP address: " + impl_->options.host);
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(impl_->options.port));
  tcp::acceptor& a = impl_->acceptor.emplace(impl_->acceptContext);
  a.open(endpoint.protocol(), ec);
  if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) a.bind(endpoint, ec);
  if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
  if (ec)
    throw std::runtime_error("listen: " + impl_->options.host + ":" +
                             std::to_string(impl_->options.port) + ": " + ec.message());
  return a.local_endpoint().port();
}

void HttpServer::run() {
  for (auto& w : impl_->workers) w->thread = std::thread([&c = w->context] { c.run(); });
  impl_->accept();
  impl_->acceptContext.run();  // returns once stop() has closed the acceptor
  // Drain: every worker closes its idle connections and ends when its last one has gone.
  for (auto& w : impl_->workers) {
    asio::post(w->context, [&w = *w] {
      w.draining = true;
      std::vector<Session*> open(w.sessions.begin(), w.sessions.end());
      for (Session* s : open) s->drain();
      w.guard.reset();
    });
  }
  const auto deadline = std::chrono::steady_clock::now() + kDrainDeadline;
  for (auto& w : impl_->workers) {
    while (!w->context.stopped() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    w->context.stop();
    if (w->thread.joinable()) w->thread.join();
  }
}

void HttpServer::stop() {
  asio::post(impl_->acceptContext, [this] {
    beast::error_code ignored;
    if (impl_->acceptor) impl_->acceptor->close(ignored);
    impl_->acceptContext.stop();
  });
}

}  // namespace tv::server
