#pragma once
// The world cup's daily league: a round-robin of the 48 countries, one round a day from the
// store's first start, so every country meets every other once in 47 days; then the next league
// begins. The 24 matches of a day kick off half an hour apart from 10:00 UTC; a player plays the
// day's match against the computer whenever they have the time, so its score is taken all that
// UTC day, before or after the listed kick-off.
#include <cstdint>
#include <string>
#include <vector>

#include "server/Store.h"

namespace tv::server {

inline constexpr int kLeagueRounds = 47;
inline constexpr int64_t kFirstKickOff = int64_t{10} * 3600;
inline constexpr int64_t kKickOffGap = int64_t{30} * 60;
inline constexpr int64_t kMatchLength = int64_t{2} * 3600;  // the listed match, on the page

struct LeagueMatch {
  int opponent = 0;     // index into countries()
  int64_t day = 0;      // league day (days since the first start)
  int64_t kickOff = 0;  // seconds since the epoch, as listed
  // The listed match itself, as the page shows it; a score is taken all the day regardless.
  bool on(int64_t now) const { return now >= kickOff && now < kickOff + kMatchLength; }
  bool over(int64_t now) const { return now >= kickOff + kMatchLength; }
};

struct TableRow {
  int country = 0;
  Standing standing;
};

class League {
 public:
  explicit League(int64_t createdAt) : createdAt_(createdAt) {}

  int64_t today(int64_t now) const;
  LeagueMatch matchOf(int country, int64_t day) const;
  // The current league's table, every country, by points, goal difference, goals, list order.
  std::vector<TableRow> table(Store& store, int64_t now) const;
  // Points for a side that scored `goals` against `against`: 3 a win, 1 a draw, 0 a loss.
  static int points(int goals, int against);

 private:
  int64_t createdAt_;
};

}  // namespace tv::server
