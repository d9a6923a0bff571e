// The offline tournament over the real scene: cups entered from the menu, the country pick, the
// fixture, both tournament matches played through the menu's launch road and won or lost by the
// goal sequences, the prizes claimed, and the state a killed process leaves in a real store.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <set>
#include <string>

#include "content/Countries.h"
#include "match/MainScript.h"
#include "match/MatchLaunch.h"
#include "match/StoredKeys.h"
#include "platform/log.h"
#include "platform/physics3d.h"
#include "platform/ui.h"
#include "support/ChildProcess.h"
#include "support/GameFixture.h"
#include "support/MenuPlayer.h"
#include "support/TempDir.h"
#include "tournament/Cups.h"

using namespace tv;
using tv::testing::GameFixture;
using tv::testing::MenuPlayer;

namespace {

class Tournament : public GameFixture {
 protected:
  MenuPlayer player{engine, built, *main};
  void SetUp() override {
    launch();
    engine.prefs().set(keys::currentGold_, 100);
    main->refreshGoldLabels();
  }
};

TEST_F(Tournament, CupOneIsPlayedEndToEndFromTheMenuToItsPrize) {
  MenuPlayer& p = player;
  p.enterAndPick(1, "BRA");
  EXPECT_EQ(p.gold(), 0);  // exactly the fee
  EXPECT_EQ(p.text("fixtureGoldBarLabel"), "0");
  EXPECT_TRUE(p.shown("fixturPanel"));
  EXPECT_TRUE(p.shown("fiksturStartbuttonMatch1"));
  EXPECT_EQ(p.text("champLabel"), "250");
  EXPECT_EQ(p.text("runnerupLabel"), "100");
  EXPECT_EQ(main->cflag_rows[0]->getComponent<Sprite>()->spriteName, "BRA");
  std::set<std::string> drawn;
  for (IntKey k : {keys::oppCountry_id1, keys::oppCountry_id2, keys::oppCountry_id3}) {
    const int id = p.prefs().get(k);
    ASSERT_GE(id, 0);
    ASSERT_LT(id, 16);
    drawn.insert(countryCodes()[static_cast<size_t>(id)]);
  }
  EXPECT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn.count("BRA"), 0u);

  p.playFrom("fiksturStartbuttonMatch1");
  EXPECT_EQ(p.prefs().get(keys::tournamentMatchStatus), 1);
  EXPECT_TRUE(main->youcantrestartFlag == false);
  p.decide(true);
  EXPECT_EQ(p.prefs().get(keys::tournament_firstMatch_Status), 1);
  EXPECT_TRUE(p.shown("fixturPanel"));
  EXPECT_TRUE(p.shown("startSecondMatchAfterFirstWininTournament"));
  EXPECT_TRUE(p.shown("backMenuButtonAfterWin"));
  EXPECT_EQ(p.gold(), 0);  // a tournament win pays no match gold

  p.playFrom("startSecondMatchAfterFirstWininTournament");
  EXPECT_EQ(p.prefs().get(keys::tournamentMatchStatus), 2);
  p.decide(true);
  EXPECT_EQ(p.prefs().get(keys::tournament_secondMatch_Status), 1);
  EXPECT_EQ(p.prefs().get(keys::tournament_1completed_1time), 1);
  EXPECT_TRUE(p.shown("getRewardAfterSecondWininTournament"));
  EXPECT_EQ(p.text("afterrewCount2"), "150");
  EXPECT_FALSE(p.shown("getRewardButton"));
  engine.runSeconds(7.2);  // the champion's flag climbs, then the fixture's prize shows
  ASSERT_TRUE(p.shown("getRewardButton"));
  EXPECT_EQ(p.text("getRewardText"), "250");

  p.press("getRewardButton", 0.0);
  EXPECT_EQ(p.gold(), 250);
  p.press("getRewardAfterSecondWininTournament", 0.0);
  EXPECT_EQ(p.gold(), 250);  // the claim lock holds the other offer
  engine.runSeconds(2.5);
  EXPECT_EQ(p.gold(), 250);
  EXPECT_EQ(p.text("menuGoldBarLabel"), "250");
  EXPECT_TRUE(p.stateCleared());
  EXPECT_FALSE(main->_1player);
  EXPECT_TRUE(p.shown("onePlayerButton"));
  engine.runSeconds(8.0);
  EXPECT_EQ(p.gold(), 250);

  // Cup 2 is open now: it asks for its fee, not for the amateur cup.
  p.press("tournamentButton", 0.3);
  EXPECT_FALSE(p.shown("cup2Lock"));
  p.press("cup2", 0.4);
  EXPECT_FALSE(main->inNeedCompleteAmateur);
  EXPECT_TRUE(main->insufficientGoldOpenFlag);
  EXPECT_EQ(p.gold(), 250);
  EXPECT_EQ(p.prefs().get(keys::is_in_tournament), 0);
}

TEST_F(Tournament, ALostSemiFinalPaysItsConsolationOnceAndEndsTheCup) {
  MenuPlayer& p = player;
  p.enterAndPick(1, "TUR");
  p.playFrom("fiksturStartbuttonMatch1");
  // No restart and no leaving without the dialog while the semi-final runs.
  main->rematchButtonFunction_InGame();
  engine.runSeconds(0.4);
  EXPECT_TRUE(p.shown("youcantrestartPanel"));
  EXPECT_TRUE(Log::instance().contains("turnuvada rematch calısmaz"));
  p.press("youcantrestartPanelCloseButton");
  EXPECT_TRUE(main->_1player);

  p.decide(false);
  EXPECT_EQ(p.prefs().get(keys::tournament_firstMatch_Status), 0);
  ASSERT_TRUE(p.shown("getRewardAfterFirstLoseinTournament"));
  EXPECT_EQ(p.text("afterrewCount1"), "20");
  EXPECT_FALSE(p.shown("startSecondMatchAfterFirstWininTournament"));
  EXPECT_FALSE(p.shown("fiksturStartbuttonMatch2"));
  p.press("getRewardAfterFirstLoseinTournament", 0.0);
  EXPECT_EQ(p.gold(), 20);
  engine.runSeconds(2.5);
  EXPECT_TRUE(p.stateCleared());
  EXPECT_TRUE(p.shown("onePlayerButton"));
  EXPECT_FALSE(main->_1player);
  engine.runSeconds(8.0);  // the fixture's own offer never comes back to be paid again
  EXPECT_FALSE(p.shown("getRewardButton"));
  EXPECT_EQ(p.gold(), 20);
  EXPECT_EQ(p.prefs().get(keys::tournament_1completed_1time), 0);
}

TEST_F(Tournament, CupsAskForThePreviousCupAndForTheFeeAndStoreNothingWhenRefused) {
  MenuPlayer& p = player;
  p.prefs().set(keys::currentGold_, 5000);
  p.press("tournamentButton", 0.3);
  EXPECT_TRUE(p.shown("cup2Lock"));
  p.press("cup2", 0.4);
  EXPECT_TRUE(p.shown("needAmateurPanel"));
  p.press("needAmateurPanelCloseButton", 0.4);
  p.press("cup3", 0.4);
  EXPECT_TRUE(p.shown("needSeniorPanel"));
  p.press("needSeniorPanelCloseButton", 0.4);
  EXPECT_EQ(p.gold(), 5000);
  EXPECT_EQ(p.prefs().get(keys::is_in_tournament), 0);
  // While a cup is in progress only its own button takes a touch.
  p.prefs().set(keys::tournament_1completed_1time, 1);
  // The fee is paid only after a yes; cancel and the back key leave everything as it was.
  p.press("cup2", 0.4);
  EXPECT_TRUE(p.shown("cupConfirmPanel"));
  EXPECT_EQ(p.text("cupConfirmPanelText"),
            "The SENIOR CUP costs 300 gold to enter. You pick your country next.");
  EXPECT_EQ(p.text("cupConfirmPanelLeaveButtonText"), "PAY 300");
  if (p.shown("AdsUnitInGameCloseButton")) p.press("AdsUnitInGameCloseButton", 0.4);
  {
    const Widget* top = hitTest(engine.scene(), canvasRect(obj("cup1").require<Widget>()).center);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->gameObject().name(), "cupConfirmPanelDim") << "the question covers the cups";
  }
  p.press("cupConfirmPanelStayButton", 0.4);
  EXPECT_FALSE(p.shown("cupConfirmPanel"));
  p.press("cup2", 0.4);
  pressBack();
  engine.runSeconds(0.4);
  EXPECT_FALSE(p.shown("cupConfirmPanel"));
  EXPECT_TRUE(main->tournamentOpenFlag) << "the back key closed the question only";
  EXPECT_EQ(p.gold(), 5000);
  EXPECT_EQ(p.prefs().get(keys::is_in_tournament), 0);
  EXPECT_FALSE(p.shown("countrypickPanel"));
  p.press("cup2", 0.4);
  p.press("cupConfirmPanelLeaveButton", 0.4);
  EXPECT_EQ(p.gold(), 4700);
  EXPECT_TRUE(p.shown("countrypickPanel"));
  pressBack();
  engine.runSeconds(0.4);
  p.press("tournamentButton", 0.3);
  EXPECT_FALSE(pressButton(engine.scene(), "cup1"));
  EXPECT_FALSE(pressButton(engine.scene(), "cup3"));
  EXPECT_FLOAT_EQ(main->cup1->getComponent<Button>()->color.a, 0.3f);
  EXPECT_FLOAT_EQ(main->cup2->getComponent<Button>()->color.a, 1.0f);
  p.press("cup2", 0.5);  // back into the country pick, the fee not charged again
  EXPECT_TRUE(p.shown("countrypickPanel"));
  EXPECT_EQ(p.gold(), 4700);
}

TEST_F(Tournament, OddStoredStateAndLabelsGiveClearOutcomesAndLoseNothing) {
  MenuPlayer& p = player;
  // A cup number no cup has: the badges stay off and the buttons as they are.
  p.prefs().set(keys::is_in_tournament, 1);
  p.prefs().set(keys::whichTournament, 7);
  main->tournamentCheck();
  for (GameObject* badge : main->inProgressTournament) EXPECT_FALSE(badge->activeSelf());
  EXPECT_TRUE(Log::instance().containsSubstring("no number 1-3"));
  // An opponent index outside the country list draws no flag.
  p.prefs().set(keys::whichTournament, 1);
  p.prefs().set(keys::CountrySelected, 1);
  p.prefs().set(keys::currentCountry, "FRA");
  p.prefs().set(keys::oppCountry_id1, 99);
  p.prefs().set(keys::oppCountry_id2, -3);
  main->FixturStarting();
  engine.runSeconds(1.2);
  EXPECT_EQ(main->cflag_rows[1]->getComponent<Sprite>()->spriteName, "");
  EXPECT_EQ(main->cflag_rows[2]->getComponent<Sprite>()->spriteName, "");
  EXPECT_TRUE(p.shown("fiksturStartbuttonMatch1"));
  // A prize label that is no amount pays nothing and leaves the cup to be claimed.
  for (const char* bad : {"", "abc", "-25", "25x", "99999999999"}) {
    SCOPED_TRACE(bad);
    main->getRewardText->getComponent<Label>()->text = bad;
    main->getRewardClaimTournament();
    engine.runSeconds(1.2);
    EXPECT_EQ(p.gold(), 100);
    EXPECT_EQ(p.prefs().get(keys::is_in_tournament), 1);
  }
  EXPECT_EQ(cups::prizeAmount("250"), 250);
}

// ---- Launches on one store file ----

struct Launch : GameFixture {
  explicit Launch(std::unique_ptr<Prefs> prefs) : GameFixture(std::move(prefs)) {}
  void TestBody() override {}
  using GameFixture::built;
  using GameFixture::engine;
  using GameFixture::launch;
  using GameFixture::main;
};

TEST(TournamentLaunches, AKilledProcessLeavesTheCupInProgressAndTheFeePaidOnce) {
  tv::testing::TempDir dir("trelvado-tournament");
  const std::filesystem::path file = dir.path() / "prefs.sqlite";
  const tv::testing::ChildResult killed = tv::testing::runInChild([&]() -> std::string {
    Launch game(SqlitePrefs::open(file));
    game.launch();
    game.engine.prefs().set(keys::currentGold_, 100);
    MenuPlayer p{game.engine, game.built, *game.main};
    p.enterAndPick(1, "GER");
    p.playFrom("fiksturStartbuttonMatch1");
    p.decide(true);
    if (p.prefs().get(keys::tournament_firstMatch_Status) != 1) return "semi-final not won";
    ::kill(::getpid(), SIGKILL);  // between the semi-final and the final
    return "still alive";
  });
  ASSERT_FALSE(killed.exitedNormally) << killed.report;
  ASSERT_EQ(killed.report, "");

  Launch game(SqlitePrefs::open(file));
  game.launch();
  MenuPlayer p{game.engine, game.built, *game.main};
  EXPECT_EQ(p.gold(), 0);
  EXPECT_EQ(p.prefs().get(keys::is_in_tournament), 1);
  EXPECT_EQ(p.prefs().get(keys::whichTournament), 1);
  EXPECT_EQ(p.prefs().get(keys::isThisTournamentMatch), 0);  // reset by the launch
  const std::vector<GameObject*>& badges = game.main->inProgressTournament;
  EXPECT_TRUE(badges[0]->activeSelf());
  EXPECT_FALSE(badges[1]->activeSelf());
  EXPECT_FALSE(badges[2]->activeSelf());
  EXPECT_TRUE(badges[3]->activeSelf());
  p.press("tournamentButton", 0.3);
  p.press("cup1", 3.0);
  EXPECT_EQ(p.gold(), 0);  // the fee is not charged again
  EXPECT_FALSE(game.main->insufficientGoldOpenFlag);
  EXPECT_TRUE(p.shown("fixturPanel"));
  EXPECT_EQ(game.main->cflag_rows[0]->getComponent<Sprite>()->spriteName, "GER");
  EXPECT_TRUE(p.shown("fiksturStartbuttonMatch2"));  // the final is next
  p.playFrom("fiksturStartbuttonMatch2");
  EXPECT_EQ(p.prefs().get(keys::tournamentMatchStatus), 2);
  p.decide(false);  // a lost final returns the fee
  ASSERT_TRUE(p.shown("getRewardAfterSecondLoseinTournament"));
  p.press("getRewardAfterSecondLoseinTournament", 2.5);
  EXPECT_EQ(p.gold(), 100);
  EXPECT_TRUE(p.stateCleared());
}

}  // namespace

// A tournament match cannot be started again: its pause offers resume and menu only, while a
// one-player match's pause still offers the rematch.
TEST_F(Tournament, TheTournamentPauseOffersNoRematch) {
  MenuPlayer& p = player;
  p.enterAndPick(1, "BRA");
  p.playFrom("fiksturStartbuttonMatch1");
  engine.runSeconds(2.0);
  main->stopFunction();
  engine.runSeconds(0.6);
  EXPECT_TRUE(p.shown("resumeButton"));
  EXPECT_TRUE(p.shown("menuButton"));
  EXPECT_FALSE(p.shown("rematchButton"));
  EXPECT_FALSE(pressButton(engine.scene(), "rematchButton"));
  main->contiuneFunction();
  main->returnMenuinGame();
  engine.runSeconds(1.0);
  engine.prefs().set(keys::isThisTournamentMatch, 0);
  launchMatch(*main, MatchMode::OnePlayer);
  engine.runSeconds(2.0);
  main->stopFunction();
  engine.runSeconds(0.6);
  EXPECT_TRUE(p.shown("rematchButton"));
}

// Leaving a tournament match loses it on the fixture, not on the menu; the fixture's buttons
// stand at once and its flags go into the bracket's boxes; the score bar shows both countries.
TEST_F(Tournament, ALeftMatchIsLostOnTheFixtureWhoseButtonsAndFlagsStandAtOnce) {
  MenuPlayer& p = player;
  const auto at = [&](const std::string& name) {
    return canvasRect(obj(name).require<Widget>()).center;
  };
  const auto inBox = [&](int flag, const std::string& box) {
    const Vec2 f = at("cflag_row" + std::to_string(flag));
    const Vec2 b = at(box);
    return std::abs(f.x - b.x) < 3.0f && std::abs(f.y - b.y) < 3.0f;
  };
  p.press("tournamentButton", 0.3);
  p.press("cup1", 0.3);
  p.press("cupConfirmPanelLeaveButton", 0.5);
  p.press("BRA", 0.1);
  EXPECT_TRUE(p.shown("fiksturStartbuttonMatch1")) << "the start button stands at once";
  engine.runSeconds(1.0);
  EXPECT_TRUE(inBox(0, "fixtureSemiSlot0"));
  EXPECT_TRUE(inBox(1, "fixtureSemiSlot1"));
  EXPECT_TRUE(inBox(2, "fixtureDrawSlot2"));
  EXPECT_TRUE(inBox(3, "fixtureDrawSlot3"));

  p.playFrom("fiksturStartbuttonMatch1");
  engine.runSeconds(1.0);
  const std::string opponent =
      main->countriesIOC[static_cast<size_t>(p.prefs().get(keys::oppCountry_id1))];
  ASSERT_TRUE(p.shown("tournamentFlagBlue"));
  ASSERT_TRUE(p.shown("tournamentFlagRed"));
  EXPECT_EQ(obj("tournamentFlagBlue").require<Sprite>().spriteName, "BRA");
  EXPECT_EQ(obj("tournamentFlagRed").require<Sprite>().spriteName, opponent);

  main->returnMenuinGame();
  engine.runSeconds(0.4);
  ASSERT_TRUE(p.shown("tournamentSurePanel"));
  p.press("tournamentSurePanelLeaveButton", 0.2);
  EXPECT_FALSE(main->_1player);
  EXPECT_TRUE(p.shown("fixturPanel")) << "the fixture, not the menu";
  EXPECT_TRUE(p.shown("getRewardAfterFirstLoseinTournament"));
  EXPECT_EQ(p.text("afterrewCount1"), "20");
  EXPECT_FALSE(p.shown("tournamentFlagBlue"));
  EXPECT_EQ(p.prefs().get(keys::tournament_firstMatch_Status), 0);
  engine.runSeconds(1.0);
  EXPECT_TRUE(inBox(1, "fixtureFinalSlot0")) << "the opponent who beat us is in the final";
  engine.runSeconds(1.5);
  int champions = 0;
  for (int f = 0; f < 4; ++f) champions += inBox(f, "fixtureChampionSlot") ? 1 : 0;
  EXPECT_EQ(champions, 1);
  EXPECT_FALSE(inBox(0, "fixtureChampionSlot"));

  p.press("getRewardAfterFirstLoseinTournament", 2.5);
  EXPECT_EQ(p.gold(), 20);
  EXPECT_TRUE(p.stateCleared());
  EXPECT_TRUE(p.shown("onePlayerButton"));
}
