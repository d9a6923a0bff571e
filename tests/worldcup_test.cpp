// The world cup over the real scene, with no service answering: the panel and the country
// choice pressed by name, joining and leaving, the replies shown on the menu and the panel (and
// broken ones changing nothing), the refresh lock, and today's match played on the pitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/Countries.h"
#include "match/MainScript.h"
#include "match/StoredKeys.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "support/GameFixture.h"
#include "support/HttpTestServer.h"
#include "support/MenuPlayer.h"
#include "worldcup/globalWorldCup.h"

using namespace tv;
using tv::testing::GameFixture;
using tv::testing::HttpTestServer;
using tv::testing::MenuPlayer;

namespace {

// The leader has 21 points and T1 to T47 follow with 20 - i / 3 in whole numbers: T1 and T2 get
// 20, T3 gets 19, T47 gets 5. The list is thus already in falling order, and Ti stands at rank i +
// 1.
std::string league(const std::string& leader) {
  std::string s = "[[\"" + leader + "\",21]";
  for (int i = 1; i < 48; ++i)
    s += ",[\"T" + std::to_string(i) + "\"," + std::to_string(20 - i / 3) + "]";
  return s + "]";
}

// Tests start from a scene that is built but not launched. They first store any preferences the
// start should find, then call launch(), and from there either press buttons by name or hand reply
// texts straight to the cup's reply methods, which needs no network.
class WorldCupScene : public GameFixture {
 protected:
  // main is dereferenced while the fixture is being constructed, ahead of SetUp, so GameFixture
  // must have it ready by then.
  MenuPlayer player{engine, built, *main};
  globalWorldCup& cup() { return obj("WorldCup").require<globalWorldCup>(); }
  // Nothing answers on port 1: every request ends refused.
  void SetUp() override { cup().baseUrl = "http://127.0.0.1:1/worldcup/"; }

  // A missing object, or one without a Button, also gives false. A false result alone therefore
  // does not show that the name exists in the scene.
  bool pressable(const char* name) {
    GameObject* o = engine.scene().find(name);
    Button* b = o ? o->getComponent<Button>() : nullptr;
    return b && b->canPress();
  }

  // Relies on the first opening of the panel showing the country choice by itself. Once
  // firstTimeChoose is stored, a later opening does not, and the choice has to be opened with
  // yourCountryButton.
  void chooseAndJoin(const char* code) {
    player.press("worldCupButton", 0.5);
    player.press(code, 0.5);
    player.press("joinToCupButton", 0.5);
  }
};

TEST_F(WorldCupScene, TheFirstOpeningOffersTheChoiceAndAPressedCountryIsStored) {
  launch();
  MenuPlayer& p = player;
  EXPECT_FALSE(p.shown("worldCupMainPanel"));
  p.press("worldCupButton", 0.5);
  EXPECT_TRUE(p.shown("worldCupMainPanel"));
  EXPECT_TRUE(p.shown("chooseCountryPanel"));
  // This stored mark is what tells a first opening from the later ones checked at the end of the
  // test.
  EXPECT_EQ(p.prefs().get(keys::firstTimeChoose), 1);
  // The menu under the panel takes no keys.
  EXPECT_FALSE(pressable("onePlayerButton"));
  p.press("BRA", 0.5);
  EXPECT_EQ(p.prefs().get(keys::currentCountryIOC), "BRA");
  EXPECT_TRUE(Log::instance().contains("BRA"));
  EXPECT_FALSE(p.shown("chooseCountryPanel"));
  EXPECT_EQ(p.text("CountryName"), "BRA");  // the panel's own country button
  // The back key closes the panel and not the game: no quit countdown.
  pressBack();
  engine.runSeconds(0.5);
  EXPECT_FALSE(p.shown("worldCupMainPanel"));
  EXPECT_FALSE(main->quitFlag);
  EXPECT_TRUE(pressable("onePlayerButton"));
  // Later openings leave the choice to its button.
  p.press("worldCupButton", 0.5);
  // Closing and reopening must not bring the choice back, even though the panel itself was closed
  // by the back key and not by its button.
  EXPECT_FALSE(p.shown("chooseCountryPanel"));
  p.press("yourCountryButton", 0.5);
  EXPECT_TRUE(p.shown("chooseCountryPanel"));
}

TEST_F(WorldCupScene, TheCountriesReplyNamesTheButtonsInItsOrder) {
  launch();
  // The codes are sent in reverse, entry i carrying codes[47 - i], so a button that kept its
  // built-in name or took the wrong entry is noticed.
  std::string body = "[";
  const auto& codes = countryCodes();
  for (size_t i = 0; i < 48; ++i)
    body += (i ? "," : "") + std::string("[\"Name") + std::to_string(i) + "\",\"" + codes[47 - i] +
            "\"]";
  cup().countriesReply(body + "]");
  EXPECT_EQ(cup().countriesIOC.front(), codes[47]);
  EXPECT_EQ(cup().countries.back(), "Name47");
  // The buttons are spread over several lists and filled in reply order. The two ends are checked:
  // countryButtons1[0] takes entry 0, which is codes[47], and countryButtons6[7] takes entry 47,
  // which is codes[0].
  GameObject* first = cup().countryButtons1[0];
  EXPECT_EQ(first->name(), codes[47]);
  GameObject* last = cup().countryButtons6[7];
  EXPECT_EQ(last->name(), codes[0]);
  // Pressing the button under its new name shows that the stored choice follows the reply too, not
  // just the object's name.
  player.press("worldCupButton", 0.5);
  player.press(codes[47], 0.5);
  EXPECT_EQ(player.prefs().get(keys::currentCountryIOC), codes[47]);
}

TEST_F(WorldCupScene, JoiningSwitchesEndlessOffAndLeavingGivesItBack) {
  launch();
  MenuPlayer& p = player;
  // Endless mode has to be on first, or finding it off after joining would prove nothing.
  main->endlessToggleFunction();
  ASSERT_TRUE(main->endlessMode);
  // Join without a country: the choice opens and nothing is joined.
  p.press("worldCupButton", 0.5);
  // The first opening has already shown the choice, so it is closed without choosing; the join
  // below can then be seen to open it again.
  p.press("chooseCountryBackButton", 0.5);
  p.press("joinToCupButton", 0.5);
  EXPECT_EQ(p.prefs().get(keys::isInTheCup), 0);
  EXPECT_TRUE(p.shown("chooseCountryPanel"));
  p.press("TUR", 0.5);

  p.press("joinToCupButton", 0.5);
  EXPECT_EQ(p.prefs().get(keys::isInTheCup), 1);
  EXPECT_TRUE(Log::instance().contains("u r in bro"));
  // Joined and not joined are opposite states of the panel: in the cup, join and the country
  // button are locked while leave and refresh are open, so the country cannot change under a
  // running cup.
  EXPECT_FALSE(pressable("joinToCupButton"));
  EXPECT_FALSE(pressable("yourCountryButton"));
  EXPECT_TRUE(pressable("leaveToCupButton"));
  EXPECT_TRUE(pressable("refreshButton"));
  EXPECT_FALSE(main->endlessMode);
  EXPECT_EQ(p.prefs().get(keys::endlessToggleStatus), 0);
  // Besides switching the mode off, joining takes away the toggle's collider, so endless cannot be
  // switched back on by a press. Leaving restores it.
  EXPECT_FALSE(obj("endlessToggle").getComponent<Button>()->colliderEnabled);
  // Its requests went to the service for the chosen country.
  EXPECT_TRUE(Log::instance().containsSubstring("export.php?now_playing&team=TUR"));
  // Join again does nothing.
  Log::instance().clear();
  // Called directly because the locked button can no longer be pressed. The log was cleared just
  // before, so the line from the first join cannot be mistaken for a second one.
  cup().joinToCup();
  EXPECT_FALSE(Log::instance().contains("u r in bro"));

  p.press("worldCupBackButton", 0.6);
  EXPECT_TRUE(p.shown("currentMatchMenuWidget"));
  p.press("worldCupButton", 0.5);
  p.press("leaveToCupButton", 0.5);
  EXPECT_EQ(p.prefs().get(keys::isInTheCup), 0);
  EXPECT_EQ(p.text("yourStatusBar"), "Choose Your Team !");
  EXPECT_TRUE(pressable("joinToCupButton"));
  EXPECT_TRUE(pressable("yourCountryButton"));
  EXPECT_FALSE(pressable("leaveToCupButton"));
  EXPECT_TRUE(obj("endlessToggle").getComponent<Button>()->colliderEnabled);
  p.press("worldCupBackButton", 0.6);
  EXPECT_FALSE(p.shown("currentMatchMenuWidget"));
}

TEST_F(WorldCupScene, AStartInTheCupWelcomesBackAndKeepsEndlessOff) {
  // The three values are stored before launch because the start is what reads them. Being in the
  // cup and having endless on contradict each other; the cup wins, and the stored toggle is
  // written back as 0.
  engine.prefs().set(keys::isInTheCup, 1);
  engine.prefs().set(keys::currentCountryIOC, "GER");
  engine.prefs().set(keys::endlessToggleStatus, 1);
  launch();
  engine.runSeconds(0.6);
  EXPECT_TRUE(Log::instance().contains("welcome again bro"));
  EXPECT_FALSE(main->endlessMode);
  EXPECT_EQ(engine.prefs().get(keys::endlessToggleStatus), 0);
  EXPECT_TRUE(player.shown("currentMatchMenuWidget"));
  player.press("worldCupButton", 0.5);
  EXPECT_FALSE(pressable("joinToCupButton"));
  EXPECT_TRUE(pressable("leaveToCupButton"));
}

TEST_F(WorldCupScene, AnOddStoredCupStateCountsAsOutAndCanBeJoined) {
  // 7 is neither in (1) nor out (0). The start logs it and stores 0, which leaves the normal way
  // of joining open. The stored country serves for the join, so no country button is pressed.
  engine.prefs().set(keys::isInTheCup, 7);
  engine.prefs().set(keys::currentCountryIOC, "JPN");
  launch();
  EXPECT_TRUE(Log::instance().containsSubstring("stored isInTheCup 7"));
  EXPECT_EQ(engine.prefs().get(keys::isInTheCup), 0);
  player.press("worldCupButton", 0.5);
  player.press("joinToCupButton", 0.5);
  EXPECT_EQ(engine.prefs().get(keys::isInTheCup), 1);
}

TEST_F(WorldCupScene, TheLeagueShowsOnThePanelAndTheMenuAndABrokenReplyChangesNothing) {
  launch();
  MenuPlayer& p = player;
  cup().leagueReply(league("BRA"));
  const std::string top = p.text("top10List");
  // The leader takes rank 1, so T9 is the tenth and last line of the menu list. Here every line
  // ends in a newline, the last one included.
  EXPECT_EQ(top.substr(0, 7), "1. BRA\n");
  EXPECT_EQ(top.back(), '\n');
  EXPECT_NE(top.find("10. T9\n"), std::string::npos);
  EXPECT_EQ(top.find("11."), std::string::npos);
  const std::string table = p.text("Table"), points = p.text("Points");
  // The panel's table goes one row further than the menu list, to rank 11, and its rows are
  // separated by newlines with none at the end. The points column must match it line by line: ten
  // newlines make eleven values.
  EXPECT_EQ(table.substr(0, 6), "1. BRA");
  EXPECT_EQ(table.substr(table.size() - 7), "11. T10");
  EXPECT_EQ(points.substr(0, 3), "21\n");
  EXPECT_NE(points.back(), '\n');
  EXPECT_EQ(std::count(points.begin(), points.end(), '\n'), 10);
  // The switcher shows the table on the menu after five seconds, and the features again after ten.
  engine.runSeconds(5.5);
  EXPECT_TRUE(p.shown("fullFixtureWidget"));
  EXPECT_FALSE(p.shown("featuresWidget"));
  // This brings the total to 10.5 seconds since the reply, just past the second switch.
  engine.runSeconds(5.0);
  EXPECT_TRUE(p.shown("featuresWidget"));

  // Every text goes to all five reply methods, so it has to be wrong for each of them. [["X",1]]
  // is the subtle one: it is valid JSON and its entry looks like a league row, but there is one
  // entry where the league needs 48, the fixture seven and the current match four.
  for (const char* bad : {"", "{}", "[]", "[[\"X\",1]]", "[[1,2,3]", "null"}) {
    SCOPED_TRACE(bad);
    cup().leagueReply(bad);
    cup().countriesReply(bad);
    cup().currentMatchReply(bad);
    cup().sessionReply(bad);
    cup().fixtureReply(bad);
    EXPECT_EQ(p.text("top10List"), top);
    EXPECT_EQ(p.text("Table"), table);
    // The 48 entries of the good league must survive, so a reply has to be read whole before it
    // replaces what is held.
    EXPECT_EQ(cup().scoreBoardCountryNames.size(), 48u);
    EXPECT_EQ(cup().countryButtons1[0]->name(), countryCodes()[0]);
    EXPECT_EQ(p.prefs().get(keys::sessionID), "");
  }
  EXPECT_TRUE(Log::instance().containsSubstring("league reply refused"));
}

TEST_F(WorldCupScene, TheCurrentMatchShowsTodayOrTomorrowAndOffersPlayOnlyToday) {
  engine.prefs().set(keys::isInTheCup, 1);
  engine.prefs().set(keys::currentCountryIOC, "BRA");
  launch();
  MenuPlayer& p = player;
  // The order is opponent, own country, time, flag. Flag 1 gives the "tomorrow" wording and stores
  // isTodayMatchAvailable as 0; the flag 0 reply below turns both round.
  cup().currentMatchReply(R"(["ARG","BRA","2026-12-26 18:00",1])");
  EXPECT_EQ(p.text("yourStatusBar"), "You're next match is tomorrow Vs. ARG");
  EXPECT_EQ(p.text("currentMatchTimeonMenu"),
            "You have not more match today. Your next match is : 2026-12-26 18:00");
  EXPECT_EQ(p.prefs().get(keys::isTodayMatchAvailable), 0);
  EXPECT_EQ(obj("opponentCountryFlag").getComponent<Sprite>()->spriteName, "ARG");
  EXPECT_FALSE(p.shown("worldCupPlayButton"));

  cup().currentMatchReply(R"(["TUR","BRA","2026-12-25 20:00",0])");
  EXPECT_EQ(p.text("yourStatusBar"), "BRA Vs. TUR\n2026-12-25 20:00");
  EXPECT_EQ(p.text("currentCountryName"), "BRA");
  EXPECT_EQ(p.text("opponentCountryName"), "TUR");
  EXPECT_EQ(p.text("currentMatchTimeonMenu"), "2026-12-25 20:00");
  EXPECT_EQ(cup().getOpponentTeam(), "TUR");
  EXPECT_EQ(cup().getCurrentTeam(), "BRA");
  EXPECT_EQ(p.prefs().get(keys::isTodayMatchAvailable), 1);
  EXPECT_EQ(obj("currentCountryFlag").getComponent<Sprite>()->spriteName, "BRA");
  // The texts are in place as soon as currentMatchReply returns, but the play button is looked for
  // only after some frames have run.
  engine.runSeconds(0.6);
  EXPECT_TRUE(p.shown("worldCupPlayButton"));

  // A broken reply keeps today's match as it was.
  cup().currentMatchReply(R"(["TUR","BRA","later",7])");
  // The first three items of that reply were good texts and only the flag, 7, was out of range.
  // Had the items been applied one by one, the status bar would now read "later".
  EXPECT_EQ(p.text("yourStatusBar"), "BRA Vs. TUR\n2026-12-25 20:00");
  EXPECT_TRUE(p.shown("worldCupPlayButton"));
}

TEST_F(WorldCupScene, RefreshCanBePressedOnceEveryTenSecondsAndOnlyChangesItsLook) {
  cup().retrySeconds = 1e6;  // the start's own asks again, for the silent service, stay aside
  launch();
  chooseAndJoin("FRA");
  Log::instance().clear();
  player.press("refreshButton", 0.5);
  EXPECT_FALSE(cup().refreshClick);
  EXPECT_FALSE(pressable("refreshButton"));
  cup().refreshAllLists();
  engine.runSeconds(9.0);
  EXPECT_FALSE(pressable("refreshButton"));
  engine.runSeconds(1.0);
  EXPECT_TRUE(pressable("refreshButton"));
  EXPECT_TRUE(cup().refreshClick);
  EXPECT_FALSE(Log::instance().containsSubstring("export.php"));
}

TEST_F(WorldCupScene, TodaysMatchIsPlayedUnderBothFlagsAndLeavingItSendsNothing) {
  engine.prefs().set(keys::isInTheCup, 1);
  engine.prefs().set(keys::currentCountryIOC, "BRA");
  launch();
  MenuPlayer& p = player;
  // The word "today" stands where the time goes and is accepted, as the time is shown and not
  // parsed. What makes the match playable is the 0 at the end.
  cup().currentMatchReply(R"(["TUR","BRA","today",0])");
  engine.runSeconds(0.6);
  p.press("worldCupPlayButton", 1.0);
  ASSERT_TRUE(main->_1player);
  EXPECT_TRUE(cup().worldCupMatchRunning);
  EXPECT_EQ(p.text("playerinfo_Blue"), "BRA");
  EXPECT_EQ(p.text("playerinfo_Red"), "TUR");
  EXPECT_TRUE(p.shown("worldCupFlagBlue"));
  EXPECT_EQ(obj("worldCupFlagRed").getComponent<Sprite>()->spriteName, "TUR");
  // Back to the menu mid-way: no score goes out and the match stays to be played.
  main->returnMenuinGame();
  engine.runSeconds(1.0);
  // Leaving ends the cup match itself, flags included, but not the offer: the play button must be
  // there again for the second half of this test.
  EXPECT_FALSE(cup().worldCupMatchRunning);
  EXPECT_FALSE(p.shown("worldCupFlagBlue"));
  EXPECT_FALSE(Log::instance().containsSubstring("send_score"));
  EXPECT_TRUE(p.shown("worldCupPlayButton"));

  // Played to its end: the score goes out; with the service away it never arrives, so today's
  // match stays to be played.
  p.press("worldCupPlayButton", 1.0);
  p.decide(false);
  EXPECT_TRUE(Log::instance().containsSubstring("import.php?send_score: "));
  EXPECT_TRUE(cup().todayMatchPlayable);
  // A rematch is an ordinary match.
  main->rematchButtonFunction_EndGame();
  engine.runSeconds(0.5);
  // Today's match is still unplayed as far as the service knows, yet the rematch must not count as
  // it: the running mark is off and the red side is CPU again instead of TUR.
  EXPECT_FALSE(cup().worldCupMatchRunning);
  EXPECT_EQ(p.text("playerinfo_Red"), "CPU");
  EXPECT_FALSE(p.shown("worldCupFlagRed"));
}

// A stand-in service that answers every request, but never as the world cup should: a good table
// under an error status, texts that are no JSON, a cut-off reply, a refusal in the service's own
// form. Each is logged and changes nothing.
TEST_F(WorldCupScene, BadRepliesOverTheWireAreLoggedAndChangeNothing) {
  // The routes are set before the server starts and baseUrl before launch, since the start itself
  // sends the requests under test. This overrides the refused address from SetUp.
  HttpTestServer server;
  server.routes().Get(".*", [](const httplib::Request& req, httplib::Response& res) {
    // The table in this answer is a good one, so the status has to be looked at before the body;
    // otherwise BRA would appear at the top of the list.
    if (req.has_param("league")) {
      res.status = 500;
      res.set_content(league("BRA"), "application/json");
    } else if (req.has_param("countries")) {
      res.set_content("<html>maintenance</html>", "text/html");
    } else if (req.has_param("now_playing")) {
      // The service's own refusal is an array holding one text. The expected log line, "status
      // 400: unknown team", joins the status with that text.
      res.status = 400;
      res.set_content(R"(["unknown team"])", "application/json");
    } else {
      // The remaining requests, the fixture and the session among them, end up here and get a text
      // cut off inside a string.
      res.set_content(R"(["cut)", "application/json");
    }
  });
  server.start();
  cup().baseUrl = server.base() + "worldcup/";
  engine.prefs().set(keys::isInTheCup, 1);
  engine.prefs().set(keys::currentCountryIOC, "BRA");
  launch();
  const char* outcomes[] = {"fixture reply refused", "status 400: unknown team",
                            "export.php?league: status 500",
                            "countries reply refused: reply is not JSON", "session reply refused"};
  // The replies may arrive in any order. Each wait searches the whole log, so an outcome logged
  // earlier than its turn is still found, and the state is examined only once all five are in.
  for (const char* outcome : outcomes) {
    SCOPED_TRACE(outcome);
    EXPECT_TRUE(
        engine.runUntil([outcome] { return Log::instance().containsSubstring(outcome); }, 30.0));
  }
  // The waiting text is still there, so the league sent with status 500 was not shown.
  EXPECT_EQ(player.text("top10List"), "Waiting for the world cup service");
  EXPECT_TRUE(cup().countries.empty());
  EXPECT_TRUE(cup().currentMatchInfo.empty());
  EXPECT_EQ(engine.prefs().get(keys::sessionID), "");
  EXPECT_FALSE(player.shown("worldCupPlayButton"));
  // With no countries taken from the service, the buttons keep the names from the built-in
  // countryCodes list.
  EXPECT_EQ(cup().countryButtons1[0]->name(), countryCodes()[0]);
}

}  // namespace
