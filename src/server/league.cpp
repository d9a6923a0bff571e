/*
 * Works out fixtures by arithmetic from the league's creation time, and the table from the store's
 * standings. The league day picks the round, and the round gives a country its opponent and
 * kick-off slot. The table covers the days from the current league's first day to today.
 */
#include "server/league.h"

#include <algorithm>

#include "server/calendar.h"
#include "server/countries.h"

namespace tv::server {

int64_t League::today(int64_t now) const { return dayIndex(createdAt_, now); }

LeagueMatch League::matchOf(int country, int64_t day) const {
  // The circle method: country 0 stays in place, the other 47 turn one place a round.
  constexpr int n = static_cast<int>(kCountryCount);
  const int round = static_cast<int>(day % kLeagueRounds);
  // In round 1 country 5 sits at place 4, as 1 + (4 - 1 + 1) % 47 = 5. It meets place 43, country
  // 44, in slot (4 + 1) % 24 = 5, which is 12:30 UTC.
  auto at = [&](int place) { return place == 0 ? 0 : 1 + (place - 1 + round) % (n - 1); };
  int placeOf = 0;
  for (int place = 0; place < n; ++place)
    if (at(place) == country) placeOf = place;
  // The pair's kick-off slot turns with the round too, so no country always plays first.
  const int pair = placeOf < n / 2 ? placeOf : n - 1 - placeOf;
  const int slot = (pair + round) % (n / 2);
  LeagueMatch m;
  m.opponent = at(n - 1 - placeOf);
  m.day = day;
  m.kickOff = (utcDay(createdAt_) + day) * kSecondsPerDay + kFirstKickOff + slot * kKickOffGap;
  return m;
}

std::vector<TableRow> League::table(Store& store, int64_t now) const {
  const int64_t day = today(now);
  // On day 50 the current league is the one that began on day 47.
  const int64_t first = day - day % kLeagueRounds;
  std::vector<TableRow> rows(kCountryCount);
  for (std::size_t i = 0; i < kCountryCount; ++i) {
    rows[i].country = static_cast<int>(i);
    rows[i].standing.team = std::string(countries()[i].code);
  }
  // Each country has its row already, so one without a standing stays in the table; a code the
  // list does not know is skipped.
  for (const Standing& s : store.standings(first, day)) {
    const int i = countryIndex(s.team);
    if (i >= 0) rows[static_cast<std::size_t>(i)].standing = s;
  }
  std::stable_sort(rows.begin(), rows.end(), [](const TableRow& a, const TableRow& b) {
    const Standing& x = a.standing;
    const Standing& y = b.standing;
    if (x.points != y.points) return x.points > y.points;
    const int64_t dx = x.goalsFor - x.goalsAgainst;
    const int64_t dy = y.goalsFor - y.goalsAgainst;
    if (dx != dy) return dx > dy;
    return x.goalsFor > y.goalsFor;
  });
  return rows;
}

int League::points(int goals, int against) {
  if (goals > against) return 3;
  return goals == against ? 1 : 0;
}

}  // namespace tv::server
