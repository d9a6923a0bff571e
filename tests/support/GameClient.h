#pragma once
// A game client on one keep-alive connection to any address speaking the game server's protocol
// (a trelvado-server, or nginx in front of several): one per thread of a test that sends many
// requests at once.
#include <httplib.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/ServerProcess.h"

namespace tv::testing {

class GameClient {
 public:
  explicit GameClient(int port) : http_("127.0.0.1", port) {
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

  // openGame and saveName for a fresh device, which keeps its user id; throws when refused.
  void registerPlayer(GameDevice& d, const std::string& name) {
    if (!succeeded(get("openGame", {{"phone_id", d.phoneId}, {"hash", d.hash()}}))) {
      throw std::runtime_error("openGame refused for " + d.phoneId);
    }
    const auto saved = get("saveName", {{"username", percentEncode(name)}, {"hash", d.hash()}});
    if (!succeeded(saved)) throw std::runtime_error("saveName refused for " + name);
    d.userId = std::to_string(saved->at("user_id").get<int64_t>());
  }

  // Searches for opponents until `opponent` is among those offered (the offer is drawn at random
  // from the players near the score); false when it never is.
  bool searchUntilOffered(const GameDevice& d, const GameDevice& opponent, int tries = 200) {
    for (int i = 0; i < tries; ++i) {
      const auto reply =
          get("getUsers2", {{"user_id", d.userId}, {"score_limit", "200"}, {"hash", d.hash()}});
      if (!succeeded(reply)) return false;
      for (const auto& user : reply->at("users")) {
        if (std::to_string(user.at(0).get<int64_t>()) == opponent.userId) return true;
      }
    }
    return false;
  }

  std::optional<nlohmann::json> startGame(const GameDevice& d, const GameDevice& opponent) {
    return get("startGame", {{"user_id", d.userId},
                             {"other_user", opponent.userId},
                             {"phone_id", d.phoneId},
                             {"hash", d.hash()}});
  }

  // The result as the device reports it: its own goals first.
  std::optional<nlohmann::json> gameData(const GameDevice& d, const GameDevice& opponent,
                                         const std::string& baskets) {
    return get("gameData", {{"user_ids", d.userId + "," + opponent.userId},
                            {"baskets", baskets},
                            {"phone_id", d.phoneId},
                            {"hash", d.hash()}});
  }

  std::optional<nlohmann::json> myInfo(const GameDevice& d) {
    return get("getMyInfo", {{"user_id", d.userId}, {"phone_id", d.phoneId}, {"hash", d.hash()}});
  }

 private:
  httplib::Client http_;
};

}  // namespace tv::testing
