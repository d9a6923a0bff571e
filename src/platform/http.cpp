/*
 * Runs web transfers on one curl multi handle without blocking the caller. start() attaches an
 * easy handle to it, poll() drives the attached handles and passes each one that ends to finish(),
 * which writes the outcome into the shared HttpRequest and drops the Transfer. The request lives
 * on for as long as someone holds its handle. Apart from curl's one-time set-up nothing here
 * locks, so a client and the requests it fills belong on one thread.
 */
#include "platform/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace tv {

// Held by unique_ptr because curl keeps raw pointers to it and its buffers, so its address must
// stay put when transfers_ grows.
struct HttpClient::Transfer {
  CURL* easy = nullptr;
  // Keeps the request alive for takeBody even when the caller has let its handle go.
  std::shared_ptr<HttpRequest> request;
  std::string postBody;  // curl reads it in place until the transfer ends
  char errorText[CURL_ERROR_SIZE] = {};
};

std::size_t HttpClient::takeBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& r = *static_cast<HttpRequest*>(user);
  const std::size_t n = size * count;
  // Checked before appending, so the body never passes the cap: with a cap of 10 and 8 bytes held,
  // a piece of 3 is refused whole.
  if (r.body_.size() + n > r.cap_) {
    r.overCap_ = true;
    return 0;  // anything short of n makes curl end the transfer with a write error
  }
  r.body_.append(data, n);
  return n;
}

HttpClient::HttpClient() {
  static std::once_flag globalInit;
  std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
  if (!multi_) throw std::runtime_error("the web request layer could not start (curl_multi_init)");
}

HttpClient::~HttpClient() {
  // Each easy handle leaves the multi handle before it is freed, and the multi handle goes last,
  // the order libcurl asks for.
  for (auto& t : transfers_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    curl_easy_cleanup(t->easy);
  }
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpHandle HttpClient::get(std::string url, const HttpRequestOptions& options) {
  return start(std::move(url), options, {}, false);
}

HttpHandle HttpClient::postForm(std::string url,
                                const std::vector<std::pair<std::string, std::string>>& fields,
                                const HttpRequestOptions& options) {
  std::string body;
  for (const auto& [key, value] : fields) {
    // Even a pair of empty strings adds "=", so the body is empty only before the first pair. The
    // fields q: "a b" and n: "1" give "q=a%20b&n=1".
    if (!body.empty()) body += '&';
    body += percentEncode(key) + "=" + percentEncode(value);
  }
  return start(std::move(url), options, std::move(body), true);
}

// When set-up fails the caller still gets a handle, already finished and carrying an error, so it
// needs no null check.
HttpHandle HttpClient::start(std::string url, const HttpRequestOptions& options,
                             std::string postBody, bool post) {
  auto request = std::make_shared<HttpRequest>();
  request->url_ = std::move(url);
  request->cap_ = options.maxBodyBytes;
  auto t = std::make_unique<Transfer>();
  t->request = request;
  t->postBody = std::move(postBody);
  t->easy = curl_easy_init();
  if (!t->easy) {
    request->finished_ = true;
    request->error_ = "the request could not be set up";
    return request;
  }
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, request->url_.c_str());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);  // no alarm signals in a game's process
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, takeBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, request.get());
  // Stops a reply whose announced length is over the cap; takeBody covers replies that announce
  // none.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options.timeoutMs);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Lets poll() get from curl's easy handle back to this Transfer.
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  if (post) {
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->postBody.c_str());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->postBody.size()));
  }
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
    // Transfer has no destructor that frees the easy handle, so each path that drops one must do
    // it.
    curl_easy_cleanup(e);
    request->finished_ = true;
    request->error_ = "the request could not be started";
    return request;
  }
  // Listed only once attached: release() and the destructor rely on every entry being in the multi
  // handle.
  transfers_.push_back(std::move(t));
  return request;
}

void HttpClient::release(const HttpHandle& request) {
  auto it = std::find_if(transfers_.begin(), transfers_.end(),
                         [&](const auto& t) { return t->request == request; });
  // A finished request has already left the list, so releasing it does nothing.
  if (it == transfers_.end()) return;
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), (*it)->easy);
  curl_easy_cleanup((*it)->easy);
  transfers_.erase(it);
}

void HttpClient::poll() {
  if (transfers_.empty()) return;
  int running = 0;
  curl_multi_perform(static_cast<CURLM*>(multi_), &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
    // finish() removes the handle this message belongs to, so the result goes in by value and msg
    // is not read afterwards.
    if (t) finish(*t, msg->data.result);
  }
}

void HttpClient::finish(Transfer& t, int curlCode) {
  HttpRequest& r = *t.request;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  r.status_ = status;
  // Tested before the general case because a refusal by takeBody reaches here as a plain write
  // error, which would hide the real reason.
  if (r.overCap_ || curlCode == CURLE_FILESIZE_EXCEEDED) {
    r.error_ = "reply larger than " + std::to_string(r.cap_) + " bytes";
    r.body_.clear();
    r.body_.shrink_to_fit();
  } else if (curlCode != CURLE_OK) {
    // The buffer stays empty when curl has no details to give; its general text for the code
    // stands in.
    r.error_ = t.errorText[0] ? t.errorText : curl_easy_strerror(static_cast<CURLcode>(curlCode));
  }
  r.finished_ = true;
  CURL* easy = t.easy;
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy);
  curl_easy_cleanup(easy);
  // Destroys t, and r with it if no handle is left, so this must stay the last step.
  std::erase_if(transfers_, [&](const auto& x) { return x.get() == &t; });
}

std::size_t HttpClient::inFlight() const { return transfers_.size(); }

std::string HttpClient::percentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Where char is signed, a byte of 128 or more would be negative and index outside kHex. As
    // unsigned, 0xE9 splits into 14 and 9 and gives "%E9".
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace tv
