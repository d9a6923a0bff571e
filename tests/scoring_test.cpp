#include <gtest/gtest.h>

#include "ads/AdManager_RewardedVideo.h"
#include "match/StoredKeys.h"
#include "platform/ads_recording.h"
#include "platform/audio.h"
#include "platform/physics3d.h"
#include "platform/ui.h"
#include "support/GameFixture.h"

using namespace tv;
using tv::testing::GameFixture;

namespace {

class Scoring : public GameFixture {
 protected:
  // The cast is to a reference, so an engine with another audio backend throws std::bad_cast
  // instead of returning null.
  RecordingAudioBackend& audio() { return dynamic_cast<RecordingAudioBackend&>(engine.audio()); }
  int advertsShown() {
    return static_cast<int>(dynamic_cast<RecordingAds&>(engine.ads()).shows.size());
  }

  // Sets the two mode flags as opposites before the round begins. A mode with neither has to be
  // set by the test after this call.
  void startMatch(bool onePlayer = true) {
    launch();
    main->_1player = onePlayer;
    main->_2players = !onePlayer;
    main->newRound();
    engine.runSeconds(1.5);  // past the kick-off hold
  }

  // Puts the ball into the trigger volume with that tag and lets physics report it.
  void ballInto(const char* tag) {
    GameObject* volume = engine.scene().findWithTag(tag);
    // A fatal assertion in a helper leaves only the helper; the calling test carries on with the
    // ball unmoved.
    ASSERT_NE(volume, nullptr) << tag;
    auto* rb = built.ball->getComponent<Rigidbody>();
    // A kinematic body is not moved by forces or its velocity, so the ball is handed back to the
    // simulation before it is placed.
    rb->setKinematic(false);
    built.ball->transform().setPosition(volume->transform().position());
    rb->setVelocity(Vec3(0.0f));
    // A single frame may owe no physics step, so several are run; with zero velocity the ball has
    // little time to leave the volume.
    engine.runFrames(3);
  }

  // Runs until the sequence has restarted play or the time runs out.
  void runSeconds(double s) { engine.runSeconds(s); }
  std::string label(std::string_view name) { return obj(name).getComponent<Label>()->text; }
};

TEST_F(Scoring, AGoalThatDoesNotDecideIsFollowedByAKickOffOfTheSideThatConceded) {
  struct Case {
    const char* trigger;
    bool redScores;
  };
  // A trigger is named after the side that defends it: the blue goal's trigger scores for red, and
  // blue then kicks off.
  for (Case c : {Case{"blueGoalTrigger", true}, Case{"redGoalTrigger", false}}) {
    SCOPED_TRACE(c.trigger);
    startMatch();
    ballInto(c.trigger);
    EXPECT_EQ(c.redScores ? main->redTeamScore : main->blueTeamScore, 1);
    EXPECT_EQ(label(c.redScores ? "redScoreLabel" : "blueScoreLabel"), "1");
    EXPECT_EQ(engine.prefs().get(c.redScores ? keys::redScorePref : keys::blueScorePref), 1);
    EXPECT_TRUE(main->goalWidgetEnable);
    EXPECT_FALSE(main->canGoal);
    EXPECT_FLOAT_EQ(engine.clock().timeScale(), 0.75f * main->_timeScale);
    EXPECT_EQ(audio().countOneShots("basket_"), 5u);
    EXPECT_TRUE(obj("GoalPanel").activeSelf());
    EXPECT_EQ(obj("goalSprite").getComponent<Sprite>()->spriteName,
              c.redScores ? "redGoal" : "blueGoal");
    // 3.7 s of game time at 0.75: the banner closes and the conceding side kicks off.
    runSeconds(3.7 / 0.75 + 0.2);
    EXPECT_FALSE(main->goalWidgetEnable);
    EXPECT_FLOAT_EQ(engine.clock().timeScale(), main->_timeScale);
    EXPECT_EQ(main->blueAttacking, c.redScores);
    EXPECT_EQ(main->redttacking, !c.redScores);
    EXPECT_FALSE(main->macBittimi);
    engine.runSeconds(1.5);
    // With _timeScale at 1, about 3.7 s of slowed play plus 0.2 s and 1.5 s make 5.4 s of game
    // time, past the 5 s goal gate.
    EXPECT_TRUE(main->canGoal);
    // Without this the second case would count the first one's sounds too and find ten instead of
    // five.
    audio().clear();
  }
}

TEST_F(Scoring, TheThirdGoalEndsTheMatchOnce) {
  // A build with an ad network: an advert follows the decided match, once the end panel is up.
  main->gameObject().require<AdManager_RewardedVideo>().interstitials = true;
  startMatch();
  // Starts one short, so a single goal takes red to three.
  main->redTeamScore = 2;
  ballInto("blueGoalTrigger");
  EXPECT_EQ(audio().countOneShots("hakemDudukMacSonu"), 2u);
  EXPECT_TRUE(main->macBittimi);
  ASSERT_TRUE(engine.runUntil([&] { return main->gameEndFlag; }, 10.0));
  EXPECT_EQ(engine.prefs().get(keys::playedGameCount), 1);
  EXPECT_EQ(advertsShown(), 0);
  engine.runSeconds(0.9);
  // Together with the next check this brackets the delay: no advert 0.9 s after gameEndFlag, one
  // by 1.1 s.
  EXPECT_EQ(advertsShown(), 0) << "the end panel is still coming in";
  EXPECT_TRUE(obj("EndGamePanel").activeSelf());
  engine.runSeconds(0.2);
  EXPECT_EQ(advertsShown(), 1);
  EXPECT_FLOAT_EQ(obj("EndGamePanel").require<Widget>().alpha, 1.0f);
  // The winner's label has come in to y 178 while the loser's is at 700, so the two heights tell
  // which side was announced.
  EXPECT_NEAR(obj("RedWins").transform().localPosition().y, 178.0f, 1.0f);
  EXPECT_NEAR(obj("BlueWins").transform().localPosition().y, 700.0f, 1.0f);
  // The decided match takes no further goal.
  engine.runSeconds(5.0);
  // The gate that follows a goal has run out by now, so these are refused because the match is
  // decided, not because they come too soon.
  ballInto("blueGoalTrigger");
  ballInto("redGoalTrigger");
  EXPECT_EQ(main->redTeamScore, 3);
  EXPECT_EQ(main->blueTeamScore, 0);
  EXPECT_EQ(engine.prefs().get(keys::playedGameCount), 1);
}

TEST_F(Scoring, GatesIgnoreTriggersSoonAfterAGoalOrAnOut) {
  struct Case {
    const char* first;
    const char* second;
    // Seconds of game time between the two triggers.
    double after;
    bool secondCounts;
  };
  const Case cases[] = {
      {"blueGoalTrigger", "redGoalTrigger", 4.0, false},  // goal within 5 s of a goal
      {"blueGoalTrigger", "redAutTrigger", 4.0, false},   // out within 5 s of a goal
      {"redAutTrigger", "blueGoalTrigger", 3.0, false},   // goal within 3.6 s of an out
      {"redAutTrigger", "blueGoalTrigger", 4.0, true},    // and after it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.second);
    startMatch();
    ballInto(c.first);
    // Taken after the first trigger, which may itself have scored, so what is compared later is
    // growth and not the total.
    const int goals = main->blueTeamScore + main->redTeamScore;
    // Game time: at 0.75 during the goal banner, so wait on the game clock.
    const double until = engine.clock().time() + c.after;
    engine.runUntil([&] { return engine.clock().time() >= until; }, 30.0);
    ballInto(c.second);
    const int after = main->blueTeamScore + main->redTeamScore;
    // An out adds no point in any case, so growth is expected only where the second trigger both
    // counts and is a goal.
    EXPECT_EQ(after > goals,
              c.secondCounts && std::string(c.second).find("Goal") != std::string::npos);
    // Longer than either gate, so this case cannot block the first trigger of the next.
    engine.runSeconds(8.0);
  }
}

TEST_F(Scoring, AnOutGivesThatSideTheKickOffAndLeavesTheScore) {
  struct Case {
    const char* trigger;
    bool redKicksOff;
  };
  for (Case c : {Case{"redAutTrigger", true}, Case{"blueAutTrigger", false}}) {
    SCOPED_TRACE(c.trigger);
    startMatch();
    // The other side kicked off last: the out alone decides the next kick-off.
    if (c.redKicksOff)
      main->nextRoundforBlue();
    else
      main->nextRoundforRed();
    // Waits out the hold of the kick-off just forced, as startMatch does for its own.
    engine.runSeconds(1.5);
    ballInto(c.trigger);
    EXPECT_TRUE(obj("AutPanel").activeSelf());
    EXPECT_EQ(obj("autSprite").getComponent<Sprite>()->spriteName,
              c.redKicksOff ? "redAut" : "blueAut");
    EXPECT_FLOAT_EQ(engine.clock().timeScale(), main->_timeScale);  // an out is not slowed
    engine.runSeconds(3.0);
    EXPECT_EQ(main->redttacking, c.redKicksOff);
    EXPECT_EQ(main->blueAttacking, !c.redKicksOff);
    EXPECT_EQ(main->blueTeamScore + main->redTeamScore, 0);
  }
}

// Where the ball's centre stands past a goal line, as a share of its radius.
TEST_F(Scoring, OnlyABallWhollyOverTheGoalLineIsAGoal) {
  // The collider's radius is in local units, so it is multiplied by the world scale to measure the
  // ball as it stands in play.
  const float r = built.ball->getComponent<SphereCollider>()->radius *
                  built.ball->transform().lossyScale().x;  // the radius in play
  // Distance of each goal line from the centre along z; the sign of end picks the side.
  constexpr float kLine = 9.0f;
  struct Case {
    float end;       // +1 the red goal, -1 the blue goal
    float pastLine;  // centre past the line, in radii
    bool goal;
  };
  // At 0.8 radii the centre is over but 0.2 of a radius still reaches back across the line, so no
  // goal. At 1.2 the nearest point is 0.2 of a radius clear.
  const Case cases[] = {
      {1.0f, 0.0f, false},  {1.0f, 0.8f, false},  {1.0f, 1.2f, true},
      {-1.0f, 0.0f, false}, {-1.0f, 0.8f, false}, {-1.0f, 1.2f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.end) + " end, " + std::to_string(c.pastLine) + " radii");
    startMatch();
    auto* rb = built.ball->getComponent<Rigidbody>();
    rb->setKinematic(false);
    // A height of one radius sets the ball's lowest point at y 0.
    built.ball->transform().setPosition({0.23f, r, c.end * (kLine + c.pastLine * r)});
    rb->setVelocity(Vec3(0.0f));
    // Leftover spin could roll the ball along the ground and change how far past the line it is.
    rb->setAngularVelocity(Vec3(0.0f));
    engine.runFrames(5);
    EXPECT_EQ(main->goalWidgetEnable, c.goal);
    EXPECT_EQ(main->blueTeamScore + main->redTeamScore, c.goal ? 1 : 0);
    engine.runSeconds(8.0);
  }
}

TEST_F(Scoring, ABallRolledSlowlyIntoTheGoalCountsOnlyOnceWhollyOver) {
  const float r = built.ball->getComponent<SphereCollider>()->radius *
                  built.ball->transform().lossyScale().x;  // the radius in play
  startMatch();
  auto* rb = built.ball->getComponent<Rigidbody>();
  rb->setKinematic(false);
  built.ball->transform().setPosition({0.23f, r, 8.0f});
  rb->setVelocity({0.0f, 0.0f, 1.5f});
  float zAtGoal = 0.0f;
  ASSERT_TRUE(engine.runUntil(
      [&] {
        // Stored at each poll, so when the wait ends it holds the position at which the goal was
        // first seen.
        zAtGoal = built.ball->transform().position().z;
        return main->goalWidgetEnable;
      },
      5.0));
  // At 1.5 units a second the ball covers 0.025 in a 1/60 s frame, so the allowances are about two
  // frames early and four late.
  EXPECT_GE(zAtGoal, 9.0f + r - 0.05f) << "counted with part of the ball still short of the line";
  EXPECT_LE(zAtGoal, 9.0f + r + 0.1f) << "counted late";
  EXPECT_EQ(main->blueTeamScore, 1);
}

TEST_F(Scoring, ABallOverTheEndLineBesideThePostsIsAnOut) {
  const float r = built.ball->getComponent<SphereCollider>()->radius *
                  built.ball->transform().lossyScale().x;  // the radius in play
  struct Case {
    float x;
    float end;
    bool redKicksOff;
  };
  // Red's end line is red's out: red kicks off after it.
  for (Case c : {Case{2.6f, 1.0f, true}, Case{-2.6f, 1.0f, true}, Case{2.6f, -1.0f, false},
                 Case{-2.6f, -1.0f, false}}) {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.end));
    startMatch();
    auto* rb = built.ball->getComponent<Rigidbody>();
    rb->setKinematic(false);
    // 1.2 radii past the end line, as in the goal cases, but 2.6 to the side, so the sideways
    // position alone makes it an out.
    built.ball->transform().setPosition({c.x, 1.0f, c.end * (9.0f + 1.2f * r)});
    rb->setVelocity(Vec3(0.0f));
    engine.runFrames(3);
    EXPECT_TRUE(obj("AutPanel").activeSelf());
    EXPECT_FALSE(main->goalWidgetEnable);
    // Long enough for the kick-off after the out; the 2 s at the end of the loop bring the total
    // to 5.5 s, past the 3.6 s an out blocks goals.
    engine.runSeconds(3.5);
    EXPECT_EQ(main->redttacking, c.redKicksOff);
    EXPECT_EQ(main->blueTeamScore + main->redTeamScore, 0);
    engine.runSeconds(2.0);
  }
}

TEST_F(Scoring, EndlessModeGoesOnPastThreeWithAnAdvertEverySeventhGoal) {
  main->gameObject().require<AdManager_RewardedVideo>().interstitials = true;  // a network's build
  startMatch();
  main->endlessToggleFunction();
  // One frame passes between the toggle and reading the threshold, so the match has had an update
  // in which to apply it.
  engine.runFrames(1);
  ASSERT_EQ(main->goalThreshold, 500);
  for (int goal = 1; goal <= 14; ++goal) {
    ballInto("redGoalTrigger");
    ASSERT_EQ(main->blueTeamScore, goal);
    engine.runSeconds(3.7 / 0.75 + 0.3);
    // Integer division gives 0 for goals 1 to 6, 1 for 7 to 13 and 2 at 14, so an early, late or
    // repeated advert fails at that goal.
    EXPECT_EQ(advertsShown(), goal / 7) << "after goal " << goal;
    // The banner is 3.7 s of game time; 0.3 and 1.2 s more make 5.2 s, just enough for the next
    // goal to count.
    engine.runSeconds(1.2);  // the goal gate opens 5 s after the trigger
  }
  EXPECT_FALSE(main->macBittimi);
  EXPECT_FALSE(main->gameEndFlag);
  EXPECT_EQ(engine.prefs().get(keys::playedGameCount), 0);
}

TEST_F(Scoring, OnlyABlueOnePlayerWinOutsideTournamentsEarnsFiftyGold) {
  struct Case {
    const char* name;
    bool onePlayer;
    bool blueWins;
    int tournament;
    int gold;
  };
  const Case cases[] = {{"blue 1p", true, true, 0, 50},
                        {"red 1p", true, false, 0, 0},
                        {"blue 2p", false, true, 0, 0},
                        {"blue tournament", true, true, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startMatch(c.onePlayer);
    engine.prefs().set(keys::currentGold_, 0);  // after the first launch's grant
    // Set once the match is running and cleared again below, so the tournament row does not affect
    // a later launch.
    engine.prefs().set(keys::isThisTournamentMatch, c.tournament);
    (c.blueWins ? main->blueTeamScore : main->redTeamScore) = 2;
    ballInto(c.blueWins ? "redGoalTrigger" : "blueGoalTrigger");
    engine.runSeconds(3.7 / 0.75 + 2.0);
    EXPECT_EQ(engine.prefs().get(keys::currentGold_), c.gold);
    if (c.tournament) {
      // A tournament win is reported through this field and leaves the gold at 0.
      EXPECT_EQ(main->lastTournamentMatchWon, 1);
    }
    // The cases share one engine, so each match is left through the menu and its variables reset
    // before the next begins.
    main->returnMenuinGame();
    main->tournamentSureQuitFlag = false;
    engine.prefs().set(keys::isThisTournamentMatch, 0);
    main->resetAllVariablesForQuit();
    engine.runSeconds(1.0);
  }
}

// One person against the computer reads the result as theirs; two people or none read the side.
TEST_F(Scoring, TheEndPanelSaysYouWinOrYouLoseWhereAPersonPlaysOneSide) {
  struct Case {
    const char* name;
    bool onePlayer;
    bool cpuVsCpu;
    bool blueWins;
    const char* title;  // the label that comes in
    const char* text;
  };
  const Case cases[] = {{"1p win", true, false, true, "BlueWins", "YOU WIN!"},
                        {"1p loss", true, false, false, "RedWins", "YOU LOSE!"},
                        {"2p blue", false, false, true, "BlueWins", "BLUE WINS!"},
                        {"2p red", false, false, false, "RedWins", "RED WINS!"},
                        {"cpu red", false, true, false, "RedWins", "RED WINS!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startMatch(c.onePlayer);
    // startMatch(false) has set up a two-player match, so the flags are switched here to make both
    // sides computer players.
    if (c.cpuVsCpu) {
      main->_2players = false;
      main->_cpuvscpumode = true;
    }
    (c.blueWins ? main->blueTeamScore : main->redTeamScore) = 2;
    ballInto(c.blueWins ? "redGoalTrigger" : "blueGoalTrigger");
    ASSERT_TRUE(engine.runUntil([&] { return main->gameEndFlag; }, 10.0));
    // gameEndFlag is raised before the label has finished moving, so its height is read a little
    // later.
    engine.runSeconds(1.2);
    EXPECT_NEAR(obj(c.title).transform().localPosition().y, 178.0f, 1.0f);
    EXPECT_EQ(label(c.title), c.text);
    main->returnMenuinGame();
    engine.runSeconds(1.0);
  }
}

TEST_F(Scoring, OnlineGoalsAreNotSlowedAndTheDecidingOneHandsOverTheWinner) {
  startMatch();
  // Set after startMatch, so the match begins as a local one and is treated as online by the time
  // the goal falls.
  engine.prefs().set(keys::isMultiplayer_, 1);
  main->blueTeamScore = 2;
  ballInto("redGoalTrigger");
  EXPECT_FLOAT_EQ(engine.clock().timeScale(), main->_timeScale);
  // At full speed 4 s covers the 3.7 s goal sequence, which would need almost 5 s if it were
  // slowed to 0.75.
  engine.runSeconds(4.0);
  EXPECT_EQ(main->lastMultiEndsWinner, 1);
  // An online match leaves the local end panel closed and reports the winner through
  // lastMultiEndsWinner, 1 for blue here.
  EXPECT_FALSE(obj("EndGamePanel").activeSelf());
}

TEST_F(Scoring, InTheMenuNoTriggerCounts) {
  // Launches without newRound, so the triggers are touched while no match is running.
  launch();
  for (const char* t : {"redGoalTrigger", "blueGoalTrigger", "redAutTrigger", "blueAutTrigger"})
    ballInto(t);
  EXPECT_EQ(main->blueTeamScore + main->redTeamScore, 0);
  EXPECT_FALSE(main->goalWidgetEnable);
  EXPECT_FALSE(obj("AutPanel").activeSelf());
}

}  // namespace
