#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/MatchUi.h"
#include "match/MatchLaunch.h"
#include "match/StoredKeys.h"
#include "online/ApiClass_.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "players/PlayerController2.h"
#include "support/GameFixture.h"

using namespace tv;
using tv::testing::GameFixture;

namespace {

// An online match on the device: the player's side against the computer, the network watch on.
class OnlineMatch : public GameFixture {
 protected:
  void startOnline(int side = 1) {
    launch();
    engine.prefs().set(keys::isMultiplayer_, 1);
    engine.prefs().set(keys::currentSide, side);
    connected(true);
    launchMatch(*main, MatchMode::Online);
    engine.runSeconds(1.5);
  }

  void connected(bool on) {
    engine.prefs().set(keys::netStatus_, on ? "NetVerified" : "NetFailed");
  }
  bool panelOpen() { return obj("netProblemDetected").activeSelf() && main->netProblemDetectFlag; }
  std::string text(std::string_view name) { return obj(name).getComponent<Label>()->text; }
  bool shown(std::string_view name) { return obj(name).activeSelf(); }
  float timeScale() { return engine.clock().timeScale(); }
  // The control button a side's key reaches: the player's side's layout is the one on screen.
  std::string onScreen(int side) {
    engine.runSeconds(0.5);  // past the layout's fade-in
    Button* b = controlButtonFor(engine.scene(), side, 0);
    return b ? b->gameObject().name() : "none";
  }
};

TEST_F(OnlineMatch, ADropFreezesTheMatchAndARecoveryResumesItAtItsEarlierSpeed) {
  startOnline();
  const float before = timeScale();
  EXPECT_EQ(onScreen(0), "multiplayer_BlueoneButtonMode_blue1");

  connected(false);
  engine.runSeconds(0.05 / before + 2.0 / 60.0);  // noticed within 0.05 s of game time
  EXPECT_TRUE(panelOpen());
  EXPECT_FLOAT_EQ(timeScale(), 0.0f);
  EXPECT_EQ(text("netProblemDetectedLabel"),
            "Network problem detected. Trying reconnecting to server.");
  EXPECT_EQ(text("netProblemDetectedCounter"), "10.");
  EXPECT_FALSE(shown("netProblemResultLabel"));
  EXPECT_FALSE(shown("netProblemDetectedBackButton"));

  engine.runSeconds(2.5);
  EXPECT_EQ(text("netProblemDetectedCounter"), "8.");
  pressBack();
  EXPECT_FALSE(obj("InGamePanel").activeSelf())
      << "the back key is ignored while the panel is open";

  connected(true);
  engine.runSeconds(0.5);  // the third check finds the connection again
  EXPECT_FALSE(main->netProblemDetectFlag);
  EXPECT_FLOAT_EQ(timeScale(), 0.0f) << "still frozen for 0.2 s after the check";
  engine.runSeconds(0.25);
  EXPECT_FLOAT_EQ(timeScale(), before);
  engine.runSeconds(0.5);
  EXPECT_FALSE(obj("netProblemDetected").activeSelf());

  // The watch stays off for the rest of the match.
  connected(false);
  engine.runSeconds(0.5);
  EXPECT_FALSE(panelOpen());
  EXPECT_FLOAT_EQ(timeScale(), before);
}

TEST_F(OnlineMatch, ADropThatOutlastsElevenChecksEndsInTheDisconnectionMessage) {
  startOnline(0);
  EXPECT_EQ(onScreen(1), "multiplayer_RedoneButtonMode_red1");
  connected(false);
  engine.runSeconds(10.5);
  EXPECT_EQ(text("netProblemDetectedCounter"), "0.");
  EXPECT_TRUE(shown("netProblemDetectedLabel"));
  engine.runSeconds(1.0);  // the eleventh check
  EXPECT_FALSE(shown("netProblemDetectedLabel"));
  EXPECT_FALSE(shown("netProblemDetectedCounter"));
  EXPECT_TRUE(shown("netProblemResultLabel"));
  EXPECT_EQ(text("netProblemResultLabel"), "You have been disconnected from server.");
  EXPECT_TRUE(shown("netProblemDetectedBackButton"));
  EXPECT_FLOAT_EQ(timeScale(), 0.0f);

  connected(true);
  engine.runSeconds(3.0);
  EXPECT_FLOAT_EQ(timeScale(), 0.0f) << "a connection back after the message changes nothing";

  ASSERT_TRUE(obj("netProblemDetectedBackButton").getComponent<Button>()->click());
  engine.runSeconds(1.0);
  EXPECT_FALSE(main->netProblemDetectFlag);
  EXPECT_FLOAT_EQ(timeScale(), main->_timeScale);
  EXPECT_EQ(engine.prefs().get(keys::isMultiplayer_), 0)
      << "back in the menu, the online match is over";
  EXPECT_TRUE(obj("MainMenuButtonsPanel").activeSelf());
}

TEST_F(OnlineMatch, TheTestKeyActsOutAProblemOnlyOnline) {
  launch();
  launchMatch(*main, MatchMode::OnePlayer);
  engine.runSeconds(1.5);
  engine.input().tap(Key::K);
  engine.runFrames(2);
  EXPECT_FALSE(panelOpen()) << "offline";
  EXPECT_GT(timeScale(), 0.0f);

  main->resetAllVariablesForQuit();
  startOnline();
  const float before = timeScale();
  engine.input().tap(Key::K);
  engine.runFrames(2);
  EXPECT_TRUE(panelOpen());
  EXPECT_FLOAT_EQ(timeScale(), 0.0f);
  engine.input().tap(
      Key::K);             // a second press while frozen must not take 0 as the speed to restore
  engine.runSeconds(1.1);  // the connection held: the first check closes the panel,
  engine.input().tap(Key::K);  // and this press falls within the 0.2 s before the match goes on
  engine.runSeconds(0.3);
  EXPECT_FALSE(main->netProblemDetectFlag);
  EXPECT_FLOAT_EQ(timeScale(), before);
}

}  // namespace

namespace {

// The end panel of an offline match sets the players jumping behind it: both sides in turn in a
// computer-against-computer match, blue alone for a registered player on a blue outfit tab, no
// one otherwise, and never in an online match.
TEST(OnlineEndJumps, TheOfflineEndPanelJumpsTheSidesTheRoutineChooses) {
  struct Case {
    bool cpuVsCpu;
    int multiplayer;
    const char* nickname;
    bool blueJumps, redJumps;
  };
  for (const Case& k : {Case{true, 0, "", true, true}, Case{false, 0, "Kestrel", true, false},
                        Case{false, 0, "", false, false}, Case{true, 1, "", false, false}}) {
    Engine engine(std::make_unique<MemoryPrefs>(), 7);
    GameScene built = buildGameScene(engine);
    MainScript& main = *built.mainObj->getComponent<MainScript>();
    engine.runSeconds(0.25);
    main._cpuvscpumode = k.cpuVsCpu;
    main._1player = !k.cpuVsCpu;
    engine.prefs().set(keys::isMultiplayer_, k.multiplayer);
    engine.prefs().set(keys::sira_customizePanel, 0);
    engine.prefs().set(keys::myUserNickName, k.nickname);
    auto held = [&](const char* body) {
      return engine.scene().require(body).require<PlayerController2>().kickHeld;
    };
    main.blueWins_InFunction();
    bool blue = false, red = false;
    for (int f = 0; f < 60 * 4; ++f) {  // the longest draw takes 3.06 s
      engine.frame(Engine::kHeadlessFrame);
      blue = blue || held("BluePlayer1");
      red = red || held("RedPlayer1");
    }
    SCOPED_TRACE(std::string("cpu ") + (k.cpuVsCpu ? "yes" : "no") + ", online " +
                 std::to_string(k.multiplayer) + ", nickname '" + k.nickname + "'");
    EXPECT_EQ(blue, k.blueJumps);
    EXPECT_EQ(red, k.redJumps);
    EXPECT_FALSE(held("BluePlayer1") || held("RedPlayer1"));  // every kick is released
    EXPECT_FALSE(main.isRoutineRunning("fakeBotJumperAfterSingle"));
  }
}

}  // namespace
