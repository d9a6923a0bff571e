// The wallet's coin bursts, the claim lock and the spinning coins, over the real scene.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "match/MainScript.h"
#include "match/MatchLaunch.h"
#include "match/StoredKeys.h"
#include "menu/MainMenuScript.h"
#include "platform/physics3d.h"
#include "platform/ui.h"
#include "support/GameFixture.h"

using namespace tv;
using tv::testing::GameFixture;

namespace {

class Gold : public GameFixture {
 protected:
  MainMenuScript& menu() { return *obj("MainMenuButtonsPanel").getComponent<MainMenuScript>(); }
  int gold() { return engine.prefs().get(keys::currentGold_); }
  std::string label(const char* name) { return obj(name).getComponent<Label>()->text; }

  // Runs frames until the routine of that name runs on the match controller.
  bool runUntilStarted(const char* routine, double seconds) {
    for (double t = 0; t < seconds; t += Engine::kHeadlessFrame) {
      if (main->isRoutineRunning(routine)) return true;
      engine.runFrames(1);
    }
    return false;
  }
};

TEST_F(Gold, AOnePlayerWinPaysFiftyThroughTheBurstAndTheLabelsWaitForItsEnd) {
  launch();
  engine.prefs().set(keys::currentGold_, 0);
  main->refreshGoldLabels();
  launchMatch(*main, MatchMode::OnePlayer);
  engine.runSeconds(1.5);
  main->blueTeamScore = 2;
  GameObject* volume = engine.scene().findWithTag("redGoalTrigger");
  built.ball->transform().setPosition(volume->transform().position());
  built.ball->getComponent<Rigidbody>()->setVelocity(Vec3(0.0f));
  ASSERT_TRUE(runUntilStarted("gainGoldAnim", 8.0));
  // Game time from the burst's start; the end of a match plays at the normal time scale.
  const GameObject& coin = obj("endGameWinSprite1");
  engine.runSeconds(0.6);
  EXPECT_EQ(gold(), 0);
  engine.runSeconds(0.1);  // 0.70 s: credited, labels still on the old balance
  EXPECT_EQ(gold(), 50);
  EXPECT_EQ(label("endGameGoldBarLabel"), "0");
  EXPECT_EQ(label("menuGoldBarLabel"), "0");
  engine.runSeconds(0.3);  // 1.00 s: the coins are out
  EXPECT_GT(coin.transform().localScale().x, 0.2f);
  EXPECT_EQ(label("endGameGoldBarLabel"), "0");
  engine.runSeconds(0.35);  // 1.35 s
  EXPECT_EQ(label("endGameGoldBarLabel"), "0");
  engine.runSeconds(0.1);  // 1.45 s: the burst's last step refreshed every gold label
  for (GameObject* l : main->goldBarLabels) EXPECT_EQ(l->getComponent<Label>()->text, "50");
  engine.runSeconds(1.0);
  EXPECT_EQ(gold(), 50);                                   // paid once
  EXPECT_FLOAT_EQ(coin.transform().localScale().x, 0.0f);  // rests hidden again
}

TEST_F(Gold, EachBurstCreditsAndRefreshesAtItsOwnStep) {
  struct Case {
    const char* name;
    Routine (*burst)(MainScript&, int);
    const char* sprite;
    double credit;   // game seconds from the start
    double refresh;  // game seconds from the start
  };
  const Case cases[] = {
      // Plain functions, not member pointers: UBSan misreads a call through a member pointer.
      {"daily", [](MainScript& m, int n) { return m.gainGoldAnimDailyRew(n); },
       "dailygoldSpriteWin", 0.0, 0.75},
      {"after a tournament match",
       [](MainScript& m, int n) { return m.gainGoldAnimAfterTournamentMatch(n); }, "rewAfterAfter1",
       0.0, 0.75},
      {"tournament", [](MainScript& m, int n) { return m.gainGoldAnimTournament(n); },
       "tournamentgoldSpriteWin", 0.0, 0.25},
  };
  launch();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.prefs().set(keys::currentGold_, 100);
    main->refreshGoldLabels();
    main->startRoutine(c.name, c.burst(*main, 30));
    EXPECT_EQ(gold(), 130);  // the first step runs at once
    engine.runSeconds(c.refresh - 0.05);
    EXPECT_EQ(label("menuGoldBarLabel"), "100");
    EXPECT_GT(obj(c.sprite).transform().localScale().x, 0.0f);
    engine.runSeconds(0.15);  // each wait ends on a frame, so the steps land up to a frame late
    EXPECT_EQ(label("menuGoldBarLabel"), "130");
    engine.runSeconds(2.0);
    EXPECT_EQ(gold(), 130);
    EXPECT_FLOAT_EQ(obj(c.sprite).transform().localScale().x, 0.0f);
  }
}

TEST_F(Gold, ADailyClaimAnnouncesAndPaysItsAmountOnceAndLocksTheBackKeyMeanwhile) {
  launch();
  engine.prefs().set(keys::currentGold_, 0);
  main->dailyRewardOpenFlag = true;
  menu().startRoutine("claimclaim", menu().claimclaim(30));
  EXPECT_FALSE(main->dailyRewardcanClosable);
  engine.runSeconds(0.2);
  EXPECT_EQ(gold(), 0);
  engine.runSeconds(0.1);
  EXPECT_EQ(gold(), 30);
  engine.runSeconds(1.3);  // 1.6 s: the back key still may not close the panel
  EXPECT_FALSE(main->dailyRewardcanClosable);
  pressBack();
  EXPECT_TRUE(main->dailyRewardOpenFlag);
  engine.runSeconds(0.25);  // past 1.75 s
  EXPECT_TRUE(main->dailyRewardcanClosable);
  engine.runSeconds(0.6);  // past 2.25 s the burst closed the panel
  EXPECT_FALSE(main->dailyRewardOpenFlag);
  EXPECT_EQ(gold(), 30);
}

TEST_F(Gold, TheClaimLockHoldsForThreeSeconds) {
  launch();
  main->startRoutine("canClaimGoldStatusChanger", main->canClaimGoldStatusChanger());
  EXPECT_FALSE(main->canClaimGold);
  engine.runSeconds(2.9);
  EXPECT_FALSE(main->canClaimGold);
  engine.runSeconds(0.2);
  EXPECT_TRUE(main->canClaimGold);
}

TEST_F(Gold, TheCoinsTurnInTheMenuAndKeepTheirFrameDuringAOneOrTwoPlayerMatch) {
  launch();
  auto frameOf = [&](int i) {
    return menu().goldSpriteObj[static_cast<size_t>(i)]->getComponent<Sprite>()->spriteName;
  };
  for (size_t i = 0; i < 7; ++i) ASSERT_NE(menu().goldSpriteObj[i], nullptr) << i;
  const std::string first = frameOf(0);
  engine.runSeconds(0.15);
  EXPECT_NE(frameOf(0), first);
  for (int i = 1; i < 7; ++i) EXPECT_EQ(frameOf(i), frameOf(0));
  // A whole turn: eight frames in 0.8 s (and a frame).
  std::set<std::string> seen;
  for (int f = 0; f < 60; ++f) {
    seen.insert(frameOf(0));
    engine.runFrames(1);
  }
  EXPECT_EQ(seen.size(), 8u);
  for (MatchMode mode : {MatchMode::OnePlayer, MatchMode::TwoPlayers}) {
    launchMatch(*main, mode);
    engine.runSeconds(0.85);  // the turn under way when the match began ends on its last frame
    const std::string held = frameOf(0);
    EXPECT_EQ(held, "gold8");
    engine.runSeconds(1.0);
    EXPECT_EQ(frameOf(0), held);
    main->returnMenuinGame();
    engine.runSeconds(0.05);
    std::set<std::string> turning;
    for (int f = 0; f < 30; ++f) {
      turning.insert(frameOf(0));
      engine.runFrames(1);
    }
    EXPECT_GE(turning.size(), 4u);
  }
}

}  // namespace
