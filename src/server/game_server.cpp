/*
 * Turns one query string into one reply. The query is split, its endpoint looked up in a table,
 * and its values put in the table's key order and checked; only then is the season brought up to
 * date and the endpoint's handler called. A failure on the way becomes a failure reply and no
 * handler runs. The refusal reply and the per-device rate check at the end are shared by the
 * handlers.
 */
#include "server/game_server.h"

#include <chrono>

#include "server/calendar.h"

namespace tv::server {

namespace {

struct Endpoint {
  std::string_view name;
  std::vector<std::string_view> keys;
};

// Every endpoint with its keys in the order the game sends them.
const std::vector<Endpoint>& endpoints() {
  // Handlers read values by position, so a key's place here is its index there: startGame finds
  // phone_id at v[2] and hash at v[3]. Reordering a row means changing its handler too.
  static const std::vector<Endpoint> list = {
      {"openGame", {"phone_id", "hash"}},
      {"saveName", {"username", "hash"}},
      {"getBoard", {"user_id", "page", "hash"}},
      {"getMyInfo", {"user_id", "phone_id", "hash"}},
      {"getSeasonInfo", {"user_id", "phone_id", "hash"}},
      {"penalty", {"user_id", "phone_id", "hash"}},
      {"getOnlineCount", {"room_id", "phone_id", "hash"}},
      {"getUsers2", {"user_id", "score_limit", "hash"}},
      {"startGame", {"user_id", "other_user", "phone_id", "hash"}},
      {"gameData", {"user_ids", "baskets", "phone_id", "hash"}},
  };
  return list;
}

}  // namespace

GameServer::GameServer(Store& store, const Settings& settings)
    : store_(store),
      identity_(store, settings.hashOffset),
      limiter_(settings.rateLimitPerMinute, settings.rateBurst),
      boardCache_(store),
      seasonDays_(settings.seasonDays),
      abandonAfter_(settings.abandonAfterSeconds),
      createdAt_(store.createdAt()) {}

Reply GameServer::handle(std::string_view query, int64_t now, std::string_view address) {
  const std::optional<QueryForm> form = splitQueryForm(query);
  if (!form) {
    Reply r = failureReply("bad_request");
    r.endpoint = "unknown";
    return r;
  }
  const Endpoint* endpoint = nullptr;
  for (const Endpoint& e : endpoints())
    if (e.name == form->endpoint) endpoint = &e;
  if (!endpoint) {
    Reply r = failureReply("unknown_endpoint");
    r.status = 404;
    // A fixed word, not the client's text, because the request log prints this field.
    r.endpoint = "unknown";
    return r;
  }
  std::optional<std::vector<std::string>> values = valuesInOrder(*form, endpoint->keys);
  Reply reply;
  if (!values) {
    reply = failureReply("bad_keys");
  } else {
    // Only the nickname is percent-encoded; every other value is plain.
    bool plain = true;
    for (std::size_t i = 0; i < values->size(); ++i) {
      if (endpoint->name == "saveName" && i == 0) {
        std::optional<std::string> decoded = percentDecode((*values)[0]);
        if (!decoded)
          plain = false;
        else
          (*values)[0] = *decoded;
      } else if (!isPlainValue((*values)[i])) {
        plain = false;
      }
    }
    if (!plain) {
      reply = failureReply("bad_value");
    } else {
      // Runs before the handler, so a request that crosses into a new season is answered from that
      // season.
      keepSeason(now);
      // An endpoint added to the table needs its own branch here: the last else sends every
      // remaining name to gameData.
      const std::string_view n = endpoint->name;
      if (n == "openGame")
        reply = openGame(*values, now, address);
      else if (n == "saveName")
        reply = saveName(*values, now, address);
      else if (n == "getBoard")
        reply = getBoard(*values, now, address);
      else if (n == "getMyInfo")
        reply = getMyInfo(*values, now, address);
      else if (n == "getSeasonInfo")
        reply = getSeasonInfo(*values, now, address);
      else if (n == "penalty")
        reply = penalty(*values, now, address);
      else if (n == "getOnlineCount")
        reply = getOnlineCount(*values, now, address);
      else if (n == "getUsers2")
        reply = getUsers2(*values, now, address);
      else if (n == "startGame")
        reply = startGame(*values, now, address);
      else
        reply = gameData(*values, now, address);
    }
  }
  reply.endpoint = std::string(endpoint->name);
  return reply;
}

// Seasons count from 1 and the last day has 0 days left. With 7-day seasons, day index 9 gives
// season 9 / 7 + 1 = 2 and 7 - 1 - 9 % 7 = 4 days left.
GameServer::SeasonState GameServer::seasonAt(int64_t now) const {
  const int64_t index = dayIndex(createdAt_, now);
  return SeasonState{index / seasonDays_ + 1, seasonDays_ - 1 - index % seasonDays_};
}

void GameServer::keepSeason(int64_t now) {
  const int64_t season = seasonAt(now).season;
  // knownSeason_ starts at 0, so the first request gets past this; later ones in the same season
  // skip the store.
  if (season <= knownSeason_.load()) return;
  if (store_.beginSeason(season)) boardCache_.changed();
  // Set only after beginSeason returns, so if that throws, the next request tries again.
  knownSeason_.store(season);
}

Reply GameServer::refused(Check check) {
  return failureReply(check == Check::Locked ? "locked" : "bad_identity");
}

bool GameServer::allowed(const std::string& device) {
  // The steady clock: a shifted or stepped wall clock must not refill or drain the buckets.
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  return limiter_.allow(device, seconds);
}

}  // namespace tv::server
