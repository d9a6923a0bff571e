// The match side of the game server: a room search hands out opponents, the game picks one and
// opens a pairing with it, and the pairing's one result moves both scores.
#include <charconv>

#include "server/game_server.h"
#include "server/residents.h"

namespace tv::server {

namespace {

// The game always asks for 200; a larger limit is still a limit, not a scan of every score.
constexpr int64_t kMaxScoreLimit = 100000;
constexpr int kMaxGoals = 99;

std::optional<int64_t> parseCount(const std::string& text, int64_t max) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > max)
    return std::nullopt;
  return v;
}

// "a,b" as two values; nothing unless both parse.
template <typename T, typename Parse>
std::optional<std::pair<T, T>> parsePair(const std::string& text, Parse parse) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  const std::optional<T> a = parse(text.substr(0, comma));
  const std::optional<T> b = parse(text.substr(comma + 1));
  if (!a || !b) return std::nullopt;
  return std::pair<T, T>{*a, *b};
}

}  // namespace

Reply GameServer::getUsers2(const Values& v, int64_t now, std::string_view address) {
  const std::optional<int64_t> userId = parseId(v[0]);
  if (!userId) return failureReply("bad_identity");
  const PhoneCheck check = identity_.registeredPhone(*userId, v[2], address);
  if (check.outcome != Check::Passed) return refused(check.outcome);
  const std::optional<int64_t> limit = parseCount(v[1], kMaxScoreLimit);
  if (!limit) return failureReply("bad_score_limit");
  if (!allowed(check.phoneId)) return failureReply("rate_limited");
  nlohmann::json users = nlohmann::json::array();
  for (const Player& p : store_.handOutOpponents(*userId, *limit, kMaxOpponents, now))
    users.push_back({p.id, p.name, p.score});
  return jsonReply({{"status", 1}, {"users", users}});
}

Reply GameServer::startGame(const Values& v, int64_t now, std::string_view address) {
  const std::optional<int64_t> userId = parseId(v[0]);
  const std::optional<int64_t> opponent = parseId(v[1]);
  if (!userId) return failureReply("bad_identity");
  if (const Check c = identity_.registered(*userId, v[2], v[3], address); c != Check::Passed)
    return refused(c);
  if (!allowed(v[2])) return failureReply("rate_limited");
  if (!opponent || !store_.startPairing(*userId, *opponent, now - kOfferLifetime, now))
    return failureReply("not_offered");
  return jsonReply({{"status", 1}});
}

Reply GameServer::gameData(const Values& v, int64_t now, std::string_view address) {
  const auto ids = parsePair<int64_t>(v[0], [](const std::string& s) { return parseId(s); });
  const auto goals =
      parsePair<int64_t>(v[1], [](const std::string& s) { return parseCount(s, kMaxGoals); });
  if (!ids) return failureReply("bad_identity");
  if (const Check c = identity_.registered(ids->first, v[2], v[3], address); c != Check::Passed)
    return refused(c);
  if (!allowed(v[2])) return failureReply("rate_limited");
  // A match ends at a deciding goal (a forfeit reports 0,5): a draw is no result.
  if (!goals || goals->first == goals->second) return failureReply("bad_baskets");
  const bool won = goals->first > goals->second;
  if (!store_.recordResult(ids->first, ids->second, won, static_cast<int>(goals->first),
                           static_cast<int>(goals->second), kResultPoints, now))
    return failureReply("no_pairing");
  boardCache_.changed();
  return jsonReply({{"status", 1}});
}

}  // namespace tv::server
