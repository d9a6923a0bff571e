#pragma once
// The pages for a phone's or a desktop's browser: "/" with the season's leaderboard and the world
// cup, "/worldcup/" with today's world cup matches and the table, and the flags they show,
// painted by the server from the game's own flag designs.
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
std::string worldCupPage(Store& store, const League& league, int64_t now);

// The PNG of a country's flag by its code ("TUR"); empty for a code without one.
const std::string& flagPng(std::string_view code);

// Text made safe inside HTML elements and attribute values.
std::string htmlEscape(std::string_view text);

}  // namespace tv::server
