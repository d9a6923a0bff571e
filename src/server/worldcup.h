#pragma once
// The world cup service: the countries, the league table, sessions, a country's fixture and its
// current match, and the sent score of a session. Replies are JSON arrays read by position.
#include <string>
#include <string_view>

#include "server/Store.h"
#include "server/league.h"
#include "server/reply.h"

namespace tv::server {

class WorldCup {
 public:
  explicit WorldCup(Store& store) : store_(store), league_(store.createdAt()) {}

  // `path` is the part after "/worldcup/", query included; `body` the POST form.
  Reply handle(std::string_view method, std::string_view path, std::string_view body, int64_t now);

  const League& league() const { return league_; }

 private:
  Reply countriesReply() const;
  Reply leagueReply(int64_t now) const;
  Reply startMatch(int64_t now);
  Reply myMatches(std::string_view team, int64_t now) const;
  Reply nowPlaying(std::string_view team, int64_t now) const;
  Reply sendScore(std::string_view body, int64_t now);

  Store& store_;
  League league_;
};

}  // namespace tv::server
