#pragma once
// The game server's operations: one per endpoint, each checking the device, then reading or
// changing the store in one transaction and building the reply the game reads.
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "server/Store.h"
#include "server/board_cache.h"
#include "server/identity.h"
#include "server/nickname.h"
#include "server/rate_limit.h"
#include "server/reply.h"
#include "server/settings.h"
#include "server/url_query.h"

namespace tv::server {

inline constexpr int kRoomCount = 3;
inline constexpr int kBoardPageSize = 10;
inline constexpr int kMaxOpponents = 24;        // the most a room search shows
inline constexpr int64_t kOfferLifetime = 600;  // a search's opponents stay pairable this long
inline constexpr int64_t kOnlineWindow = 3600;  // a device counts as online in a room this long

class GameServer {
 public:
  GameServer(Store& store, const Settings& settings);

  // `query` is the part after "games/Trelvado/import/": "<endpoint>&key=value..."; `address`
  // is the client's, for the guessing throttle.
  Reply handle(std::string_view query, int64_t now, std::string_view address = {});

  struct SeasonState {
    int64_t season = 1;
    int64_t daysLeft = 0;
  };
  SeasonState seasonAt(int64_t now) const;
  // Starts a new season in the store the first time this process sees its day.
  void keepSeason(int64_t now);

 private:
  using Values = std::vector<std::string>;

  Reply openGame(const Values& v, int64_t now, std::string_view address);
  Reply saveName(const Values& v, int64_t now, std::string_view address);
  Reply getBoard(const Values& v, int64_t now, std::string_view address);
  Reply getMyInfo(const Values& v, int64_t now, std::string_view address);
  Reply getSeasonInfo(const Values& v, int64_t now, std::string_view address);
  Reply penalty(const Values& v, int64_t now, std::string_view address);
  Reply getOnlineCount(const Values& v, int64_t now, std::string_view address);
  Reply getUsers2(const Values& v, int64_t now, std::string_view address);
  Reply startGame(const Values& v, int64_t now, std::string_view address);
  Reply gameData(const Values& v, int64_t now, std::string_view address);

  bool allowed(const std::string& phoneId);
  // The reply to a player's identity check that did not pass.
  static Reply refused(Check check);

  Store& store_;
  Identity identity_;
  RateLimiter limiter_;
  BoardCache boardCache_;
  TakenNames takenNames_;
  int seasonDays_;
  int64_t abandonAfter_;
  int64_t createdAt_;
  std::atomic<int64_t> knownSeason_{0};
};

}  // namespace tv::server
