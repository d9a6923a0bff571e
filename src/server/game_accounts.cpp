// The account side of the game server: announcing a device, the nickname, the board, the
// profile, the season, the penalty for a match left, and the rooms' online counts.
#include "server/game_server.h"
#include "server/nickname.h"
#include "server/residents.h"

namespace tv::server {

namespace {

constexpr const char* kRateLimited = "rate_limited";

// A page number from 1; the board has far fewer pages than this.
std::optional<int64_t> parsePage(const std::string& text) {
  std::optional<int64_t> page = parseId(text);
  if (!page || *page > 1'000'000) return std::nullopt;
  return page;
}

}  // namespace

Reply GameServer::openGame(const Values& v, int64_t now, std::string_view address) {
  const std::string& identity = v[0];
  const std::string& hash = v[1];
  std::string phoneId = identity;
  // The first underscore splits the identity, so "12_ab_c" is user 12 on phone "ab_c". Without
  // one, the whole text is the phone id of a device that has no player yet.
  if (const std::size_t underscore = identity.find('_'); underscore != std::string::npos) {
    // A registered device: "<user id>_<phone id>".
    const std::optional<int64_t> id = parseId(identity.substr(0, underscore));
    phoneId = identity.substr(underscore + 1);
    if (!id) return failureReply("bad_identity");
    if (const Check c = identity_.registered(*id, phoneId, hash, address); c != Check::Passed)
      return refused(c);
  } else if (!identity_.phoneHash(phoneId, hash)) {
    return failureReply("bad_identity");
  }
  // Asked after the identity check, so a request that fails to prove its phone is refused before
  // it touches that phone's allowance.
  if (!allowed(phoneId)) return failureReply(kRateLimited);
  // The nickname request carries only the phone hash: keep a key to find the device by it.
  store_.announceDevice(phoneId, Identity::hashKey(identity_.hashOf(phoneId)), now);
  return jsonReply({{"status", 1}});
}

// Needs an earlier openGame, which stored the key this looks the device up by. The name is claimed
// in takenNames_ first and then registered in the store; when the store refuses or throws, a claim
// added here is taken back.
Reply GameServer::saveName(const Values& v, int64_t now, std::string_view address) {
  const std::string& name = v[0];
  const std::optional<std::string> phoneId = store_.phoneByHashKey(Identity::hashKey(v[1]));
  if (!phoneId || !identity_.phoneHash(*phoneId, v[1])) return failureReply("unknown_device");
  if (!allowed(*phoneId)) return failureReply(kRateLimited);
  if (!isValidNickname(name)) return failureReply("bad_name");
  // A name that looks like another device's is that device's name.
  const TakenNames::Claim claim = takenNames_.claim(name, *phoneId, store_);
  if (claim == TakenNames::Claim::Taken) return failureReply("name_taken");
  if (claim == TakenNames::Claim::AlreadyHeld) {
    // The device's own name again: its player, even when the name was stored under an older key.
    for (const Player& p : store_.playersOfPhone(*phoneId)) {
      if (nameKey(p.name) == nameKey(name)) {
        identity_.trust(p.id, address);
        return jsonReply({{"status", 1}, {"user_id", p.id}});
      }
    }
  }
  // A name already held but matching none of the phone's players also comes down here and is
  // registered like a new one.
  Registration r;
  try {
    r = store_.registerPlayer(*phoneId, name, nameKey(name), kStartScore, now);
  } catch (...) {
    // Only a claim this call added is released. One held from before belongs to an earlier request
    // of the device, and dropping it would open the name to others.
    if (claim == TakenNames::Claim::Added) takenNames_.release(name, *phoneId);
    throw;
  }
  if (r.outcome == Registered::NameTaken) {
    if (claim == TakenNames::Claim::Added) takenNames_.release(name, *phoneId);
    return failureReply("name_taken");
  }
  identity_.trust(r.playerId, address);
  // Marked after the player is stored: done earlier, a board read in between could cache the page
  // without the new row and keep it for its lifetime.
  boardCache_.changed();
  return jsonReply({{"status", 1}, {"user_id", r.playerId}});
}

Reply GameServer::getBoard(const Values& v, int64_t /*now*/, std::string_view address) {
  const std::optional<int64_t> userId = parseId(v[0]);
  const std::optional<int64_t> page = parsePage(v[1]);
  if (!userId) return failureReply("bad_identity");
  // The request carries no phone id, so the check also yields the one the rate limit below counts
  // by.
  const PhoneCheck check = identity_.registeredPhone(*userId, v[2], address);
  if (check.outcome != Check::Passed) return refused(check.outcome);
  if (!page) return failureReply("bad_page");
  if (!allowed(check.phoneId)) return failureReply(kRateLimited);
  // The reference lasts until this thread's next page call, so the reply must be built from it
  // before anything here asks for another page.
  const BoardCache::Page& board = boardCache_.page(*page, kBoardPageSize);
  // Written by hand from the rows the cache keeps: this is the busiest reply of all.
  Reply r;
  // Rounds up, so a part-filled last page counts: with 10 rows a page, 20 players give (20 + 9) /
  // 10 = 2 pages and 21 give 3. An empty board gives 0.
  r.body = "{\"page_count\":" +
           std::to_string((board.playerCount + kBoardPageSize - 1) / kBoardPageSize) +
           ",\"status\":1,\"users\":[";
  for (std::size_t i = 0; i < board.players.size(); ++i) {
    if (i > 0) r.body += ',';
    // rows and ownRows run parallel to players. Choosing between them here lets one cached page
    // serve every player, each seeing their own row marked as theirs.
    r.body += board.players[i].id == *userId ? board.ownRows[i] : board.rows[i];
  }
  r.body += "]}";
  return r;
}

Reply GameServer::getMyInfo(const Values& v, int64_t now, std::string_view address) {
  const std::optional<int64_t> userId = parseId(v[0]);
  if (!userId) return failureReply("bad_identity");
  if (const Check c = identity_.registered(*userId, v[1], v[2], address); c != Check::Passed)
    return refused(c);
  if (!allowed(v[1])) return failureReply(kRateLimited);
  // An open pairing counts as left once it started before this cut-off. With abandonAfter_ at 600,
  // one started at 1000 is still running at 1600 (cut-off 1000) and counts from 1601.
  const std::optional<Store::Profile> me = store_.profile(*userId, now - abandonAfter_);
  if (!me) return failureReply("bad_identity");
  return jsonReply({{"status", 1},
                    {"user_status", me->abandoned > 0 ? 1 : 0},
                    {"win", me->player.wins},
                    {"loss", me->player.losses},
                    {"score", me->player.score},
                    {"position", me->position}});
}

Reply GameServer::getSeasonInfo(const Values& v, int64_t now, std::string_view address) {
  const std::optional<int64_t> userId = parseId(v[0]);
  if (!userId) return failureReply("bad_identity");
  if (const Check c = identity_.registered(*userId, v[1], v[2], address); c != Check::Passed)
    return refused(c);
  if (!allowed(v[1])) return failureReply(kRateLimited);
  const SeasonState s = seasonAt(now);
  return jsonReply({{"status", 1}, {"season", s.season}, {"days_left", s.daysLeft}});
}

Reply GameServer::penalty(const Values& v, int64_t now, std::string_view address) {
  const std::optional<int64_t> userId = parseId(v[0]);
  if (!userId) return failureReply("bad_identity");
  if (const Check c = identity_.registered(*userId, v[1], v[2], address); c != Check::Passed)
    return refused(c);
  if (!allowed(v[1])) return failureReply(kRateLimited);
  // Uses the same cut-off as getMyInfo, so it charges for the matches behind user_status 1,
  // kResultPoints for each. Penalised pairings are closed, so a repeated request finds none and
  // gets no_match_left instead of a second charge.
  if (store_.penalise(*userId, now - abandonAfter_, kResultPoints, now) == 0)
    return failureReply("no_match_left");
  boardCache_.changed();
  return jsonReply({{"status", 1}});
}

Reply GameServer::getOnlineCount(const Values& v, int64_t now, std::string_view address) {
  const std::string& room = v[0];
  // Comparing the whole text leaves exactly one digit, which makes room[0] - '0' below a room from
  // 1 to 3; "02" or an empty room is refused.
  if (room != "1" && room != "2" && room != "3") return failureReply("bad_room");
  // Checks the device alone, with no user id, unlike the profile and season requests.
  if (const Check c = identity_.device(v[1], v[2], address); c != Check::Passed) return refused(c);
  if (!allowed(v[1])) return failureReply(kRateLimited);
  // Asking for the count also marks the caller present, so polling is what keeps a device counted;
  // one silent for longer than kOnlineWindow drops out.
  const int64_t count = store_.roomPresence(v[1], room[0] - '0', now, now - kOnlineWindow);
  return jsonReply({{"status", 1}, {"online_count", count}});
}

}  // namespace tv::server
