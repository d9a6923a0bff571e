// The world cup against the real trelvado-server on a free loopback port (its shared fixture),
// through the real scene: a country chosen and joined by pressing buttons, the table and today's
// match as the service gives them, today's match played on the pitch, and the table showing the
// sent result.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "match/MainScript.h"
#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "support/GameFixture.h"
#include "support/MenuPlayer.h"
#include "support/ServerProcess.h"
#include "support/TempDir.h"
#include "worldcup/WorldCupReplies.h"
#include "worldcup/globalWorldCup.h"

using namespace tv;
using tv::testing::GameFixture;
using tv::testing::MenuPlayer;
using tv::testing::ServerProcess;
using tv::testing::TempDir;

namespace {

// The kick-off of a reply's time, "YYYY-MM-DD HH:MM UTC", in seconds since the epoch.
long long kickOff(const std::string& text) {
  std::tm tm{};
  if (!strptime(text.c_str(), "%Y-%m-%d %H:%M UTC", &tm)) return -1;
  return static_cast<long long>(timegm(&tm));
}

class WorldCupService : public GameFixture {
 protected:
  MenuPlayer player{engine, built, *main};
  TempDir dir{"trelvado-worldcup"};
  globalWorldCup& cup() { return obj("WorldCup").require<globalWorldCup>(); }

  // A server whose clock stands a minute into the country's match of the league's first day:
  // first started before any match of that day, so its league begins there, then started again
  // on the same store at the kick-off its current-match reply gave.
  std::unique_ptr<ServerProcess> serverDuringMatchOf(const std::string& code) {
    const std::string store = "sqlite:" + (dir.path() / "server.sqlite").string();
    const long long now = std::time(nullptr);
    const long long tomorrowNine = (now / 86400 + 1) * 86400 + 9LL * 3600;
    std::string why;
    std::optional<worldcup::CurrentMatch> match;
    {
      ServerProcess first("sqlite:", shiftedBy(tomorrowNine - now), store);
      match = worldcup::readCurrentMatch(
          first.get("/worldcup/export.php?now_playing&team=" + code).body, &why);
      first.terminate();
    }
    if (!match || !match->today) return nullptr;
    const long long at = kickOff(match->time);
    if (at < 0) return nullptr;
    return std::make_unique<ServerProcess>("sqlite:", shiftedBy(at + 60 - std::time(nullptr)),
                                           store);
  }

  static std::vector<std::string> shiftedBy(long long seconds) {
    return {"--time-shift", std::to_string(seconds), "--quiet"};
  }

  // Frames until done, for up to 30 s of the machine's own time: the replies come over a real
  // socket, however fast or slow the frames run.
  bool runUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine.runFrames(1);
    }
    return true;
  }
};

TEST_F(WorldCupService, AJoinedCountryPlaysTodaysMatchAndTheTableShowsTheSentResult) {
  auto server = serverDuringMatchOf("BRA");
  ASSERT_TRUE(server) << "trelvado-server gave no match today for BRA";
  // The service comes up only after the game's start, as the game's own server does: the game
  // asks again for what the start could not fetch, and the menu's table fills by itself.
  cup().baseUrl = "http://127.0.0.1:1/worldcup/";
  launch();
  MenuPlayer& p = player;
  ASSERT_TRUE(runUntil([] { return Log::instance().containsSubstring("export.php?league: "); }));
  EXPECT_TRUE(cup().countries.empty());
  EXPECT_TRUE(p.text("Table").empty());
  cup().baseUrl = "http://127.0.0.1:" + std::to_string(server->port()) + "/worldcup/";
  ASSERT_TRUE(runUntil([&] { return cup().countries.size() == 48 && !p.text("Table").empty(); }));
  p.press("worldCupButton", 0.2);
  EXPECT_EQ(cup().countries[1], "Brazil");
  EXPECT_EQ(cup().countriesIOC[1], "BRA");
  engine.runSeconds(0.3);
  ASSERT_TRUE(p.shown("chooseCountryPanel"));
  p.press("BRA", 0.5);
  p.press("joinToCupButton", 0.2);
  ASSERT_TRUE(runUntil([&] { return cup().currentMatchInfo.size() == 3; }));
  ASSERT_TRUE(runUntil([&] {
    return cup().todayFixtureMyOpponents.size() == 7 && !p.prefs().get(keys::sessionID).empty();
  }));
  const std::string opponent = cup().getOpponentTeam();
  EXPECT_EQ(opponent.size(), 3u);
  EXPECT_EQ(cup().getCurrentTeam(), "BRA");
  EXPECT_EQ(cup().todayFixtureMyOpponents[0], opponent);
  EXPECT_EQ(p.text("yourStatusBar"), "BRA Vs. " + opponent + "\n" + cup().getCurrentMatchTime());
  // Nobody has played yet: the table is in the service's list order.
  EXPECT_EQ(p.text("top10List").substr(0, 10), "1. Turkey\n");

  p.press("worldCupBackButton", 0.6);
  EXPECT_TRUE(p.shown("currentMatchMenuWidget"));
  EXPECT_EQ(p.text("opponentCountryName"), opponent);
  p.press("worldCupPlayButton", 1.0);
  ASSERT_TRUE(main->_1player);
  EXPECT_EQ(p.text("playerinfo_Blue"), "BRA");
  EXPECT_EQ(p.text("playerinfo_Red"), opponent);
  EXPECT_TRUE(p.shown("worldCupFlagRed"));

  p.decide(true);  // 3-0 for the player
  ASSERT_TRUE(runUntil([] { return Log::instance().contains("score recorded"); }));
  ASSERT_TRUE(runUntil([&] { return p.text("top10List").substr(0, 10) == "1. Brazil\n"; }));
  EXPECT_EQ(p.text("Table").substr(0, 10), "1. Brazil\n");
  EXPECT_EQ(p.text("Points").substr(0, 2), "3\n");
  // The beaten opponent is last: no points and the only goals against.
  const auto at = std::find(cup().countriesIOC.begin(), cup().countriesIOC.end(), opponent);
  ASSERT_NE(at, cup().countriesIOC.end());
  EXPECT_EQ(cup().scoreBoardCountryNames.back(),
            cup().countries[static_cast<size_t>(at - cup().countriesIOC.begin())]);
  EXPECT_EQ(cup().scoreBoardCountryScores.back(), "0");
  // The end panel says the score went in; today's match is not offered again, though the service
  // still lists it for today.
  EXPECT_TRUE(p.shown("worldCupScoreNote"));
  EXPECT_EQ(p.text("worldCupScoreNote"), "THE WORLD CUP TOOK YOUR SCORE");
  ASSERT_TRUE(runUntil([&] { return p.prefs().get(keys::isTodayMatchAvailable) == 0; }));
  p.press("menuButtonEndGame", 1.0);
  EXPECT_FALSE(p.shown("worldCupScoreNote"));
  EXPECT_FALSE(p.shown("worldCupPlayButton"));
  EXPECT_EQ(p.text("currentMatchTimeonMenu"),
            "Today's match is played. Your next match is tomorrow.");
}

// A score the service does not take (here a session it never gave) is not lost in silence: the
// end panel says why, and today's match is offered again with a fresh session.
TEST_F(WorldCupService, ARefusedScoreIsToldAndTodaysMatchCanBePlayedAgain) {
  auto server = serverDuringMatchOf("BRA");
  ASSERT_TRUE(server) << "trelvado-server gave no match today for BRA";
  engine.prefs().set(keys::isInTheCup, 1);
  engine.prefs().set(keys::currentCountryIOC, "BRA");
  cup().baseUrl = "http://127.0.0.1:" + std::to_string(server->port()) + "/worldcup/";
  launch();
  MenuPlayer& p = player;
  ASSERT_TRUE(runUntil(
      [&] { return cup().todayMatchPlayable && !p.prefs().get(keys::sessionID).empty(); }));
  engine.runSeconds(0.6);
  p.press("worldCupPlayButton", 1.0);
  ASSERT_TRUE(main->_1player);
  p.prefs().set(keys::sessionID, std::string(32, 'a'));
  p.decide(true);
  ASSERT_TRUE(runUntil([] { return Log::instance().containsSubstring("send_score: status 404"); }));
  engine.runSeconds(0.5);
  EXPECT_TRUE(p.shown("worldCupScoreNote"));
  EXPECT_EQ(p.text("worldCupScoreNote"),
            "SCORE NOT TAKEN: unknown session. Play today's match again from the menu.");
  ASSERT_TRUE(runUntil([&] { return p.prefs().get(keys::sessionID) != std::string(32, 'a'); }));
  ASSERT_TRUE(runUntil([&] { return cup().todayMatchPlayable; }));
  EXPECT_NE(p.text("yourStatusBar").find("\nYour score was not taken: unknown session"),
            std::string::npos)
      << p.text("yourStatusBar");
  p.press("menuButtonEndGame", 1.0);
  EXPECT_TRUE(p.shown("worldCupPlayButton"));
  EXPECT_EQ(p.prefs().get(keys::worldCupScoreTakenFor), "");
  EXPECT_EQ(p.text("top10List").substr(0, 10), "1. Turkey\n") << "nothing counted";
}

}  // namespace
