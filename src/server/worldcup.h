#pragma once
// The world cup service: the countries, the league table, sessions, a country's fixture and its
// current match, and the sent score of a session. Replies are JSON arrays read by position.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "server/Store.h"
#include "server/league.h"
#include "server/rate_limit.h"
#include "server/reply.h"

namespace tv::server {

// What the world cup's writes may cost: sessions and scores per client address (a bucket of
// `burst` refilled at `perMinute`), sessions a day and scores per country and day. Counted per
// process: behind a load balancer each server allows its own share.
struct WorldCupLimits {
  int perMinute = 20;
  int burst = 20;
  int64_t sessionsPerDay = 500000;
  int64_t scoresPerCountryDay = 20000;
};

class WorldCup {
 public:
  explicit WorldCup(Store& store, WorldCupLimits limits = {})
      : store_(store),
        league_(store.createdAt()),
        limits_(limits),
        writes_(limits.perMinute, limits.burst) {}

  // `path` is the part after "/worldcup/", query included; `body` the POST form; `address` the
  // client's.
  Reply handle(std::string_view method, std::string_view path, std::string_view body, int64_t now,
               std::string_view address = {});

  const League& league() const { return league_; }

 private:
  Reply countriesReply() const;
  Reply leagueReply(int64_t now) const;
  Reply startMatch(int64_t now);
  Reply myMatches(std::string_view team, int64_t now) const;
  Reply nowPlaying(std::string_view team, int64_t now) const;
  Reply sendScore(std::string_view body, int64_t now);

  // Counts one more of the day's sessions (country -1) or of a country's scores; false, counting
  // nothing, once the day's bound is reached. `peek` only asks.
  bool countForDay(int64_t day, int country, bool peek = false);

  Store& store_;
  League league_;
  WorldCupLimits limits_;
  RateLimiter writes_;
  std::mutex dayMutex_;
  std::map<std::pair<int64_t, int>, int64_t> dayCounts_;  // (day, country or -1): count
};

}  // namespace tv::server
