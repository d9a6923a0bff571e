#include "server/routes.h"

#include "server/web_page.h"

namespace tv::server {

namespace {

constexpr std::string_view kGamePrefix = "/games/Trelvado/import/";
constexpr std::string_view kWorldCupPrefix = "/worldcup/";

}  // namespace

Reply Routes::handle(std::string_view method, std::string_view target, std::string_view body,
                     int64_t now) {
  try {
    return dispatch(method, target, body, now);
  } catch (const std::exception&) {
    Reply r = failureReply("server_error");
    r.status = 500;
    r.endpoint = target.starts_with(kGamePrefix) ? "game" : "other";
    return r;
  }
}

Reply Routes::dispatch(std::string_view method, std::string_view target, std::string_view body,
                       int64_t now) {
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
    return game_.handle(target.substr(kGamePrefix.size()), now);
  }
  if (target.starts_with(kWorldCupPrefix))
    return worldCup_.handle(method, target.substr(kWorldCupPrefix.size()), body, now);
  if (target == "/health") {
    const bool healthy = store_.healthy();
    Reply r = jsonReply({{"status", healthy ? "ok" : "failing"}}, healthy ? 200 : 503);
    r.endpoint = "health";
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
