#pragma once
// Web requests on libcurl's multi interface: a request is started, then moved along by poll()
// once a frame, which never waits on the network. Each request hands back a handle that tells
// when it finished and what came of it: a transfer error text, the HTTP status and the body.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tv {

class HttpClient;

// One request as its starter sees it. The client fills it in; the starter only reads.
class HttpRequest {
 public:
  const std::string& url() const { return url_; }
  bool finished() const { return finished_; }
  // Empty when the transfer itself went through (whatever the status); otherwise what failed,
  // e.g. "Couldn't connect to server" or "reply larger than 4194304 bytes".
  const std::string& error() const { return error_; }
  // The HTTP status of the reply; 0 when no reply came.
  long status() const { return status_; }
  const std::string& body() const { return body_; }

 private:
  friend class HttpClient;
  std::string url_;
  bool finished_ = false;
  std::string error_;
  long status_ = 0;
  std::string body_;
  std::size_t cap_ = 0;
  bool overCap_ = false;
};

using HttpHandle = std::shared_ptr<const HttpRequest>;

struct HttpRequestOptions {
  // Whole-transfer limit in milliseconds; 0 for none (the caller keeps its own clock).
  long timeoutMs = 0;
  // Connection set-up limit; loopback and a working network connect in far less.
  long connectTimeoutMs = 10'000;
  // A reply body larger than this ends the transfer with an error instead of growing memory.
  std::size_t maxBodyBytes = std::size_t{4} << 20;
};

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a GET; the handle reports the outcome once poll() has seen it finish.
  HttpHandle get(std::string url, const HttpRequestOptions& options = {});
  // Starts a POST of form fields (application/x-www-form-urlencoded, each part percent-encoded).
  HttpHandle postForm(std::string url,
                      const std::vector<std::pair<std::string, std::string>>& fields,
                      const HttpRequestOptions& options = {});
  // Drops a request: an unfinished one is stopped, and the client keeps nothing of it.
  void release(const HttpHandle& request);

  // Moves every transfer as far as it can go without waiting and marks the finished ones.
  void poll();
  std::size_t inFlight() const;

  // RFC 3986 percent-encoding: letters, digits and "-._~" stay, every other byte is %XX.
  static std::string percentEncode(std::string_view text);

 private:
  struct Transfer;
  HttpHandle start(std::string url, const HttpRequestOptions& options, std::string postBody,
                   bool post);
  void finish(Transfer& transfer, int curlCode);
  static std::size_t takeBody(char* data, std::size_t size, std::size_t count, void* request);
  void* multi_ = nullptr;  // CURLM*
  std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace tv
