/*
 * Checks which player bodies the on-screen kick buttons hold and release, and which button layout
 * is visible as a match starts, pauses and resumes. Each test launches the game through the
 * fixture, sets the stored online value and the match flags, then calls the handlers and reads the
 * result back from the bodies' kickHeld or the layouts' alpha. The bodies keep their held state
 * between calls, so the tests put it into a known state before each press.
 */
#include <gtest/gtest.h>

#include <string>

#include "match/StoredKeys.h"
#include "players/PlayerButtonControls.h"
#include "players/PlayerController2.h"
#include "support/GameFixture.h"

using namespace tv;
using tv::testing::GameFixture;

namespace {

class ControlButtons : public GameFixture {
 protected:
  PlayerButtonControls& buttons() {
    return *obj("ControlButtonsPanel").getComponent<PlayerButtonControls>();
  }
  // Which bodies are held, as a string "B1 B2 R1 R2" of 0/1.
  std::string held() {
    std::string s;
    for (const char* b : kBodyNames)
      s += obj(b).getComponent<PlayerController2>()->kickHeld ? '1' : '0';
    return s;
  }
  // Goes straight to the bodies instead of through a button handler, so the result does not depend
  // on the handlers under test.
  void releaseAll() {
    for (const char* b : kBodyNames) obj(b).getComponent<PlayerController2>()->KickRelease();
  }
};

TEST_F(ControlButtons, EveryHoldHandlerPassesOrIgnoresByItsGuard) {
  launch();
  struct Setting {
    const char* name;
    int online;
    bool canGoal;
    bool macBittimi;
  };
  const Setting settings[] = {
      {"offline", 0, true, false},          {"offline, no goal", 0, false, false},
      {"online", 1, true, false},           {"online, over", 1, true, true},
      {"online, no goal", 1, false, false}, {"odd value", 2, true, false}};
  // Bodies in the order BluePlayer1, BluePlayer2, RedPlayer1, RedPlayer2.
  struct Handler {
    const char* op;
    const char* bodies;
    char guard;
  };  // o: online, g: goal
  const Handler handlers[] = {
      {"oneplayerRed_twobuttonsmode1KickHold", "0100", 'o'},
      {"oneplayerRed_twobuttonsmode2KickHold", "1000", 'o'},
      {"twoplayersBlue_onebuttonmodeKickHold", "1100", 'o'},
      {"twoplayersRed_onebuttonmodeKickHold", "0011", 'o'},
      {"twoplayersBlue_twobuttonsmode1KickHold", "0100", 'o'},
      {"twoplayersBlue_twobuttonsmode2KickHold", "1000", 'o'},
      {"twoplayersRed_twobuttonsmode1KickHold", "0001", 'o'},
      {"twoplayersRed_twobuttonsmode2KickHold", "0010", 'o'},
      {"multiplayer_onebuttonBluemodeKickHold", "1100", 'g'},
      {"multiplayerBlue_twobuttonsmode1KickHold", "0100", 'g'},
      {"multiplayerBlue_twobuttonsmode2KickHold", "1000", 'g'},
      {"multiplayer_onebuttonRedmodeKickHold", "0011", 'g'},
      {"multiplayerRed_twobuttonsmode1KickHold", "0001", 'g'},
      {"multiplayerRed_twobuttonsmode2KickHold", "0010", 'g'},
  };
  for (const Setting& s : settings) {
    engine.prefs().set(keys::isMultiplayer_, s.online);
    main->canGoal = s.canGoal;
    main->macBittimi = s.macBittimi;
    // Offline passes whatever the two flags say; online needs canGoal set and macBittimi clear,
    // and a stored 2 blocks. The 'g' handlers look at canGoal alone, so in "online, over" they
    // still hold while the 'o' handlers give "0000".
    const bool onlinePasses = s.online == 0 || (s.online == 1 && s.canGoal && !s.macBittimi);
    for (const Handler& h : handlers) {
      releaseAll();
      // A name that invoke does not find has to stop the test here: where the guard blocks, the
      // expected "0000" would otherwise match a handler that never ran.
      ASSERT_TRUE(buttons().invoke(h.op)) << h.op;
      const bool passes = h.guard == 'o' ? onlinePasses : s.canGoal;
      EXPECT_EQ(held(), passes ? h.bodies : "0000") << s.name << ": " << h.op;
      // Each release frees exactly its own bodies, with no guard.
      std::string release = h.op;
      release.replace(release.find("Hold"), 4, "Release");
      // All four start held so that a release reaching too far shows up: for "0100" the result
      // must be "1011".
      for (const char* b : kBodyNames) obj(b).getComponent<PlayerController2>()->KickHold();
      ASSERT_TRUE(buttons().invoke(release)) << release;
      std::string expected = "1111";
      for (int i = 0; i < 4; ++i)
        if (h.bodies[i] == '1') expected[static_cast<size_t>(i)] = '0';
      EXPECT_EQ(held(), expected) << s.name << ": " << release;
    }
  }
}

TEST_F(ControlButtons, OnePlayerOneButtonHoldsRedOnlineButReleasesBlue) {
  launch();
  struct Case {
    int online;
    const char* afterHold;
  };
  for (Case c : {Case{0, "1100"}, Case{1, "0011"}, Case{2, "0000"}}) {
    // Needed between cases: the online case ends with red still held, which would make the next
    // one read "0011" instead of "0000".
    releaseAll();
    engine.prefs().set(keys::isMultiplayer_, c.online);
    buttons().oneplayer_onebuttonmodeKickHold();
    EXPECT_EQ(held(), c.afterHold) << c.online;
    buttons().oneplayer_onebuttonmodeKickRelease();
    // Only the blue half is cleared, whatever the stored value: "1100" becomes "0000", but "0011"
    // stays "0011".
    const std::string left = std::string("00") + std::string(c.afterHold).substr(2);
    EXPECT_EQ(held(), left) << c.online;
  }
}

TEST_F(ControlButtons, LayoutsFadeInByModeAndAllFadeOutOnPause) {
  launch();
  engine.prefs().set(keys::isMultiplayer_, 1);
  main->oneplayer_onebuttonIn();  // shows nothing during an online match
  main->oneplayer_twobuttonsIn();
  // Fades advance with engine time, so each change gets 0.3 s to finish before its result is read.
  engine.runSeconds(0.3);
  EXPECT_FALSE(obj("onePlayer_oneButtonMode").activeSelf());
  EXPECT_TRUE(obj("onePlayer_twoButtonsMode").activeSelf());
  engine.prefs().set(keys::isMultiplayer_, 0);
  main->_1player = true;
  main->newRound();
  main->oneplayer_onebuttonIn();
  engine.runSeconds(0.3);
  main->stopFunction();
  engine.runSeconds(0.3);
  for (GameObject* layout : main->controlButtons) {
    EXPECT_TRUE(layout->activeSelf()) << layout->name();  // faded out, not hidden
    EXPECT_NEAR(layout->getComponent<Widget>()->alpha, 0.0f, 1e-4f) << layout->name();
  }
  main->contiuneFunction();
  engine.runSeconds(0.3);
  // The layout that comes back follows oneButtonMode, so the test reads the flag instead of
  // assuming its value.
  EXPECT_NEAR(obj(main->oneButtonMode ? "onePlayer_oneButtonMode" : "onePlayer_twoButtonsMode")
                  .getComponent<Widget>()
                  ->alpha,
              1.0f, 1e-4f);
  EXPECT_NEAR(obj("twoPlayers_oneButtonMode").getComponent<Widget>()->alpha, 0.0f, 1e-4f);
}

}  // namespace
