#pragma once
// The page at "/": the season's leaderboard and the world cup table, for a phone's browser.
#include <cstdint>
#include <string>
#include <string_view>

#include "server/Store.h"
#include "server/league.h"

namespace tv::server {

struct PageSeason {
  int64_t season = 1;
  int64_t daysLeft = 0;
};

std::string leaderboardPage(Store& store, const League& league, PageSeason season, int64_t now);

// Text made safe inside HTML elements and attribute values.
std::string htmlEscape(std::string_view text);

}  // namespace tv::server
