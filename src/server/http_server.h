#pragma once
// HTTP/1.1 over Boost.Beast: one acceptor hands connections round-robin to worker threads, each
// running its own io_context, so a request is read, answered and logged on one thread without
// locks. stop() drains: no new connections, idle ones close, requests in flight are answered.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http.hpp>

#include "server/routes.h"

namespace tv::server {

inline constexpr unsigned kDefaultMinThreads = 64;

struct HttpOptions {
  std::string host = "127.0.0.1";
  int port = 8470;
  int threads = 0;  // 0: one per core, at least kDefaultMinThreads
  bool logRequests = true;
  std::function<int64_t()> clock;  // seconds since the epoch
  // Open connections past this many get a 503 and are closed; 0 for no cap.
  int maxConnections = 0;
  // A load balancer at this address names the client in X-Forwarded-For; empty for none.
  std::string trustedProxy;
  // Takes a connection whose request to "/versus" asks for the WebSocket upgrade, with the
  // client's address; none: such a request is answered as any other.
  std::function<void(boost::asio::ip::tcp::socket,
                     boost::beast::http::request<boost::beast::http::string_body>, std::string)>
      upgrade;
};

// Raises the soft limit of open files to the hard one; the soft limit now in force.
int64_t raiseOpenFileLimit();
// The connections a server may keep open under that limit, leaving room for the store's files.
int connectionCapFor(int64_t openFileLimit);

class HttpServer {
 public:
  HttpServer(Routes& routes, HttpOptions options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds the address; throws std::runtime_error when it cannot. The port bound (the chosen
  // one when the options ask for port 0).
  int listen();
  // Serves until stop() and the drain that follows have finished.
  void run();
  // Safe from any thread.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tv::server
