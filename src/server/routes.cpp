#include "server/routes.h"

#include <unistd.h>

#include "server/web_page.h"

namespace tv::server {

namespace {

constexpr std::string_view kGamePrefix = "/games/Trelvado/import/";
constexpr std::string_view kWorldCupPrefix = "/worldcup/";
constexpr std::string_view kFlagPrefix = "/flags/";

// The reason a health check failed, for the operator: the store's own message, which names no
// value of a request.
void logHealthFailure(const std::string& reason) {
  const std::string line = "trelvado-server: health check failed: " + reason + "\n";
  const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
  (void)written;
}

}  // namespace

Reply Routes::handle(std::string_view method, std::string_view target, std::string_view body,
                     int64_t now, std::string_view address) {
  try {
    return dispatch(method, target, body, now, address);
  } catch (const std::exception&) {
    Reply r = failureReply("server_error");
    r.status = 500;
    r.endpoint = target.starts_with(kGamePrefix) ? "game" : "other";
    return r;
  }
}

Reply Routes::dispatch(std::string_view method, std::string_view target, std::string_view body,
                       int64_t now, std::string_view address) {
  if (target.size() > kMaxTarget) {
    Reply r = failureReply("request_too_large");
    r.status = 414;
    r.endpoint = "too_large";
    return r;
  }
  if (target.starts_with(kGamePrefix)) {
    if (method != "GET") {
      Reply r = failureReply("method_not_allowed");
      r.status = 405;
      r.endpoint = "game";
      return r;
    }
    return game_.handle(target.substr(kGamePrefix.size()), now, address);
  }
  if ((target == "/worldcup/" || target == "/worldcup") && method == "GET") {
    Reply r;
    r.contentType = "text/html; charset=utf-8";
    r.body = worldCupPage(store_, worldCup_.league(), now);
    r.endpoint = "worldcup_page";
    return r;
  }
  if (target.starts_with(kFlagPrefix) && target.ends_with(".png") && method == "GET") {
    const std::string_view code =
        target.substr(kFlagPrefix.size(), target.size() - kFlagPrefix.size() - 4);
    if (const std::string& png = flagPng(code); !png.empty()) {
      Reply r;
      r.contentType = "image/png";
      r.body = png;
      r.cacheControl = "public, max-age=86400";
      r.endpoint = "flag";
      return r;
    }
  }
  if (target.starts_with(kWorldCupPrefix))
    return worldCup_.handle(method, target.substr(kWorldCupPrefix.size()), body, now, address);
  if (target == "/health") {
    std::string reason;
    try {
      if (!store_.healthy()) reason = "the store refused the write";
    } catch (const std::exception& e) {
      reason = e.what();
    }
    if (!reason.empty()) logHealthFailure(reason);
    Reply r =
        jsonReply({{"status", reason.empty() ? "ok" : "failing"}}, reason.empty() ? 200 : 503);
    r.endpoint = "health";
    if (!reason.empty()) r.outcome = "store_not_writable";
    return r;
  }
  if (target == "/" && method == "GET") {
    game_.keepSeason(now);
    const GameServer::SeasonState s = game_.seasonAt(now);
    Reply r;
    r.contentType = "text/html; charset=utf-8";
    r.body = leaderboardPage(store_, worldCup_.league(), {s.season, s.daysLeft}, now);
    r.endpoint = "page";
    return r;
  }
  Reply r = jsonReply({{"status", 0}, {"code", "not_found"}}, 404);
  r.endpoint = "other";
  r.outcome = "not_found";
  return r;
}

}  // namespace tv::server
