#pragma once
// Speaks to a game server over HTTP as the game does: "games/Trelvado/import/<endpoint>" then
// "&key=value" pairs in the catalogue's order, each request carrying its device hash.
#include <httplib.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/device_hash.h"

namespace tv::testing {

// A registered player as its device knows itself.
struct Account {
  int64_t userId = 0;
  std::string phoneId;
  std::string hash;  // of "<user id>_<phone id>"
};

class GameClient {
 public:
  explicit GameClient(int port, int hashOffset = kDefaultHashOffset)
      : http_("127.0.0.1", port), offset_(hashOffset) {
    http_.set_keep_alive(true);
    // The path goes out as written, as the game's own requests do ("1,2" keeps its comma).
    http_.set_url_encode(false);
    http_.set_read_timeout(30, 0);
  }

  // The reply's JSON; nothing when no reply came (the server is gone) or it was not JSON.
  std::optional<nlohmann::json> get(const std::string& endpoint,
                                    const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string path = "/games/Trelvado/import/" + endpoint;
    for (const auto& [key, value] : pairs) path.append("&").append(key).append("=").append(value);
    const httplib::Result reply = http_.Get(path);
    if (!reply || reply->status != 200) return std::nullopt;
    nlohmann::json body = nlohmann::json::parse(reply->body, nullptr, false);
    if (body.is_discarded()) return std::nullopt;
    return body;
  }

  static bool succeeded(const std::optional<nlohmann::json>& reply) {
    return reply && reply->is_object() && reply->value("status", 0) == 1;
  }

  // openGame and saveName for a fresh device; throws when the server refuses.
  Account registerPlayer(const std::string& phoneId, const std::string& name) {
    const std::string first = identityHash(phoneId, offset_);
    if (!succeeded(get("openGame", {{"phone_id", phoneId}, {"hash", first}}))) {
      throw std::runtime_error("openGame refused for " + phoneId);
    }
    const auto saved = get("saveName", {{"username", name}, {"hash", first}});
    if (!succeeded(saved)) throw std::runtime_error("saveName refused for " + name);
    Account a;
    a.userId = saved->at("user_id").get<int64_t>();
    a.phoneId = phoneId;
    a.hash = identityHash(std::to_string(a.userId) + "_" + phoneId, offset_);
    return a;
  }

  // Searches for opponents until `opponent` is among those offered (the offer is drawn at random
  // from the players near the score); false when it never is.
  bool searchUntilOffered(const Account& a, int64_t opponent, int tries = 200) {
    for (int i = 0; i < tries; ++i) {
      const auto reply =
          get("getUsers2",
              {{"user_id", std::to_string(a.userId)}, {"score_limit", "200"}, {"hash", a.hash}});
      if (!succeeded(reply)) return false;
      for (const auto& user : reply->at("users")) {
        if (user.at(0).get<int64_t>() == opponent) return true;
      }
    }
    return false;
  }

  std::optional<nlohmann::json> startGame(const Account& a, int64_t opponent) {
    return get("startGame", {{"user_id", std::to_string(a.userId)},
                             {"other_user", std::to_string(opponent)},
                             {"phone_id", a.phoneId},
                             {"hash", a.hash}});
  }

  std::optional<nlohmann::json> gameData(const Account& a, int64_t opponent, int ownGoals,
                                         int opponentGoals) {
    return get("gameData",
               {{"user_ids", std::to_string(a.userId) + "," + std::to_string(opponent)},
                {"baskets", std::to_string(ownGoals) + "," + std::to_string(opponentGoals)},
                {"phone_id", a.phoneId},
                {"hash", a.hash}});
  }

  std::optional<nlohmann::json> myInfo(const Account& a) {
    return get("getMyInfo",
               {{"user_id", std::to_string(a.userId)}, {"phone_id", a.phoneId}, {"hash", a.hash}});
  }

 private:
  httplib::Client http_;
  int offset_;
};

}  // namespace tv::testing
