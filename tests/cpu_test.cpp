#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cpu/Player_AI.h"
#include "cpu/Player_AI2.h"
#include "match/StoredKeys.h"
#include "platform/physics3d.h"
#include "players/PlayerController2.h"
#include "support/GameFixture.h"

using namespace tv;
using tv::testing::GameFixture;

namespace {

constexpr const char* kRedHold = "twoplayersRed_onebuttonmodeKickHold";
constexpr const char* kRedRelease = "twoplayersRed_onebuttonmodeKickRelease";
constexpr const char* kBlueHold = "twoplayersBlue_onebuttonmodeKickHold";
constexpr const char* kBlueRelease = "twoplayersBlue_onebuttonmodeKickRelease";
// Routines resume in the first frame at or after their deadline (frames are 1/60 s), and each
// wait of a chain starts from there.
constexpr double kSlack = 0.1;  // up to a frame per chained wait

// Far above the pitch no player is near the ball; at (0, 1, 0) every player is, the distance
// along the pitch not being counted.
const Vec3 kFarAway{0.0f, 40.0f, 0.0f};
const Vec3 kNearEveryone{0.0f, 1.0f, 0.0f};

struct Press {
  double t;  // game seconds since the kick-off call
  std::string handler;
  bool secondController;  // pressed by Player_AI2
};

class CpuPlayer : public GameFixture {
 protected:
  Player_AI& ai() { return *obj("PluginDeposu").getComponent<Player_AI>(); }
  Player_AI2& ai2() { return *obj("PluginDeposu").getComponent<Player_AI2>(); }
  Prefs& prefs() { return engine.prefs(); }
  double now() { return engine.clock().time(); }

  void SetUp() override {
    launch();
    ai().onPress = [this](std::string_view h) {
      presses.push_back({now() - t0, std::string(h), false});
    };
    ai2().onPress = [this](std::string_view h) {
      presses.push_back({now() - t0, std::string(h), true});
    };
  }

  // The ball is held still where the test puts it, so no touch of it steers the computer.
  void run(double seconds) {
    auto& rb = *built.ball->getComponent<Rigidbody>();
    const double end = engine.clock().realTime() + seconds - 1e-9;
    while (engine.clock().realTime() < end) {
      rb.setKinematic(true);
      built.ball->transform().setPosition(ballAt);
      engine.frame(Engine::kHeadlessFrame);
    }
  }

  void startMatch(bool cpuVsCpu = false, bool cpuMode = true) {
    main->_1player = !cpuVsCpu;
    main->_cpuvscpumode = cpuVsCpu;
    main->cpuMode = cpuMode;
    presses.clear();
    t0 = now();
    main->newRound();
  }
  // A restart as after a blue goal: red kicks off.
  void restartWithRed() {
    presses.clear();
    t0 = now();
    main->nextRoundforRed();
  }

  std::vector<Press> only(std::string_view handler, bool second = false) const {
    std::vector<Press> out;
    for (const Press& p : presses)
      if (p.handler == handler && p.secondController == second) out.push_back(p);
    return out;
  }
  std::vector<double> holdTimes(std::string_view handler, bool second = false) const {
    std::vector<double> out;
    for (const Press& p : only(handler, second)) out.push_back(p.t);
    return out;
  }
  bool held(const char* body) { return obj(body).getComponent<PlayerController2>()->kickHeld; }

  Vec3 ballAt = kFarAway;
  double t0 = 0.0;
  std::vector<Press> presses;
};

void expectTimes(const std::vector<double>& got, const std::vector<double>& want,
                 const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_GE(got[i], want[i] - 1e-6) << what << " #" << i;
    EXPECT_LE(got[i], want[i] + kSlack) << what << " #" << i;
  }
}

// ---- Kick-off scripts of the primary set ----

TEST_F(CpuPlayer, KickOffScriptsPressRedOnTheirTimelines) {
  struct Case {
    const char* name;
    bool redKicksOff;
    int currentSide;  // stored, offline as well
    bool cpuMode;
    std::vector<double> redHolds;  // first kick is the last but one; then normal play
    const char* log;
  };
  const Case cases[] = {
      // The first kick at 3 s, normal play 2.5 s after it.
      {"blue kick-off", false, 0, true, {3.0, 5.5}, "first kick HERE 1"},
      // A one-frame tap at 2.2 s, a 1 s press from 2.7 s, the first kick at 3.7 s.
      {"red kick-off", true, 0, true, {2.2, 2.7, 3.7, 6.2}, "first kick HERE 2"},
      // A side left at 1 by an online match skips the taps.
      {"red kick-off, currentSide 1", true, 1, true, {2.2, 4.7}, "first kick HERE 2"},
      {"blue kick-off, currentSide 1", false, 1, true, {3.0, 5.5}, "first kick HERE 1"},
      // The script runs to its end but starts no play.
      {"blue kick-off, cpuMode off", false, 0, false, {}, "first kick HERE 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs().set(keys::currentSide, c.currentSide);
    startMatch(false, c.cpuMode);
    if (c.redKicksOff) restartWithRed();
    Log::instance().clear();
    const double last = c.redHolds.empty() ? 6.0 : c.redHolds.back();
    run(last + 0.3);

    expectTimes(holdTimes(kRedHold), c.redHolds, "red holds");
    EXPECT_TRUE(only(kBlueHold).empty());
    EXPECT_TRUE(Log::instance().contains(c.log));
    EXPECT_FALSE(
        Log::instance().contains(c.redKicksOff ? "first kick HERE 1" : "first kick HERE 2"));
    if (c.redHolds.size() >= 2) {
      // The first kick is let go after 0.1 to 0.4 s.
      const double kick = c.redHolds[c.redHolds.size() - 2];
      bool releasedInTime = false;
      for (const Press& p : only(kRedRelease))
        if (p.t >= kick + 0.1 - 1e-6 && p.t <= kick + 0.4 + kSlack) releasedInTime = true;
      EXPECT_TRUE(releasedInTime);
    }
    if (c.redKicksOff && c.currentSide == 0) {
      // The tap is released in the frame it was pressed.
      const auto releases = holdTimes(kRedRelease);
      EXPECT_NE(std::find_if(releases.begin(), releases.end(),
                             [](double t) { return t > 2.19 && t < 2.2 + kSlack; }),
                releases.end());
    }
    main->resetAllVariablesForQuit();
  }
}

TEST_F(CpuPlayer, FirstKickReachesTheRedBodies) {
  startMatch();
  ASSERT_TRUE(engine.runUntil([&] { return !only(kRedHold).empty(); }, 4.0));
  EXPECT_TRUE(held("RedPlayer1"));
  EXPECT_TRUE(held("RedPlayer2"));
  EXPECT_FALSE(held("BluePlayer1"));
  EXPECT_FALSE(held("BluePlayer2"));
}

TEST_F(CpuPlayer, RedFirstTouchCutsTheRedKickOffShort) {
  startMatch();
  restartWithRed();
  run(1.0);
  Log::instance().clear();
  // What the ball does when a red player touches it first after red's kick-off.
  ai().stopRoutine("startDelay");
  ai().defence_FirstRedAttack();
  run(4.5);

  const auto holds = holdTimes(kRedHold);
  ASSERT_EQ(holds.size(), 2u);  // no taps: the first kick, then normal play
  EXPECT_GE(holds[0], 1.0 + 0.32 - 1e-6);
  EXPECT_LE(holds[0], 1.0 + 0.42 + kSlack);
  EXPECT_NEAR(holds[1], holds[0] + 2.5, kSlack);
  EXPECT_TRUE(Log::instance().contains("defence_FirstRedAttack"));
  EXPECT_TRUE(Log::instance().contains("defence_FirstRedAttackNum"));
}

// ---- Normal play ----

TEST_F(CpuPlayer, GoalHoldStopsPressesButNotReleases) {
  startMatch();
  run(6.0);  // normal play from 5.5 s
  ai().canJumpNow_ExternalFactor = false;
  presses.clear();
  run(8.0);
  EXPECT_TRUE(only(kRedHold).empty());
  EXPECT_GE(only(kRedRelease).size(), 2u);  // the cycles go on, releasing as usual

  ai().canJumpNow_ExternalFactor = true;
  run(3.0);
  EXPECT_FALSE(only(kRedHold).empty());
}

TEST_F(CpuPlayer, FirstKickIgnoresTheGoalHold) {
  ai().canJumpNow_ExternalFactor = false;
  startMatch();
  run(7.0);
  expectTimes(holdTimes(kRedHold), {3.0}, "only the first kick");
}

TEST_F(CpuPlayer, NormalPlayQuickensWhileBlueIsNear) {
  // A cycle presses 0.1–0.4 s and rests 1–2.5 s; near the ball a fresh one starts every 0.4–1 s.
  struct Case {
    const char* name;
    Vec3 ball;
    double minGap, maxGap;
  };
  const Case cases[] = {{"far", kFarAway, 1.1, 2.9 + kSlack},
                        {"near", kNearEveryone, 0.4, 1.0 + kSlack}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startMatch();
    run(5.6);
    ballAt = c.ball;
    presses.clear();
    run(12.0);
    const auto holds = holdTimes(kRedHold);
    ASSERT_GE(holds.size(), 4u);
    for (size_t i = 1; i < holds.size(); ++i) {
      EXPECT_GE(holds[i] - holds[i - 1], c.minGap - 1e-6);
      EXPECT_LE(holds[i] - holds[i - 1], c.maxGap);
    }
    EXPECT_FALSE(Log::instance().contains("yakin"));  // the primary set does not log it
    ballAt = kFarAway;
    main->resetAllVariablesForQuit();
  }
}

TEST_F(CpuPlayer, DecidedMatchReleasesBothSidesAtTheReleaseStep) {
  startMatch();
  ASSERT_TRUE(
      engine.runUntil([&] { return only(kRedHold).size() == 2; }, 7.0));  // normal play's press
  presses.clear();
  main->macBittimi = true;
  run(0.5);
  ASSERT_GE(presses.size(), 3u);
  EXPECT_EQ(presses[0].handler, kRedRelease);
  EXPECT_EQ(presses[1].handler, kBlueRelease);
  EXPECT_EQ(presses[2].handler, kRedRelease);
}

// ---- The side the computer presses ----

TEST_F(CpuPlayer, SideFollowsTheStoredOnlineKeys) {
  struct Case {
    const char* name;
    int online;
    const char* net;
    int side;
    const char* expected;
  };
  const Case cases[] = {
      {"offline", 0, "", 0, kRedHold},
      {"online, player red", 1, "NetVerified", 0, kBlueHold},
      {"online, player blue", 1, "NetVerified", 1, kRedHold},
      {"online, connection lost", 1, "NotReachable", 1, nullptr},
      {"online, odd side", 1, "NetVerified", 5, nullptr},
      {"odd online value", 2, "NetVerified", 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startMatch();
    prefs().set(keys::isMultiplayer_, c.online);
    prefs().set(keys::netStatus_, c.net);
    prefs().set(keys::currentSide, c.side);
    run(9.0);  // the first kick and normal play
    const size_t red = only(kRedHold).size(), blue = only(kBlueHold).size();
    if (c.expected == nullptr) {
      EXPECT_EQ(red + blue, 0u);
    } else {
      EXPECT_GE(only(c.expected).size(), 2u);
      EXPECT_EQ(red + blue, only(c.expected).size());
    }
    prefs().set(keys::isMultiplayer_, 0);
    main->resetAllVariablesForQuit();
  }
}

TEST_F(CpuPlayer, TournamentKeyOutsideZeroOrOneStopsOfflinePresses) {
  prefs().set(keys::isThisTournamentMatch, 3);
  startMatch();
  run(9.0);
  expectTimes(holdTimes(kRedHold), {3.0}, "only the first kick");
}

// ---- Reset ----

TEST_F(CpuPlayer, ResetStopsTheScriptReleasesBothSidesAndReArms) {
  startMatch();
  restartWithRed();
  run(2.9);  // the red leg is held from 2.7 s
  ASSERT_TRUE(held("RedPlayer1"));
  presses.clear();
  ai().resetVariables();
  ASSERT_EQ(presses.size(), 4u);
  EXPECT_EQ(presses[0].handler, kBlueRelease);
  EXPECT_EQ(presses[1].handler, kBlueRelease);
  EXPECT_EQ(presses[2].handler, kRedRelease);
  EXPECT_EQ(presses[3].handler, kRedRelease);
  EXPECT_FALSE(held("RedPlayer1"));
  const Player_AI::Flags f = ai().flags();
  EXPECT_TRUE(f.canKick && f.canKick2 && f.startWaitFlag && f.canKick_ && f.canKick2_ &&
              f.startWaitFlag_);

  presses.clear();
  run(8.0);  // no script, no first kick, no play until the next kick-off
  EXPECT_TRUE(only(kRedHold).empty());
}

TEST_F(CpuPlayer, ResetLeavesARunningKickCycleToFinish) {
  startMatch();
  ASSERT_TRUE(
      engine.runUntil([&] { return only(kRedHold).size() == 2; }, 7.0));  // normal play's press
  ai().resetVariables();
  presses.clear();
  run(0.5);
  EXPECT_EQ(only(kRedRelease).size(), 1u);  // the cycle's own release
  EXPECT_TRUE(only(kRedHold).empty());
}

// ---- The second set ----

TEST_F(CpuPlayer, SecondSetActsOnlyComputerAgainstComputer) {
  struct Case {
    bool cpuVsCpu;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.cpuVsCpu ? "computer against computer" : "one player");
    startMatch(c.cpuVsCpu);
    Log::instance().clear();
    run(5.0);
    EXPECT_TRUE(ai().flags().startWaitFlag_);
    ballAt = kNearEveryone;
    run(1.0);  // the second set's play begins 1.5 s after its first kick at 3.7 s
    EXPECT_NE(ai().flags().startWaitFlag_, c.cpuVsCpu);
    EXPECT_EQ(Log::instance().contains("yakin"), c.cpuVsCpu);
    // Besides the primary set's first kick at 3 s, the second set taps red at 2.2 s and 2.7 s.
    const auto holds = holdTimes(kRedHold);
    const bool tapped = !holds.empty() && holds[0] < 2.9;
    EXPECT_EQ(tapped, c.cpuVsCpu);
    ballAt = kFarAway;
    main->resetAllVariablesForQuit();
  }
}

TEST_F(CpuPlayer, SecondSetTapsBlueAtARedKickOff) {
  startMatch(true);
  restartWithRed();
  Log::instance().clear();
  run(4.0);
  // One-frame tap at 2.2 s, then held from 2.7 s for 1 s.
  expectTimes(holdTimes(kBlueHold), {2.2, 2.7}, "blue holds");
  std::vector<double> releases;
  for (double t : holdTimes(kBlueRelease))
    if (t > 0.1) releases.push_back(t);  // past the reset's own releases
  expectTimes(releases, {2.2, 3.7}, "blue releases");
  // And a blue first touch after blue's own kick-off ends the second set's script early.
  startMatch(true);
  run(1.0);
  ai().stopRoutine("startDelay_");
  ai().defence_FirstRedAttack_();
  EXPECT_TRUE(Log::instance().contains("defence_FirstRedAttack_"));
  EXPECT_TRUE(Log::instance().contains("defence_FirstRedAttackNum_"));
  run(3.0);
  EXPECT_FALSE(ai().flags().startWaitFlag_);
}

// ---- The blue controller ----

TEST_F(CpuPlayer, SecondControllerPressesNothingUntilStarted) {
  startMatch();
  ballAt = kNearEveryone;
  run(10.0);
  EXPECT_TRUE(only(kBlueHold, true).empty());
  EXPECT_TRUE(ai2().waitingForKickOff());
}

TEST_F(CpuPlayer, BlueControllerPlaysBlueComputerAgainstComputer) {
  // One player: the operation leaves blue to the person.
  startMatch(false);
  ai().startBlueController();
  EXPECT_FALSE(ai().bluePlayedByController());

  startMatch(true);
  ai().startBlueController();
  Log::instance().clear();
  // The waits are the scene's: a tap, 0.5 s later a held press, its first kick 1 s after that
  // and the first press of normal play once it starts.
  const Player_AI2& blue = ai2();
  const double tap = blue.ownKickOffWait, normal = tap + 1.5 + blue.normalPlayAfter;
  run(normal + 0.1);
  EXPECT_TRUE(Log::instance().contains("False"));
  expectTimes(holdTimes(kBlueHold, true), {tap, tap + 0.5, tap + 1.5, normal}, "blue holds");
  EXPECT_TRUE(only(kRedHold, true).empty());

  // Each restart runs its script again: red kicks off, so blue waits for its first kick.
  restartWithRed();
  Log::instance().clear();
  run(blue.otherKickOffWait + 0.3);
  EXPECT_TRUE(Log::instance().contains("True"));
  expectTimes(holdTimes(kBlueHold, true), {blue.otherKickOffWait}, "after the restart");

  // Leaving for the menu hands blue back.
  main->resetAllVariablesForQuit();
  EXPECT_FALSE(ai().bluePlayedByController());
  EXPECT_TRUE(ai2().waitingForKickOff());
}

TEST_F(CpuPlayer, SecondControllerSideTable) {
  struct Case {
    const char* name;
    int online;
    int side;
    bool decided;
    CpuSide expected;
  };
  const Case cases[] = {
      {"offline", 0, 1, false, CpuSide::Blue},
      {"offline, decided", 0, 0, true, CpuSide::Blue},
      {"online, side 0", 1, 0, false, CpuSide::Blue},
      {"online, side 1", 1, 1, false, CpuSide::Red},
      {"online, decided", 1, 1, true, CpuSide::None},
      {"online, odd side", 1, 4, false, CpuSide::None},
      {"odd online value", 3, 0, false, CpuSide::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs().set(keys::isMultiplayer_, c.online);
    prefs().set(keys::currentSide, c.side);
    main->macBittimi = c.decided;
    EXPECT_EQ(ai2().computerSide(), c.expected);
  }
}

}  // namespace
