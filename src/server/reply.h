#pragma once
// What a route hands back to the HTTP layer, and what the request's log line says of it.
#include <string>

#include <nlohmann/json.hpp>

namespace tv::server {

struct Reply {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::string endpoint;  // for the log line: the endpoint name, never the query
  std::string outcome = "ok";
  std::string cacheControl = "no-store";  // replies change with every result; flags never do
};

inline Reply jsonReply(const nlohmann::json& value, int status = 200) {
  Reply r;
  r.status = status;
  r.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return r;
}

// The game's failure reply: "status" 0 and a "code" the client logs. Sent with HTTP 200, so the
// client reads it as a reply rather than retrying it as a transfer error.
inline Reply failureReply(const std::string& code) {
  Reply r = jsonReply({{"status", 0}, {"code", code}});
  r.outcome = code;
  return r;
}

}  // namespace tv::server
