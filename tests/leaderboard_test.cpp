// The leaderboard, profile, season and room counts as a stand-in server gives them: the rows
// shown and hidden, the player's own row, paging limits, the season's days and the profile's
// refusals.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "match/StoredKeys.h"
#include "online/ApiClass_.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "support/GameFixture.h"
#include "support/HttpTestServer.h"
#include "support/OnlineServer.h"

namespace tv {
namespace {

using testing::logCount;
using testing::runOnline;

class Leaderboard : public testing::GameFixture {
 protected:
  // The order matters: the routes are in place before the server starts, the scene gets the
  // server's address once it is running, and the game is launched last so that it starts with that
  // address.
  Leaderboard() {
    server.routes().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      // Held for the whole handler, because it writes targets and walks replies while the test
      // thread may be using either.
      std::lock_guard<std::mutex> lock(mutex);
      targets.push_back(req.target);
      if (req.target == "/health") return res.set_content("{\"status\":\"ok\"}", "text/plain");
      // The slash before the name and the ampersand after it make the match exact: a reply for
      // getMyInfo would not answer a request for getMyInfoX.
      for (const auto& [endpoint, body] : replies)
        if (req.target.find("/import/" + endpoint + "&") != std::string::npos)
          return res.set_content(body, "application/json");
      // An endpoint the test gave no reply for is refused in the body, not by an HTTP error, so a
      // test lists only the replies it needs.
      res.set_content("{\"status\":0,\"code\":\"unknown\"}", "application/json");
    });
    server.start();
    testing::pointAt(engine.scene(), server.base());
    api = &engine.scene().requireIncludingInactive("Online Root").require<ApiClass_>();
    launch();
  }
  bool run(const std::function<bool()>& done) { return runOnline(engine, done, 5.0); }
  // Finds inactive objects too, so a hidden row's label can still be read. Visibility has to be
  // checked separately with shown.
  std::string text(std::string_view name) {
    return engine.scene().requireIncludingInactive(name).require<Label>().text;
  }
  // Reads the object's own flag only; a hidden parent does not count.
  bool shown(std::string_view name) {
    return engine.scene().requireIncludingInactive(name).activeSelf();
  }
  // Counts from the start of the fixture, so requests made during the launch are included.
  int requestsTo(const std::string& endpoint) {
    std::lock_guard<std::mutex> lock(mutex);
    int n = 0;
    for (const std::string& t : targets)
      n += t.find("/import/" + endpoint + "&") != std::string::npos;
    return n;
  }
  // Returns a copy, so the caller can search it after the lock is released. At least one request
  // must have arrived.
  std::string lastTarget() {
    std::lock_guard<std::mutex> lock(mutex);
    return targets.back();
  }
  // Builds the users array with scores falling by one from 900. users(4, 1) gives p0 with 900 to
  // p3 with 897, and p1 marked as the player. The score is text while win and loss are numbers, so
  // both forms pass through the reader.
  static std::string users(int count, int meAt) {
    std::string s = "[";
    for (int i = 0; i < count; ++i) {
      if (i) s += ",";
      s += "{\"username\":\"p" + std::to_string(i) + "\",\"score\":\"" + std::to_string(900 - i) +
           "\",\"win\":" + std::to_string(i) + ",\"loss\":1,\"is_me\":" + (i == meAt ? "1" : "0") +
           "}";
    }
    return s + "]";
  }

  testing::HttpTestServer server;
  std::mutex mutex;
  std::map<std::string, std::string> replies;
  std::vector<std::string> targets;
  ApiClass_* api = nullptr;
};

TEST_F(Leaderboard, TheFullBoardOpensAtThePlayersPageShowsItsRowsAndPagesWithinLimits) {
  replies["getBoard"] = "{\"status\":1,\"page_count\":2,\"users\":" + users(4, 1) + "}";
  // Set by hand, since no short board has been fetched here to supply the page count.
  api->lastPage = 2;
  api->myCurrentlyRank = 11;  // rank 11 is on page 2; rank 10 would be on page 1
  main->leaderBoardFullMenuIn();
  ASSERT_TRUE(run([&] { return logCount("Full Leaderboard geldi") == 1; }));
  // The search text stops at the hash's name, so the hash value itself is left open.
  EXPECT_NE(lastTarget().find("getBoard&user_id=&page=2&hash="), std::string::npos);
  EXPECT_EQ(text("LPage"), "PAGE [FBC000FF]2.[-]");
  // Four users came, so rows 0 to 3 are shown in all five columns and rows 4 to 9 are hidden.
  for (int i = 0; i < 10; ++i)
    for (const char* column : {"Lobjs", "LNobjs", "LSobjs", "LWobjs", "LLobjs"})
      EXPECT_EQ(shown(column + std::to_string(i)), i < 4) << column << i;
  // The number comes from page and row: page 2 starts at 11, so the player's row 1 reads 12
  // although myCurrentlyRank says 11.
  EXPECT_EQ(text("Lobjs0"), "[ffffff]11.[-]");
  EXPECT_EQ(text("LNobjs0"), "p0");
  EXPECT_EQ(text("Lobjs1"), "[00ff00]12.[-]");
  for (const char* column : {"LNobjs1", "LSobjs1", "LWobjs1", "LLobjs1"})
    EXPECT_TRUE(text(column).starts_with("[00ff00]") && text(column).ends_with("[-]")) << column;
  EXPECT_EQ(text("LSobjs1"), "[00ff00]899[-]");

  api->LeaderBoardFullStartNext();  // already on the last page
  EXPECT_EQ(api->currentPage, 2);
  api->LeaderBoardFullStartPrev();
  ASSERT_TRUE(run([&] { return logCount("Full Leaderboard geldi") == 2; }));
  EXPECT_EQ(api->currentPage, 1);
  api->LeaderBoardFullStartPrev();  // and the first
  EXPECT_EQ(api->currentPage, 1);
  // One request for the opening and one for the step back; the presses at either end sent none.
  EXPECT_EQ(requestsTo("getBoard"), 2);
}

TEST_F(Leaderboard, TheShortBoardFillsSevenRowsAndTheProfileAndSeasonFollow) {
  // Here page_count is text where the full board had a number. Ten users are sent for seven rows,
  // and the player, at index 8, is beyond them.
  replies["getBoard"] = "{\"status\":1,\"page_count\":\"3\",\"users\":" + users(10, 8) + "}";
  replies["getMyInfo"] =
      "{\"status\":1,\"user_status\":0,\"win\":4,\"loss\":2,\"score\":\"1075\",\"position\":11}";
  replies["getSeasonInfo"] = "{\"status\":1,\"season\":3,\"days_left\":0}";
  engine.prefs().set(keys::myUserNickName, "Board Reader");
  api->updateLastInfoStatus();
  // The days label starts empty and is the one waited for, so the labels checked below must be
  // filled by the time it has text.
  ASSERT_TRUE(run([&] { return !text("howManyDaysLeft").empty(); }));
  // Rows count from 1 and users from 0: row 1 shows p0 with 900 and row 7 shows p6 with 894.
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(text("nick_" + std::to_string(i)), "p" + std::to_string(i - 1));
    EXPECT_EQ(text("puan_" + std::to_string(i)), std::to_string(901 - i));
  }
  EXPECT_EQ(api->lastPage, 3);
  EXPECT_EQ(text("myNick"), "Board Reader");
  EXPECT_EQ(text("myWinCount"), "WIN: [ffcc00]4[-]");
  EXPECT_EQ(text("myLossCount"), "LOSS: [ffcc00]2[-]");
  EXPECT_EQ(text("myinfoPoint"), "POINT: [ffcc00]1075[-]");
  EXPECT_EQ(text("myinfoRanking"), "RANK: [ffcc00]11[-]");
  // The score is kept twice, as text in the stored settings and as a number in the api object.
  EXPECT_EQ(engine.prefs().get(keys::myCurrentMultiplayerScore), "1075");
  EXPECT_EQ(api->myCurrentlyScore, 1075);
  EXPECT_EQ(api->myCurrentlyRank, 11);
  EXPECT_EQ(text("whichSeason"), "SEASON [ffcc00]3[-]");
  EXPECT_EQ(text("howManyDaysLeft"), "[ffcc00]1[-]");  // one more than the server says
}

TEST_F(Leaderboard, AnUnknownUserStatusShowsNothingAndAsksNoSeason) {
  replies["getMyInfo"] =
      "{\"status\":1,\"user_status\":2,\"win\":4,\"loss\":2,\"score\":5,\"position\":1}";
  api->updateLastInfoStatus();
  ASSERT_TRUE(run([&] { return logCount("getMyInfo geldi") == 1; }));
  // The condition is never true, so the game runs on for the whole 0.5 and a wrongly sent request
  // has time to arrive before the zero counts are checked.
  runOnline(
      engine, [] { return false; }, 0.5);
  EXPECT_EQ(requestsTo("getSeasonInfo"), 0);
  EXPECT_EQ(requestsTo("penalty"), 0);
  EXPECT_EQ(text("myWinCount"), "WIN: ");
}

TEST_F(Leaderboard, RoomCountsComeAsNumbersOrDecimalTextAndARefusalChangesNothing) {
  replies["getOnlineCount"] = "{\"status\":1,\"online_count\":\"7\"}";
  api->getHourlyOnlineCount();
  // The three rooms are asked at once and may answer in any order: wait for all of them.
  ASSERT_TRUE(run([&] {
    for (int room = 1; room <= 3; ++room)
      if (logCount("Room Online Root " + std::to_string(room) +
                   " sayısı başarılı şekilde geldi.") != 1)
        return false;
    return true;
  }));
  EXPECT_EQ(text("ONLINECOUNT_2"), "7 Online");
  EXPECT_EQ(api->ONLINECOUNT_2int, 7);
  {
    std::lock_guard<std::mutex> lock(mutex);  // the server's thread reads the replies
    replies["getOnlineCount"] = "{\"status\":0,\"code\":\"bad_room\"}";
  }
  api->getHourlyOnlineCount();
  ASSERT_TRUE(run([&] {
    // The refusal message carries no room number, so three equal lines stand for the three rooms.
    return logCount("Room Online Root sayıları gelirken olustu. Error = bad_room") == 3;
  }));
  EXPECT_EQ(text("ONLINECOUNT_2"), "7 Online");
  EXPECT_EQ(api->ONLINECOUNT_2int, 7);
}

}  // namespace
}  // namespace tv
