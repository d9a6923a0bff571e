// The penalty shoot-out through the real scene: from the PENALTY button to the end panel by
// buttons and by keys, how each kick reads, sudden death, the gold of a won one-player shoot-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "content/MatchUi.h"
#include "match/PenaltyShootout.h"
#include "match/StoredKeys.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "support/GameFixture.h"
#include "support/MenuPlayer.h"

namespace tv::testing {
namespace {

using Phase = PenaltyShootout::Phase;
using Result = PenaltyShootout::Result;

constexpr const char* kBlueButton = "penaltyMode_oneButtonMode_blue1";

class PenaltyShootoutTest : public GameFixture {
 protected:
  PenaltyShootoutTest() {
    launch();
    shootout = built.ball->getComponent<PenaltyShootout>();
  }

  MenuPlayer player() { return MenuPlayer{engine, built, *main}; }

  // A side's one button, as a finger (on screen) or as a key (through the shared keyboard).
  void hold(int side, bool down) {
    if (byKeys) {
      const Key k = side == 0 ? Key::S : Key::J;
      if (down)
        engine.input().press(k);
      else
        engine.input().release(k);
      engine.runFrames(1);  // the key changes this frame
      routeControlKeys(engine.scene(), engine.input(), router);
      return;
    }
    Button& b = obj(side == 0 ? kBlueButton : "penaltyRedButton").require<Button>();
    ASSERT_TRUE(down ? b.press() : b.release());
  }

  bool runUntil(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) engine.runFrames(1);
    return done();
  }

  // The taker presses as the marker passes x and holds for `seconds`; the kick's outcome.
  Result shoot(float x, double seconds) {
    const int side = shootout->kicker();
    EXPECT_TRUE(runUntil([&] { return shootout->phase() == Phase::Aiming; }, 5.0));
    EXPECT_TRUE(runUntil([&] { return std::abs(shootout->markerX() - x) < 0.1f; }, 4.0));
    hold(side, true);
    EXPECT_EQ(shootout->phase(), Phase::Charging);
    engine.runSeconds(seconds);
    hold(side, false);
    EXPECT_TRUE(runUntil([&] { return shootout->phase() == Phase::Outcome; }, 4.0));
    const Result r = shootout->lastResult();
    // The banner is up until the next whistle.
    EXPECT_TRUE(player().shown("penaltyBanner"));
    EXPECT_TRUE(runUntil([&] { return shootout->phase() != Phase::Outcome; }, 4.0));
    return r;
  }

  void open() {
    if (byKeys) {
      engine.input().tap(Key::Num4);
      engine.runSeconds(0.3);
    } else {
      player().press("penaltyButton", 0.3);
    }
  }

  PenaltyShootout* shootout = nullptr;
  PointerRouter router{engine.scene()};
  bool byKeys = false;
};

TEST_F(PenaltyShootoutTest, ThePenaltyButtonStillShowsItsLayoutAndStartsNoMatch) {
  open();
  EXPECT_TRUE(main->_penaltymode);
  EXPECT_FALSE(main->_1player || main->_2players || main->_cpuvscpumode);
  EXPECT_TRUE(player().shown(kBlueButton));
  EXPECT_TRUE(player().shown("penaltyBackButton"));
  EXPECT_TRUE(player().shown("penaltyStartPanel"));
  EXPECT_EQ(shootout->phase(), Phase::Choosing);
  EXPECT_EQ(player().text("penaltyLevelText"), "COMPUTER: NORMAL");  // a new game's level
  // No kick-off: the ball lies where the menu left it and nothing counts.
  engine.runSeconds(2.0);
  EXPECT_EQ(main->blueTeamScore + main->redTeamScore, 0);
  // The back key leaves it for the menu, as before, and the shoot-out goes with it.
  pressBack();
  engine.runSeconds(0.3);
  EXPECT_FALSE(main->_penaltymode);
  EXPECT_FALSE(shootout->running());
  EXPECT_FALSE(player().shown("penaltyStartPanel"));
  EXPECT_TRUE(player().shown("penaltyButton"));
  // The computer plays at the level the match settings stored.
  engine.prefs().set(keys::cpuLevel, std::string("HARD"));
  open();
  EXPECT_EQ(shootout->computerLevel(), 2);
  EXPECT_EQ(player().text("penaltyLevelText"), "COMPUTER: HARD");
}

// Each way a kick ends, through the ball, the keeper's body, the frame and the triggers; nobody
// dives (two players, the keeping side never presses), so the keeper stands in the middle.
TEST_F(PenaltyShootoutTest, EachKickReadsAsWhatTheBallDid) {
  open();
  player().press("penaltyTwoPlayersButton", 0.1);
  struct Case {
    float aim;
    double hold;
    std::vector<Result> expected;
  };
  const Case cases[] = {
      {1.3f, 0.3, {Result::Goal}},
      {0.0f, 0.3, {Result::Saved}},
      {1.2f, 0.85, {Result::OverBar, Result::Bar}},
      {-2.55f, 0.3, {Result::Wide, Result::Post}},
  };
  for (const Case& c : cases) {
    const int side = shootout->kicker();
    const size_t before = shootout->tally(side).size();
    const Result r = shoot(c.aim, c.hold);
    EXPECT_NE(std::find(c.expected.begin(), c.expected.end(), r), c.expected.end())
        << "aim " << c.aim << " hold " << c.hold << ": " << PenaltyShootout::resultName(r);
    ASSERT_EQ(shootout->tally(side).size(), before + 1);
    EXPECT_EQ(shootout->tally(side).back(), r == Result::Goal ? 1 : 0);
  }
}

// Two players by keys: five goals each, sudden death, a miss over the bar decides it; no gold.
TEST_F(PenaltyShootoutTest, TwoPlayersByKeysReachSuddenDeathAndDecideIt) {
  byKeys = true;
  const int gold = player().gold();
  open();
  engine.input().tap(Key::Num2);
  engine.runSeconds(0.2);
  ASSERT_TRUE(shootout->human(0) && shootout->human(1));
  for (int round = 0; round < 5; ++round) {
    ASSERT_EQ(shootout->kicker(), 0);
    ASSERT_EQ(shoot(1.3f, 0.3), Result::Goal) << "blue, round " << round + 1;
    ASSERT_EQ(shoot(-1.3f, 0.3), Result::Goal) << "red, round " << round + 1;
  }
  EXPECT_TRUE(shootout->suddenDeath());
  EXPECT_EQ(shootout->winner(), -1);
  EXPECT_TRUE(player().shown("penaltySuddenDeath"));
  EXPECT_TRUE(player().shown("penaltyDotBlue5"));
  ASSERT_EQ(shoot(-1.3f, 0.3), Result::Goal);
  EXPECT_EQ(shootout->winner(), -1);  // red still has its kick of the round
  const Result miss = shoot(1.2f, 0.85);
  EXPECT_TRUE(miss == Result::OverBar || miss == Result::Bar) << PenaltyShootout::resultName(miss);
  EXPECT_EQ(shootout->winner(), 0);
  // Eleven goals went in through the match's triggers, and none counted for a match.
  EXPECT_EQ(main->blueTeamScore + main->redTeamScore, 0);
  EXPECT_FALSE(main->gameEndFlag);
  ASSERT_TRUE(runUntil([&] { return player().shown("penaltyEndPanel"); }, 3.0));
  EXPECT_EQ(player().text("penaltyEndTitle"), "BLUE WINS");
  EXPECT_EQ(player().text("penaltyEndScore"), "6 - 5 AFTER SUDDEN DEATH");
  EXPECT_EQ(player().text("penaltyEndGold"), "");
  engine.runSeconds(2.0);
  EXPECT_EQ(player().gold(), gold);  // two players on one device play for nothing
  engine.input().tap(Key::M);
  engine.runSeconds(0.5);
  EXPECT_FALSE(main->_penaltymode);
  EXPECT_FALSE(player().shown("penaltyHud"));
  EXPECT_TRUE(player().shown("penaltyButton"));
}

// One player by buttons against a computer that strikes everything over the bar: the won
// shoot-out pays its gold once, a rematch plays again, MENU goes back.
TEST_F(PenaltyShootoutTest, AWonOnePlayerShootoutPaysItsGoldOnce) {
  PenaltyLevel& level = shootout->tuning.levels[static_cast<size_t>(shootout->computerLevel())];
  level.takerPower = 1.0f;
  level.takerHoldSpread = 0.0f;
  const int gold = player().gold();
  const Vec3 wall = obj("WallNear").transform().position();
  open();
  player().press("penaltyOnePlayerButton", 0.1);
  EXPECT_GT(obj("WallNear").transform().position().x, wall.x);  // stood back for the kicks
  ASSERT_TRUE(shootout->human(0));
  ASSERT_FALSE(shootout->human(1));
  EXPECT_EQ(player().text("penaltyNameRed"), "CPU");
  for (int kick = 0; kick < 12 && shootout->winner() < 0; ++kick) {
    if (shootout->kicker() == 0) {
      shoot(kick % 4 == 0 ? 1.4f : -1.4f, 0.3);
    } else {
      EXPECT_TRUE(runUntil([&] { return shootout->phase() == Phase::Outcome; }, 10.0));
      EXPECT_NE(shootout->lastResult(), Result::Goal);
      runUntil([&] { return shootout->phase() != Phase::Outcome; }, 4.0);
    }
  }
  ASSERT_EQ(shootout->winner(), 0);
  ASSERT_TRUE(runUntil([&] { return player().shown("penaltyEndPanel"); }, 3.0));
  EXPECT_EQ(player().text("penaltyEndTitle"), "YOU WIN!");
  EXPECT_EQ(player().text("penaltyEndGold"), "+50 GOLD");
  engine.runSeconds(3.0);
  EXPECT_EQ(player().gold(), gold + 50);
  engine.runSeconds(3.0);  // standing on the end panel pays nothing more
  EXPECT_EQ(player().gold(), gold + 50);
  player().press("penaltyRematchButton", 0.2);
  EXPECT_TRUE(shootout->running());
  EXPECT_TRUE(shootout->tally(0).empty() && shootout->tally(1).empty());
  EXPECT_FALSE(player().shown("penaltyEndPanel"));
  EXPECT_EQ(player().gold(), gold + 50);
  player().press("penaltyBackButton", 0.5);  // the layout's arrow leaves mid-way, unpaid
  EXPECT_FALSE(shootout->running());
  EXPECT_EQ(player().gold(), gold + 50);
  EXPECT_TRUE(player().shown("penaltyButton"));
  // A match after it has the match's walls and ramps again.
  EXPECT_EQ(obj("WallNear").transform().position(), wall);
  EXPECT_TRUE(obj("RampNear").activeSelf());
}

}  // namespace
}  // namespace tv::testing
