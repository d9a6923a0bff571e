#pragma once
// Where a request goes: the game server under "/games/Trelvado/import/", the world cup service
// under "/worldcup/", the leaderboard page at "/", the health check at "/health". A failure of
// the store becomes a failure reply, never a crash.
#include <cstdint>
#include <string_view>

#include "server/Store.h"
#include "server/game_server.h"
#include "server/reply.h"
#include "server/settings.h"
#include "server/worldcup.h"

namespace tv::server {

// Longer request targets are refused: the longest the game sends is well under 200 bytes.
inline constexpr std::size_t kMaxTarget = 4096;

class Routes {
 public:
  Routes(Store& store, const Settings& settings)
      : store_(store),
        game_(store, settings),
        worldCup_(store,
                  WorldCupLimits{settings.worldCupRatePerMinute, settings.worldCupRatePerMinute,
                                 WorldCupLimits{}.sessionsPerDay, settings.worldCupDailyScores}) {}

  // `address` is the client's (the throttles count by it).
  Reply handle(std::string_view method, std::string_view target, std::string_view body, int64_t now,
               std::string_view address = {});

 private:
  Reply dispatch(std::string_view method, std::string_view target, std::string_view body,
                 int64_t now, std::string_view address);

  Store& store_;
  GameServer game_;
  WorldCup worldCup_;
};

}  // namespace tv::server
