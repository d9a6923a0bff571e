/*
 * Drives a launched game through its main object, button presses, the back key and simulated time,
 * then reads back flags, labels, stored settings and physics. Tests launch on the shared fixture,
 * set match state directly or through startOnePlayer, and run the engine so that timed routines
 * and per-frame updates take effect before the checks. Order matters where a press is judged by
 * the state the previous one left. The last part runs two launches on one SQLite file to see which
 * settings survive a restart.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ball/ballStart.h"
#include "match/MatchLaunch.h"
#include "match/StoredKeys.h"
#include "platform/audio.h"
#include "platform/physics3d.h"
#include "platform/ui.h"
#include "powerups/powerUps_.h"
#include "support/GameFixture.h"

using namespace tv;
using tv::testing::GameFixture;

namespace {

class MatchController : public GameFixture {
 protected:
  std::string labelText(std::string_view name) { return obj(name).getComponent<Label>()->text; }
  Vec3 ballPos() { return built.ball->transform().position(); }
  Rigidbody& ballBody() { return *built.ball->getComponent<Rigidbody>(); }

  // Sets the mode flags before newRound starts the match. This is the short way in; launchMatch is
  // used where the launch itself is under test.
  void startOnePlayer() {
    main->_1player = true;
    main->cpuMode = true;
    main->newRound();
  }
};

TEST_F(MatchController, FreshMatchStartsNilNilWithBlueKickOffAndTheBallHeldInFront) {
  launch();
  // A running match's labels show something else before the fresh start.
  main->blueTeamScore = 2;
  // Blue's score is changed as a number and red's only as label text, so the fresh start has to
  // reset both the fields and what is shown.
  for (GameObject* l : main->redScoreStatusLabel) l->getComponent<Label>()->text = "2";
  startOnePlayer();

  EXPECT_EQ(main->blueTeamScore, 0);
  EXPECT_EQ(main->redTeamScore, 0);
  for (GameObject* l : main->blueScoreStatusLabel) EXPECT_EQ(l->getComponent<Label>()->text, "0");
  for (GameObject* l : main->redScoreStatusLabel) EXPECT_EQ(l->getComponent<Label>()->text, "0");
  EXPECT_TRUE(main->blueAttacking);
  EXPECT_FALSE(main->redttacking);
  EXPECT_FALSE(main->sira_Red);
  EXPECT_TRUE(built.ball->getComponent<ballStart>()->goalEnable);

  engine.runSeconds(0.12);
  const float strikerZ = obj("BluePlayer2").transform().position().z;
  EXPECT_NEAR(strikerZ, -3.0f, 0.05f);
  const Vec3 held = ballPos();
  EXPECT_NEAR(held.x, 0.23f, 1e-4f);
  EXPECT_NEAR(held.y, 5.85f, 1e-4f);
  // The held ball hangs one unit ahead of blue's striker towards red: with the striker at about -3
  // it is at about -2.
  EXPECT_NEAR(held.z, strikerZ + 1.0f, 1e-3f);
  EXPECT_TRUE(ballBody().isKinematic());

  // Held through its three blinks, then it falls: 1.12 s from the drop.
  engine.runSeconds(0.9);
  // 1.02 s have been run since the start, and the ball is still at its drop height; at 1.52 s it
  // must be free and about 0.35 or more lower.
  EXPECT_NEAR(ballPos().y, 5.85f, 1e-4f);
  engine.runSeconds(0.5);
  EXPECT_FALSE(ballBody().isKinematic());
  EXPECT_LT(ballPos().y, 5.5f);
}

TEST_F(MatchController, RedKickOffDropsTheBallInFrontOfTheRedStriker) {
  launch();
  startOnePlayer();
  main->nextRoundforRed();
  EXPECT_TRUE(main->redttacking);
  EXPECT_TRUE(main->sira_Red);
  engine.runSeconds(0.12);
  // Red plays the other way, so the offset from its striker is minus one where blue's was plus
  // one.
  EXPECT_NEAR(ballPos().z, obj("RedPlayer2").transform().position().z - 1.0f, 1e-3f);
  EXPECT_NEAR(ballPos().y, 5.85f, 1e-4f);
}

TEST_F(MatchController, EndlessSettingMovesTheThresholdOnTheNextFrame) {
  launch();
  startOnePlayer();
  EXPECT_EQ(main->goalThreshold, 3);
  // Through the settings panel's own buttons, as a player would.
  ASSERT_TRUE(pressButton(engine.scene(), "settingsButton"));
  EXPECT_TRUE(main->settingsOpenFlag);
  engine.runSeconds(0.1);  // the panel fades in from nothing before its switches can be pressed
  ASSERT_TRUE(pressButton(engine.scene(), "endlessToggle"));
  EXPECT_TRUE(main->endlessMode);
  // The press flips endlessMode at once, but the threshold follows in the next frame's update, so
  // one frame has to pass.
  engine.runFrames(1);
  EXPECT_EQ(main->goalThreshold, 500);
  main->endlessToggleFunction();
  engine.runFrames(1);
  EXPECT_EQ(main->goalThreshold, 3);
  EXPECT_EQ(engine.prefs().get(keys::endlessToggleStatus), 0);
}

TEST_F(MatchController, OneBackPressClosesOnlyTheFirstDialogInTableOrder) {
  launch();
  struct Case {
    bool MainScript::*first;
    bool MainScript::*second;
  };
  const Case cases[] = {
      {&MainScript::firstRegistertoMultiplayer, &MainScript::inClickGoldOpenFlag},
      {&MainScript::insufficientGoldFormOpenFlag, &MainScript::insufficientGoldOpenFlag},
      {&MainScript::youcantrestartFlag, &MainScript::tournamentSureQuitFlag},
      {&MainScript::settingsOpenFlag, &MainScript::multiplayerOpenFlag},
      {&MainScript::connectionErrorOpenFlag, &MainScript::serverErrorOccurred},
      {&MainScript::areyousureexitPanel, &MainScript::inBigLeaderBoardFlag},
  };
  for (const Case& c : cases) {
    main->*c.first = true;
    main->*c.second = true;
    pressBack();
    EXPECT_FALSE(main->*c.first);
    EXPECT_TRUE(main->*c.second);
    EXPECT_FALSE(main->quitFlag);
    pressBack();
    // Both flags are down again here, so the next pair starts with no dialog open.
    EXPECT_FALSE(main->*c.second);
  }
}

TEST_F(MatchController, TournamentRowsGiveWayToAOnePlayerMatch) {
  launch();
  main->tournamentOpenFlag = true;
  main->_1player = true;  // the tournament's own match runs: the back key pauses instead
  main->blueAttacking = true;
  pressBack();
  EXPECT_TRUE(main->tournamentOpenFlag);
  EXPECT_TRUE(main->stoppedFlag);
}

TEST_F(MatchController, GuardsBlockTheBackKey) {
  launch();
  // Only one guard holds in each pass: in pass 0 the key is disabled with no network panel, in
  // pass 1 the key is enabled and the panel is up.
  for (int guard = 0; guard < 2; ++guard) {
    main->settingsOpenFlag = true;
    main->escapeButtonStatusEnabled = guard == 1;  // guard 0: back key disabled
    main->netProblemDetectFlag = guard == 1;       // guard 1: network problem panel up
    pressBack();
    EXPECT_TRUE(main->settingsOpenFlag) << "guard " << guard;
  }
  main->escapeButtonStatusEnable();
  main->netProblemDetectFlag = false;
  pressBack();
  EXPECT_FALSE(main->settingsOpenFlag);
}

TEST_F(MatchController, InTheMenuTheFirstBackPressOpensTheQuitCountdownTheSecondExits) {
  launch();
  pressBack();
  EXPECT_TRUE(main->quitFlag);
  EXPECT_TRUE(obj("quitPanel").activeSelf());
  EXPECT_EQ(labelText("quittimercounter"), "3");
  EXPECT_FALSE(engine.quitRequested());
  // The second press comes while the countdown still shows 3, so it is the press and not the timer
  // that quits.
  pressBack();
  EXPECT_TRUE(engine.quitRequested());
}

// The countdown's end is the quit it announces; CANCEL before it keeps the game.
TEST_F(MatchController, QuitCountdownCountsThreeTwoOneZeroThenQuits) {
  launch();
  pressBack();
  engine.runSeconds(4.0);
  ASSERT_TRUE(pressButton(engine.scene(), "quitCancelButton"));
  // Cancelled after 4 s and run for 4 more, the game is well past the 5.8 s by which an
  // uncancelled countdown quits below.
  engine.runSeconds(4.0);
  EXPECT_FALSE(engine.quitRequested());
  EXPECT_FALSE(main->quitFlag);
  EXPECT_FALSE(obj("quitPanel").activeSelf());

  pressBack();
  // The checks fall at 1.5, 3.5 and 5.5 s, showing 2, 1 and 0; the quit comes by 5.8 s, so the 0
  // stays up for a moment.
  engine.runSeconds(1.5);
  EXPECT_EQ(labelText("quittimercounter"), "2");
  engine.runSeconds(2.0);
  EXPECT_EQ(labelText("quittimercounter"), "1");
  engine.runSeconds(2.0);
  EXPECT_EQ(labelText("quittimercounter"), "0");
  EXPECT_TRUE(main->quitFlag);
  EXPECT_FALSE(engine.quitRequested()) << "the 0 is shown first";
  engine.runSeconds(0.3);
  EXPECT_TRUE(engine.quitRequested());
}

TEST_F(MatchController, InTheMenuTheMatchBackAndPauseButtonsDoNothing) {
  launch();
  // Both at start-up and after a match was left for the menu, by touch and by name.
  for (bool afterAMatch : {false, true}) {
    SCOPED_TRACE(afterAMatch ? "after a match" : "at start-up");
    if (afterAMatch) {
      startOnePlayer();
      engine.runSeconds(0.5);
      main->returnMenuinGame();
      engine.runSeconds(0.5);
      ASSERT_FALSE(main->_1player);
    }
    const int turnedBefore = engine.prefs().get(keys::turnedMenuCount);
    pressBack();  // the quit countdown starts
    ASSERT_EQ(labelText("quittimercounter"), "3");
    PointerRouter router(engine.scene());
    for (const char* name : {"backButton", "pauseButton"}) {
      const Widget& w = *obj(name).getComponent<Widget>();
      const Vec2 at = canvasRect(w).center;
      EXPECT_FALSE(router.down(1, at)) << name;
      router.up(1, at);
      EXPECT_FALSE(pressButton(engine.scene(), name)) << name;
    }
    EXPECT_EQ(engine.prefs().get(keys::turnedMenuCount), turnedBefore);
    EXPECT_EQ(engine.clock().timeScale(), main->_timeScale);
    EXPECT_FALSE(main->stoppedFlag);
    engine.runSeconds(1.5);
    EXPECT_EQ(labelText("quittimercounter"), "2") << "the countdown goes on";
    // Ends the countdown so that the second pass does not start with one already running.
    main->quitBackFunction();
    engine.runSeconds(0.5);
  }
}

TEST_F(MatchController, BackKeyPausesAndResumesButNotDuringAGoalBanner) {
  launch();
  startOnePlayer();
  engine.runSeconds(0.2);
  pressBack();
  EXPECT_TRUE(main->stoppedFlag);
  EXPECT_EQ(engine.clock().timeScale(), 0.0f);
  EXPECT_TRUE(obj("InGamePanel").activeSelf());
  engine.runSeconds(0.5);  // the pause panel slides in on real time
  EXPECT_NEAR(obj("resumeButton").transform().localPosition().y, 97.0f, 1.0f);
  pressBack();
  EXPECT_FALSE(main->stoppedFlag);
  EXPECT_EQ(engine.clock().timeScale(), main->_timeScale);

  // The two blocks are tried one at a time: the goal banner is cleared before the end-of-match
  // flag is set.
  main->goalWidgetEnable = true;
  pressBack();
  EXPECT_FALSE(main->stoppedFlag);
  main->goalWidgetEnable = false;
  main->gameEndFlag = true;
  pressBack();
  EXPECT_FALSE(main->stoppedFlag);
}

TEST_F(MatchController, TheMatchBackArrowPausesLikeTheBackKeyAndKeepsTheMatch) {
  launch();
  startOnePlayer();
  engine.runSeconds(1.0);
  // The count stays the same if the arrow only pauses; together with _1player it shows that the
  // match was not left for the menu.
  const int turnedBefore = engine.prefs().get(keys::turnedMenuCount);
  ASSERT_TRUE(pressButton(engine.scene(), "backButton"));
  EXPECT_TRUE(main->stoppedFlag);
  EXPECT_EQ(engine.clock().timeScale(), 0.0f);
  EXPECT_TRUE(main->_1player) << "the match is still there";
  EXPECT_TRUE(main->blueAttacking || main->redttacking);
  EXPECT_EQ(engine.prefs().get(keys::turnedMenuCount), turnedBefore);
  // Paused, the arrow is faded out; the back key resumes as before.
  engine.runSeconds(0.5);
  EXPECT_FALSE(pressButton(engine.scene(), "backButton"));
  pressBack();
  EXPECT_FALSE(main->stoppedFlag);
  EXPECT_EQ(engine.clock().timeScale(), main->_timeScale);
}

TEST_F(MatchController, RestartAfterAGoalClearsPickUpsButKeepsTheSpawner) {
  launch();
  // Set before the match starts, since newRound decides from it whether the generator runs; the
  // second newRound below, with it off, stops the routine.
  main->powerUps = true;
  startOnePlayer();
  auto* pu = built.ball->getComponent<powerUps_>();
  EXPECT_TRUE(pu->isRoutineRunning("powerUpGenerator"));
  GameObject& pickUp = engine.scene().create("pickUp");
  pu->currentPowerUpList.push_back({&pickUp, pickUp.liveness()});
  pu->lastHit = "blue";
  main->nextRoundforBlue();
  engine.runFrames(1);
  EXPECT_EQ(engine.scene().find("pickUp"), nullptr);
  EXPECT_TRUE(pu->isRoutineRunning("powerUpGenerator"));
  EXPECT_EQ(pu->lastHit, "");
  main->powerUps = false;
  main->newRound();
  EXPECT_FALSE(pu->isRoutineRunning("powerUpGenerator"));
}

TEST_F(MatchController, KickEffectGatesCloseForThreeQuartersOfASecond) {
  launch();
  main->kickFlagFuncChanger();
  main->kickFriendFlagFuncChanger();
  EXPECT_FALSE(main->kickFlagEnable);
  EXPECT_FALSE(main->kickFriendFlagEnable);
  engine.runSeconds(0.5);
  // At 0.5 s; a lock restarted here would last until 1.25 s and fail the check at 0.8 s.
  main->kickFlagFuncChanger();  // ignored while closed: it does not extend the lock
  engine.runSeconds(0.3);
  EXPECT_TRUE(main->kickFlagEnable);
  EXPECT_TRUE(main->kickFriendFlagEnable);
}

TEST_F(MatchController, ChangeCamCyclesAndMovesTheListener) {
  launch();
  EXPECT_TRUE(main->cam2_->activeSelf());
  EXPECT_FALSE(main->cam1_->activeSelf());
  // The launch begins on camera 1, shown by cam2_, so three changes go 2, 0, 1 and come back to
  // it.
  for (int expected : {2, 0, 1}) {
    main->ChangeCam();
    EXPECT_EQ(engine.prefs().get(keys::currentCam_), expected);
  }
  EXPECT_TRUE(main->cam2_->activeSelf());
  EXPECT_FALSE(main->cam3_->activeSelf());
  EXPECT_EQ(main->soundSources_->transform().position(), main->cam2_->transform().position());
}

TEST_F(MatchController, MusicToggleSilencesOnlyMusicEffectsToggleBothEffectSources) {
  launch();
  auto* music = obj("musicSource").getComponent<AudioSource>();
  auto* fx = engine.scene().findWithTag("effectSource")->getComponent<AudioSource>();
  auto* ballFx = engine.scene().findWithTag("effectSourceBall")->getComponent<AudioSource>();
  main->musicToggleFunction();
  EXPECT_FALSE(music->enabled());
  EXPECT_TRUE(fx->enabled());
  // The stored value is inverted: 1 means the music is off.
  EXPECT_EQ(engine.prefs().get(keys::musicToggleStatus), 1);
  main->effectToggleFunction();
  EXPECT_FALSE(fx->enabled());
  EXPECT_FALSE(ballFx->enabled());
  main->musicToggleFunction();
  main->effectToggleFunction();
  EXPECT_TRUE(music->enabled());
  EXPECT_TRUE(fx->enabled());
  EXPECT_TRUE(ballFx->enabled());
}

TEST_F(MatchController, KickOffWhistlePlaysOnTheEffectSource) {
  launch();
  // The reference cast throws if the engine has another audio backend, so the test cannot go on
  // without recorded calls.
  auto& rec = dynamic_cast<RecordingAudioBackend&>(engine.audio());
  const uint64_t before = rec.callCount();
  startOnePlayer();
  // More calls than before means that back() has an entry and that it belongs to this start.
  ASSERT_GT(rec.callCount(), before);
  EXPECT_EQ(rec.calls().back().clip, "hakemDudukKisa");
}

TEST_F(MatchController, ARematchKeepsTheSideLabelsOfTheModeThatWasLaunched) {
  struct Case {
    MatchMode mode;
    int storedPath;  // the customization road the launch stands for
    const char* blue;
    const char* red;
  };
  // One player comes again after two players, so the empty labels of the middle case have to be
  // replaced and not left standing.
  const Case cases[] = {{MatchMode::OnePlayer, 0, "YOU", "CPU"},
                        {MatchMode::TwoPlayers, 2, "", ""},
                        {MatchMode::OnePlayer, 0, "YOU", "CPU"}};
  launch();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedPath);
    launchMatch(*main, c.mode);
    EXPECT_EQ(engine.prefs().get(keys::sira_customizePanel), c.storedPath);
    engine.runSeconds(1.0);
    main->stopFunction();
    engine.runSeconds(0.5);
    ASSERT_TRUE(pressButton(engine.scene(), "rematchButton"));
    EXPECT_EQ(labelText("playerinfo_Blue"), c.blue);
    EXPECT_EQ(labelText("playerinfo_Red"), c.red);
    main->returnMenuinGame();
    engine.runSeconds(0.5);
  }
}

// ---- Launches on one store file ----

class Launches : public ::testing::Test {
 protected:
  // The process id and the test's name keep test runs at the same time from sharing a store. file
  // is built from dir, so dir has to be declared first.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("trelvado-launch-" + std::to_string(::getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::path file = dir / "prefs.sqlite";
  // Also removes what a killed run left behind. The store is then opened in a folder that does not
  // exist yet.
  void SetUp() override { std::filesystem::remove_all(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

// A game that a test can build as a plain object, twice in one body. GameFixture is a gtest test
// and needs a TestBody, so an empty one is given; the using lines open its members to the test.
struct Launch : GameFixture {
  explicit Launch(std::unique_ptr<Prefs> p) : GameFixture(std::move(p)) {}
  void TestBody() override {}
  using GameFixture::engine;
  using GameFixture::launch;
  using GameFixture::main;
};

TEST_F(Launches, FirstLaunchStoresDefaultsLaterLaunchesKeepChangesAndResetPerLaunchKeys) {
  {
    // The braces end the first game before the second opens the same file, as a real restart
    // would.
    Launch first(SqlitePrefs::open(file));
    first.launch();
    Prefs& p = first.engine.prefs();
    EXPECT_EQ(p.get(keys::firstStartStatus), 1);
    EXPECT_EQ(p.get(keys::twoButtonsToggleStatus), 1);
    EXPECT_EQ(p.get(keys::replaysToggleStatus), 0);
    // The stored name and the flag read opposite ways: status 1 goes with oneButtonMode true, and
    // the toggle below makes them 0 and false.
    EXPECT_TRUE(first.main->oneButtonMode);
    EXPECT_FALSE(first.main->replayMode);
    // The player changes settings; a crash mid-match leaves the per-launch keys set.
    first.main->twoButtonsToggleFunction();
    first.main->replaysToggleFunction();
    first.main->ChangeCam();
    p.set(keys::isMultiplayer_, 1);
    p.set(keys::isThisTournamentMatch, 1);
    p.set(keys::turnuvaReadymatch1Start, 1);
    p.set(keys::turnuvaReadymatch2Start, 1);
  }
  Launch second(SqlitePrefs::open(file));
  second.launch();
  Prefs& p = second.engine.prefs();
  EXPECT_EQ(p.get(keys::twoButtonsToggleStatus), 0);
  EXPECT_EQ(p.get(keys::replaysToggleStatus), 1);
  EXPECT_FALSE(second.main->oneButtonMode);
  EXPECT_TRUE(second.main->replayMode);
  // ChangeCam had moved the first launch on from camera 1, so finding 1 again shows that a launch
  // resets the camera.
  EXPECT_EQ(p.get(keys::currentCam_), 1);
  EXPECT_TRUE(second.main->cam2_->activeSelf());
  for (IntKey k : {keys::isMultiplayer_, keys::isThisTournamentMatch, keys::turnuvaReadymatch1Start,
                   keys::turnuvaReadymatch2Start})
    EXPECT_EQ(p.get(k), 0) << k.name;
}

}  // namespace
