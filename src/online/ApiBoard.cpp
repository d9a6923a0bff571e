// The short and the full leaderboard, the profile, the season, the penalty for a match left
// unfinished, and the players online in each room.
#include <algorithm>

#include "match/StoredKeys.h"
#include "online/ApiClass_.h"
#include "online/Replies.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "rules/Match.h"

namespace tv {

namespace {

// Requests the boards, profile, season, penalty and room counts, and writes the replies into
// labels. Each request passes send the name of the routine that is to receive its reply, so data
// comes back through handlers rather than return values. The replies leave state that later calls
// build on: the short board sets lastPage, the profile sets myCurrentlyRank, and the full board
// uses these to choose and limit its page. A profile reply that reports an unfinished match leads
// to the penalty request, after which profile and board are fetched again.
constexpr size_t kShortRows = 7;
constexpr size_t kFullRows = 10;

struct BoardRow {
  // The order matters: boardRows fills the struct by position, and four members of the same type
  // would swap without a compile error.
  std::string username, score, win, loss;
  bool isMe = false;
};

// The users of a "getBoard" reply, or nothing when one of them is not of the expected shape.
std::optional<std::vector<BoardRow>> boardRows(const ApiClass_::json& data, size_t most) {
  // The checks must come before the const data["users"] below, which has no defined result for a
  // missing key.
  if (!data.is_object() || !data.contains("users") || !data["users"].is_array())
    return std::nullopt;
  std::vector<BoardRow> rows;
  for (const auto& u : data["users"]) {
    // Users past the limit are not even examined, so a malformed one there does not reject the
    // reply.
    if (rows.size() == most) break;
    BoardRow r;
    const auto name = reply::shown(u, "username");
    const auto score = reply::shown(u, "score");
    const auto win = reply::shown(u, "win");
    const auto loss = reply::shown(u, "loss");
    if (!name || !score || !win || !loss) return std::nullopt;
    // A missing is_me counts as 0, an ordinary row; the other four members are required.
    r = {*name, *score, *win, *loss, reply::integer(u, "is_me").value_or(0) == 1};
    rows.push_back(std::move(r));
  }
  return rows;
}

}  // namespace

void ApiClass_::updateLastInfoStatus() {
  Prefs& prefs = engine().prefs();
  const std::string user = prefs.get(keys::myUserID);
  send("getBoard", {{"user_id", user}, {"page", "1"}}, "leaderBoard");
  send("getMyInfo", {{"user_id", user}, {"phone_id", prefs.get(keys::phone_id)}}, "getMyInfo");
}

// Rows and page count are both checked before anything is written, so a failed reply leaves the
// old list and lastPage in place.
Routine ApiClass_::leaderBoardRows(json data, bool logged) {
  const auto rows = reply::status(data) == 1 ? boardRows(data, kShortRows) : std::nullopt;
  const auto pages = reply::number(data, "page_count");
  if (!rows || !pages) {
    if (logged) logLine("leaderboard gelirken fail oldu.");
    co_await EndOfFrame{};
    co_return;
  }
  if (logged) logLine("leaderboard geldi");
  // A page 1 shorter than seven rows leaves the rest of the list empty.
  for (size_t i = 0; i < kShortRows; ++i) {
    const bool has = i < rows->size();
    if (i < nick_.size()) setText(nick_[i], has ? (*rows)[i].username : "");
    if (i < puan_.size()) setText(puan_[i], has ? (*rows)[i].score : "");
  }
  // LeaderBoardFullStartNext stops at this number; the full board's own replies do not update it.
  lastPage = *pages;
  co_await EndOfFrame{};
}

Routine ApiClass_::leaderBoard(json data) { return leaderBoardRows(std::move(data), true); }
Routine ApiClass_::leaderBoard_2(json data) { return leaderBoardRows(std::move(data), false); }

// Takes the reply whole or not at all: with one member bad, no label, stored score or rank
// changes. Score and position are read twice, as text for the labels and as numbers for the
// fields.
void ApiClass_::fillProfile(const json& data) {
  Prefs& prefs = engine().prefs();
  const auto win = reply::shown(data, "win");
  const auto loss = reply::shown(data, "loss");
  const auto score = reply::shown(data, "score");
  const auto position = reply::shown(data, "position");
  const auto scoreValue = reply::number(data, "score");
  const auto positionValue = reply::number(data, "position");
  if (!win || !loss || !score || !position || !scoreValue || !positionValue) {
    logLine("getMyInfo: profile members missing or not numbers");
    return;
  }
  setText(myNick, prefs.get(keys::myUserNickName));
  setText(myWinCount, "WIN: [ffcc00]" + *win + "[-]");
  setText(myLossCount, "LOSS: [ffcc00]" + *loss + "[-]");
  setText(myinfoPoint, "POINT: [ffcc00]" + *score + "[-]");
  prefs.set(keys::myCurrentMultiplayerScore, *score);
  myCurrentlyScore = *scoreValue;
  setText(myinfoRanking, "RANK: [ffcc00]" + *position + "[-]");
  myCurrentlyRank = *positionValue;
}

Routine ApiClass_::getMyInfo(json data) {
  if (reply::status(data) != 1) {
    co_await EndOfFrame{};
    co_return;
  }
  logLine("getMyInfo geldi");
  Prefs& prefs = engine().prefs();
  const std::string user = prefs.get(keys::myUserID);
  const std::string phone = prefs.get(keys::phone_id);
  // A missing user_status becomes -1, which matches neither case below, so neither profile nor
  // season is updated.
  const int userStatus = reply::integer(data, "user_status").value_or(-1);
  if (userStatus == 0) {
    logLine("sorun yok. Success login");
    fillProfile(data);
  } else if (userStatus == 1) {
    logLine("daha once macdan kacmis. -25 penalty");
    // The profile is not filled here; givePenaltyForLeavers asks for it again once the penalty has
    // been accepted.
    send("penalty", {{"user_id", user}, {"phone_id", phone}}, "givePenaltyForLeavers");
  }
  if (userStatus == 0 || userStatus == 1)
    send("getSeasonInfo", {{"user_id", user}, {"phone_id", phone}}, "getSeasonInfo");
  co_await EndOfFrame{};
}

// Ignores user_status, so the refresh after a penalty cannot send another penalty.
Routine ApiClass_::getMyInfo_2(json data) {
  if (reply::status(data) == 1) fillProfile(data);
  co_await EndOfFrame{};
}

// Asks for profile and board only after a successful reply, so that both are requested once the
// penalty is in.
Routine ApiClass_::givePenaltyForLeavers(json data) {
  if (reply::status(data) != 1) {
    logLine("ceza verilirken sorun oluştu.");
    co_return;
  }
  logLine("ceza başarıyla verildi.");
  co_await EndOfFrame{};
  Prefs& prefs = engine().prefs();
  const std::string user = prefs.get(keys::myUserID);
  send("getMyInfo", {{"user_id", user}, {"phone_id", prefs.get(keys::phone_id)}}, "getMyInfo_2");
  send("getBoard", {{"user_id", user}, {"page", "1"}}, "leaderBoard_2");
}

Routine ApiClass_::getSeasonInfo(json data) {
  const auto season = reply::shown(data, "season");
  const auto days = reply::integer(data, "days_left");
  if (reply::status(data) == 1 && season && days) {
    setText(whichSeason, "SEASON [ffcc00]" + *season + "[-]");
    // One is added, so a days_left of 0 shows as 1.
    setText(howManyDaysLeft, "[ffcc00]" + std::to_string(*days + 1) + "[-]");
  }
  co_await EndOfFrame{};
}

void ApiClass_::LeaderBoardFullStart() {
  // Integer division rounded up, ten players to a page: rank 10 gives 19 / 10 = 1, rank 11 gives
  // 20 / 10 = 2.
  currentPage = (myCurrentlyRank + 9) / 10;  // the page that holds the player; 0 with no rank
  send("getBoard",
       {{"user_id", engine().prefs().get(keys::myUserID)}, {"page", std::to_string(currentPage)}},
       "FullleaderBoard");
}

void ApiClass_::LeaderBoardFullStartNext() {
  if (currentPage >= lastPage) return;
  // Stepped before sending, because the request and later FullleaderBoard's page label and rank
  // numbers all read currentPage.
  ++currentPage;
  send("getBoard",
       {{"user_id", engine().prefs().get(keys::myUserID)}, {"page", std::to_string(currentPage)}},
       "FullleaderBoard");
}

void ApiClass_::LeaderBoardFullStartPrev() {
  if (currentPage <= 1) return;
  --currentPage;
  send("getBoard",
       {{"user_id", engine().prefs().get(keys::myUserID)}, {"page", std::to_string(currentPage)}},
       "FullleaderBoard");
}

// A failed reply returns before any label is touched, so the rows already on screen stay.
Routine ApiClass_::FullleaderBoard(json data) {
  const auto rows = reply::status(data) == 1 ? boardRows(data, kFullRows) : std::nullopt;
  if (!rows) {
    logLine("fullboard gelirken fail oldu.");
    co_await EndOfFrame{};
    co_return;
  }
  logLine("Full Leaderboard geldi");
  setText(LPage, "PAGE [FBC000FF]" + std::to_string(currentPage) + ".[-]");
  const std::vector<GameObject*>* columns[5] = {&Lobjs, &LNobjs, &LSobjs, &LWobjs, &LLobjs};
  for (size_t i = 0; i < kFullRows; ++i) {
    const bool has = i < rows->size();
    // Rows beyond the reply are hidden in all five columns, and shown again when a fuller page
    // arrives. Each column's size is checked separately as the lists may differ in length.
    for (const auto* column : columns)
      if (i < column->size()) show((*column)[i], has);
    if (!has) continue;
    const BoardRow& r = (*rows)[i];
    // The rank is computed from page and row, not read from the reply: page 3, i = 4 gives 10 * 2
    // + 4 + 1 = 25.
    const std::string rank = std::to_string(10 * (currentPage - 1) + static_cast<int>(i) + 1);
    // Colours the player's own row green; other values go out without a colour tag, while the rank
    // label below is given white explicitly.
    auto mine = [&](const std::string& v) { return r.isMe ? "[00ff00]" + v + "[-]" : v; };
    if (i < Lobjs.size()) setText(Lobjs[i], (r.isMe ? "[00ff00]" : "[ffffff]") + rank + ".[-]");
    if (i < LNobjs.size()) setText(LNobjs[i], mine(r.username));
    if (i < LSobjs.size()) setText(LSobjs[i], mine(r.score));
    if (i < LWobjs.size()) setText(LWobjs[i], mine(r.win));
    if (i < LLobjs.size()) setText(LLobjs[i], mine(r.loss));
  }
  co_await EndOfFrame{};
}

// The room number goes into the handler's name, since a handler receives only the reply: room 2 is
// answered by getHourlyOnlineCountNum_2.
void ApiClass_::getHourlyOnlineCount() {
  const std::string phone = engine().prefs().get(keys::phone_id);
  for (int room = 1; room <= 3; ++room)
    send("getOnlineCount", {{"room_id", std::to_string(room)}, {"phone_id", phone}},
         "getHourlyOnlineCountNum_" + std::to_string(room));
}

// The room must be 1 to 3, as it indexes the two arrays below as room - 1. On a bad reply the
// label and the stored count keep their earlier values.
Routine ApiClass_::onlineCount(json data, int room) {
  const auto count = reply::number(data, "online_count");
  const auto shownCount = reply::shown(data, "online_count");
  if (reply::status(data) == 1 && count && shownCount) {
    logLine("Room Online Root " + std::to_string(room) + " sayısı başarılı şekilde geldi.");
    GameObject* labels[3] = {ONLINECOUNT_1, ONLINECOUNT_2, ONLINECOUNT_3};
    int* counts[3] = {&ONLINECOUNT_1int, &ONLINECOUNT_2int, &ONLINECOUNT_3int};
    setText(labels[room - 1], *shownCount + " Online");
    *counts[room - 1] = *count;
  } else {
    logLine("Room Online Root sayıları gelirken olustu. Error = " + reply::code(data));
  }
  co_await EndOfFrame{};
}

Routine ApiClass_::getHourlyOnlineCountNum_1(json data) { return onlineCount(std::move(data), 1); }
Routine ApiClass_::getHourlyOnlineCountNum_2(json data) { return onlineCount(std::move(data), 2); }
Routine ApiClass_::getHourlyOnlineCountNum_3(json data) { return onlineCount(std::move(data), 3); }

}  // namespace tv
