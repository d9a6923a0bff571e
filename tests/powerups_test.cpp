/*
 * Runs matches in which nobody presses a key and checks what pick-ups do to the ball, the heads,
 * the jump strength and the freedom to move, for how long, and how things return to normal. An
 * effect is started either by dropping the ball into a copied template, which goes through the
 * physics trigger, or by calling the power-up component that sits on the ball. That component is
 * shared by the effects and by the spawner, and also holds the list of placed pick-ups and the
 * side that last hit the ball. Most tests therefore begin with startMatch and then steer the
 * component through its public members.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ball/ballStart.h"
#include "match/MatchLaunch.h"
#include "platform/audio.h"
#include "platform/physics3d.h"
#include "platform/render.h"
#include "players/PlayerController2.h"
#include "powerups/powerUps_.h"
#include "powerups/powerUps_Taken.h"
#include "support/GameFixture.h"

using namespace tv;
using tv::testing::GameFixture;

namespace {

// Indices into built.players. Blue comes before red and a keeper before its striker, and the loops
// below count on it: i < 2 means blue and an odd i means striker.
constexpr int kBlueKeeper = 0, kBlueStriker = 1, kRedKeeper = 2, kRedStriker = 3;
const char* const kBodies[4] = {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"};

class PowerUps : public GameFixture {
 protected:
  // launch() has to come first, because it fills in the ball and players that the pointers are
  // taken from.
  PowerUps() {
    launch();
    pu = built.ball->getComponent<powerUps_>();
    ball = built.ball->getComponent<Rigidbody>();
  }

  // A cast to a reference throws std::bad_cast if the engine runs on some other backend.
  RecordingAudioBackend& audio() { return dynamic_cast<RecordingAudioBackend&>(engine.audio()); }
  PlayerController2& player(int i) { return *built.players[i]->getComponent<PlayerController2>(); }
  Transform& head(int i) { return powerUps_::headOf(player(i))->transform(); }
  // Freezing shows as the player's root body being kinematic.
  bool frozen(int i) { return built.players[i]->getComponent<Rigidbody>()->isKinematic(); }

  // A two-player match nobody plays, past its kick-off hold.
  void startMatch(bool powerUps = true) {
    // The options go in before newRound, since the round start settles whether pick-ups appear:
    // tests that clear powerUps later still see the spawner at work.
    main->_2players = true;
    main->powerUps = powerUps;
    main->newRound();
    engine.runSeconds(1.3);
  }

  // A copy of a kind's template, placed and activated as the spawner does.
  GameObject& place(std::string_view kind, Vec3 at = Vec3(0.2f, 4.0f, 0.0f)) {
    GameObject& copy =
        engine.scene().instantiate(obj(kind), at, quatFromEuler(Vec3(0.0f, 0.0f, 90.0f)));
    // The pick-up is judged by its name when taken, so the copy must carry exactly the template's
    // name.
    copy.setName(std::string(kind));
    copy.setActive(true);
    // Listed like a spawned pick-up, so that a restart clears it. The liveness handle lets the
    // entry read as null once the object is destroyed, where a bare pointer would dangle.
    pu->currentPowerUpList.push_back({&copy, copy.liveness()});
    return copy;
  }

  // The ball dropped into the middle of a pick-up, then a few steps for physics to report it.
  void ballThrough(const GameObject& pickUp) {
    // A ball still held kinematic is let go, and its speed is zeroed below so that it cannot leave
    // the trigger before a step reports the overlap.
    ball->setKinematic(false);
    ball->setPosition(pickUp.transform().position());
    ball->setVelocity(Vec3(0.0f));
    engine.runFrames(3);
  }

  float ballScale() { return built.ball->transform().localScale().x; }

  // Neither pointer owns anything; both components belong to objects of the fixture's scene.
  powerUps_* pu = nullptr;
  Rigidbody* ball = nullptr;
};

// What one pick-up does, and for how long. Sides: "blue", "red" or "" for none.
enum class Effect {
  None,
  BallBig,
  BallSmall,
  HeadsBig,
  HeadsSmall,
  JumpRaised,
  JumpHalved,
  Freeze
};
// lastHit is the side that touched the ball last and target the side expected to change, which may
// be the other one: a GREENpowerupPlayerOppFreeze after a blue touch freezes red. Zero seconds
// marks a row where nothing changes.
struct KindCase {
  const char* name;
  const char* colour;
  const char* lastHit;
  Effect effect;
  const char* target;  // the side it acts on
  double seconds;
};

// Rows with an empty lastHit show that a yellow kind works without a side, while the green and red
// kinds tried that way are used up without effect. The basket kinds change none of the measured
// values.
const KindCase kKindCases[] = {
    {"YELLOWpowerupballBiggerObj", "yellow", "blue", Effect::BallBig, "", 10.0},
    {"YELLOWpowerupballSmallerObj", "yellow", "red", Effect::BallSmall, "", 5.0},
    {"YELLOWpowerupballBiggerObj", "yellow", "", Effect::BallBig, "", 10.0},
    {"GREENpowerupPlayerJumpIncrease", "green", "blue", Effect::JumpRaised, "blue", 7.5},
    {"GREENpowerupPlayerJumpIncrease", "green", "red", Effect::JumpRaised, "red", 7.5},
    {"GREENpowerupPlayerOppFreeze", "green", "blue", Effect::Freeze, "red", 3.0},
    {"GREENpowerupPlayerOppFreeze", "green", "red", Effect::Freeze, "blue", 3.0},
    {"GREENpowerupBasketOwnDecrease", "green", "blue", Effect::None, "", 0.0},
    {"GREENpowerupBasketOppIncrease", "green", "red", Effect::None, "", 0.0},
    {"GREENpowerupHeadOwnIncrease", "green", "blue", Effect::HeadsBig, "blue", 10.0},
    {"GREENpowerupHeadOppDecrease", "green", "blue", Effect::HeadsSmall, "red", 10.0},
    {"GREENpowerupHeadOppDecrease", "green", "", Effect::None, "", 0.0},
    {"REDpowerupPlayerJumpDecrease", "red", "red", Effect::JumpHalved, "red", 7.5},
    {"REDpowerupPlayerOwnFreeze", "red", "blue", Effect::Freeze, "blue", 3.0},
    {"REDpowerupPlayerOwnFreeze", "red", "", Effect::None, "", 0.0},
    {"REDpowerupBasketOppDecrease", "red", "blue", Effect::None, "", 0.0},
    {"REDpowerupBasketOwnIncrease", "red", "red", Effect::None, "", 0.0},
    {"REDpowerupHeadOppIncrease", "red", "red", Effect::HeadsBig, "red", 10.0},
    {"REDpowerupHeadOwnDecrease", "red", "blue", Effect::HeadsSmall, "blue", 10.0},
};

TEST_F(PowerUps, EachKindTakenByTheBallActsOnItsSideForItsTimeAndIsRemoved) {
  std::set<std::string> covered;
  for (const KindCase& c : kKindCases) {
    SCOPED_TRACE(std::string(c.name) + " after a touch by '" + c.lastHit + "'");
    covered.insert(c.name);
    // A new round for each row, so the effects are measured from a running match with the ball
    // released.
    startMatch();
    EXPECT_EQ(obj(c.name).getComponent<powerUps_Taken>()->thisPowerUp, c.colour);
    audio().clear();
    GameObject& pickUp = place(c.name);
    // Set by hand because no player touches the ball here; it must be in place before the ball
    // reaches the trigger.
    pu->lastHit = c.lastHit;
    ballThrough(pickUp);

    // Taken whatever it does: the sound, a burst at the ball, and the pick-up gone.
    EXPECT_EQ(engine.scene().find(c.name), nullptr);
    EXPECT_EQ(audio().countOneShots("popTake"), 3u);
    EXPECT_NE(engine.scene().find("takenObj"), nullptr);

    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(kBodies[i]);
      const bool blue = i < 2, striker = i % 2 == 1;
      // An empty target equals neither side, so all four players are then expected at their normal
      // values.
      const bool targeted = std::string(c.target) == (blue ? "blue" : "red");
      const float normalJump = striker ? 7600.0f : 8800.0f;
      float jump = normalJump, headScale = 1.0f;
      bool isFrozen = false;
      // A raised jump is a fixed value for each role, 8800 for a striker and 11500 for a keeper,
      // not a common factor. Halving does scale: 7600 becomes 3800 and 8800 becomes 4400.
      if (targeted && c.effect == Effect::JumpRaised) jump = striker ? 8800.0f : 11500.0f;
      if (targeted && c.effect == Effect::JumpHalved) jump = normalJump * 0.5f;
      if (targeted && c.effect == Effect::HeadsBig) headScale = 2.5f;
      if (targeted && c.effect == Effect::HeadsSmall) headScale = 0.5f;
      if (targeted && c.effect == Effect::Freeze) isFrozen = true;
      EXPECT_FLOAT_EQ(player(i).ziplama_factor, jump);
      EXPECT_FLOAT_EQ(head(i).localScale().x, headScale);
      EXPECT_EQ(frozen(i), isFrozen);
    }
    const float scale = c.effect == Effect::BallBig     ? 0.7f
                        : c.effect == Effect::BallSmall ? 0.3f
                                                        : 0.46f;
    EXPECT_FLOAT_EQ(ballScale(), scale);

    // Still on just before its time is up, and everything normal just after.
    if (c.seconds > 0.0) {
      // Stops about 0.2 s before the end, and the later run goes about 0.2 s past it: a 10 s
      // effect is looked at near 9.8 and 10.2 s.
      engine.runSeconds(c.seconds - 0.2);
      // One test fits all kinds, because the checks above have shown everything outside this row's
      // effect to be normal. One player of a side stands for both: the keeper for heads and
      // freezes, the striker for jumps.
      const bool stillOn = ballScale() != 0.46f || frozen(kBlueKeeper) || frozen(kRedKeeper) ||
                           head(kBlueKeeper).localScale().x != 1.0f ||
                           head(kRedKeeper).localScale().x != 1.0f ||
                           player(kBlueStriker).ziplama_factor != 7600.0f ||
                           player(kRedStriker).ziplama_factor != 7600.0f;
      EXPECT_TRUE(stillOn);
      engine.runSeconds(0.4);
    }
    EXPECT_FLOAT_EQ(ballScale(), 0.46f);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(player(i).ziplama_factor, i % 2 == 1 ? 7600.0f : 8800.0f);
      EXPECT_FLOAT_EQ(head(i).localScale().x, 1.0f);
      EXPECT_FALSE(frozen(i));
    }
  }
  // Two yellow, six red and six green kinds. A set ignores the repeated names, so dropping a kind
  // from the table fails here.
  EXPECT_EQ(covered.size(), 14u);
}

TEST_F(PowerUps, APickUpStaysWhenAPlayerTouchesItOrThePowerUpOptionIsOff) {
  startMatch();
  // A player walking into it: the blue striker's head reaches into a pick-up placed on it.
  GameObject& byPlayer = place("YELLOWpowerupballBiggerObj", head(kBlueStriker).position());
  // A few steps, so that physics has had the chance to report the overlap before its lack of
  // effect is judged.
  engine.runFrames(5);
  EXPECT_TRUE(byPlayer.activeSelf());
  EXPECT_FLOAT_EQ(ballScale(), 0.46f);

  main->powerUps = false;
  audio().clear();
  GameObject& passed = place("GREENpowerupPlayerOppFreeze", Vec3(0.2f, 5.0f, 4.0f));
  // With a side known this kind would freeze red, so the switched-off option is the one reason
  // left for nothing happening.
  pu->lastHit = "blue";
  ballThrough(passed);
  EXPECT_TRUE(passed.activeSelf());
  EXPECT_FALSE(frozen(kRedKeeper));
  EXPECT_EQ(audio().countOneShots("popTake"), 0u);
}

TEST_F(PowerUps, APickUpWithANameOutsideItsColoursListStaysAfterItsSound) {
  startMatch();
  GameObject& odd = place("GREENpowerupHeadOwnIncrease");
  // Renamed after placing: the colour stored in its component is still green, but the name is in
  // no list. The sound comes before the name is matched and the removal after, hence three sounds
  // and a pick-up that stays.
  odd.setName("GREENpowerupSomethingElse");
  audio().clear();
  pu->lastHit = "blue";
  ballThrough(odd);
  EXPECT_TRUE(odd.activeSelf());
  EXPECT_EQ(audio().countOneShots("popTake"), 3u);
  EXPECT_FLOAT_EQ(head(kBlueStriker).localScale().x, 1.0f);
}

TEST_F(PowerUps, TheSpawnerPlacesPickUpsEveryFourToTwelveSecondsAboveThePitch) {
  startMatch();
  main->powerUps = false;  // the spawner runs on; the rolling ball takes nothing
  built.ball->getComponent<ballStart>()->goalEnable = false;  // no restart clears the pitch
  double last = engine.clock().time() - 1.3;  // the match started before its kick-off hold
  size_t seen = 0;
  // -1 is no kind index, so the first draw differs from it whatever it is.
  int lastYellow = -1, lastRed = -1, lastGreen = -1;
  while (seen < 24) {
    // The limit of 20 s is above the longest gap of 12 s, so a spawner that has stopped fails the
    // test instead of hanging it.
    ASSERT_TRUE(engine.runUntil([&] { return pu->currentPowerUpList.size() > seen; }, 20.0));
    const double now = engine.clock().time();
    const double gap = now - last;
    SCOPED_TRACE("pick-up " + std::to_string(seen));
    // The list is looked at between frames, so an appearance can be noticed slightly off its exact
    // time; 0.02 s allows for that.
    EXPECT_GE(gap, 4.0 - 0.02);
    EXPECT_LE(gap, 12.0 + 0.02);
    last = now;
    // Nothing is taken or cleared in this loop, so entries keep their places and index "seen" is
    // the newest pick-up.
    GameObject* p = pu->currentPowerUpList[seen].get();
    ASSERT_NE(p, nullptr);
    ++seen;
    const Vec3 at = p->transform().position();
    EXPECT_FLOAT_EQ(at.x, 0.2f);
    EXPECT_GE(at.y, 1.0f);
    EXPECT_LE(at.y, 7.0f);
    EXPECT_GE(at.z, -7.0f);
    EXPECT_LE(at.z, 7.0f);
    EXPECT_EQ(pu->SpawnLocation, at);
    EXPECT_EQ(pu->lastSpawnLocation, at);
    EXPECT_NEAR(p->transform().eulerAngles().z, 90.0f, 0.01f);
    EXPECT_TRUE(p->activeSelf());
    EXPECT_NE(p->getComponent<powerUps_Taken>(), nullptr);
    // Every colour draws a kind each time, never the one it drew the time before.
    EXPECT_NE(pu->randYellow, lastYellow);
    EXPECT_NE(pu->randRed, lastRed);
    EXPECT_NE(pu->randGreen, lastGreen);
    lastYellow = pu->randYellow;
    lastRed = pu->randRed;
    lastGreen = pu->randGreen;
    // Named after its template, which is the drawn kind of its colour.
    const std::string& name = p->name();
    // rfind with position 0 can match only at the start, which makes it a prefix test; a name with
    // neither prefix counts as green.
    const int colour = name.rfind("YELLOW", 0) == 0 ? 0 : name.rfind("RED", 0) == 0 ? 1 : 2;
    const int kind = colour == 0 ? pu->randYellow : colour == 1 ? pu->randRed : pu->randGreen;
    EXPECT_EQ(pu->templateFor(colour, kind)->name(), name);
  }
  EXPECT_EQ(audio().countOneShots("popInst"), 3u * seen);

  pu->stoppowerUpSpawn();
  // The removal is given a frame to take effect; entries still in the list must then read as null.
  engine.runFrames(1);
  for (const auto& p : pu->currentPowerUpList) EXPECT_EQ(p.get(), nullptr);
  // After a stop the remembered draws are back at -1, so the next match starts without a kind to
  // avoid.
  EXPECT_EQ(pu->randYellowLast, -1);
  EXPECT_EQ(pu->randRedLast, -1);
  EXPECT_EQ(pu->randGreenLast, -1);
  EXPECT_EQ(pu->randlastSpawnLocation, -1);
  EXPECT_EQ(pu->lastSpawnLocation, Vec3(0.0f));
  EXPECT_FALSE(pu->isRoutineRunning("powerUpGenerator"));
  // Longer than the largest gap, so a spawner still running would have added to the sound count.
  engine.runSeconds(13.0);
  EXPECT_EQ(audio().countOneShots("popInst"), 3u * seen);
}

// The spacing rule is off at every match start; switched on, a pick-up never appears within 5
// of the one before.
TEST_F(PowerUps, WithSpacingOnEachPickUpAppearsAtLeastFiveAwayFromTheLast) {
  startMatch();
  main->powerUps = false;
  built.ball->getComponent<ballStart>()->goalEnable = false;
  EXPECT_EQ(pu->randlastSpawnLocation, -1);
  // -1 means the rule is off, and 0 switches it on for this match.
  pu->randlastSpawnLocation = 0;
  size_t seen = 0;
  // The first pick-up is measured from the origin, because that is the remembered place when a
  // match starts.
  Vec3 last(0.0f);
  while (seen < 10) {
    ASSERT_TRUE(engine.runUntil([&] { return pu->currentPowerUpList.size() > seen; }, 20.0));
    const Vec3 at = pu->currentPowerUpList[seen++].get()->transform().position();
    EXPECT_GE(glm::length(at - last), 5.0f) << "pick-up " << seen;
    last = at;
  }
}

TEST_F(PowerUps, NoPickUpAppearsInAMatchWithPowerUpsOff) {
  startMatch(false);
  // More than twice the longest gap, so a running spawner would have shown itself.
  engine.runSeconds(30.0);
  EXPECT_TRUE(pu->currentPowerUpList.empty());
  EXPECT_EQ(audio().countOneShots("popInst"), 0u);
}

TEST_F(PowerUps, AGoalClearsThePitchAndRestoresBallHeadsJumpsAndFrozenPlayers) {
  startMatch();
  // Both are set high and far from the middle, away from the ball, so that the restart is what
  // removes them.
  place("REDpowerupBasketOwnIncrease", Vec3(0.2f, 6.0f, -5.0f));
  place("GREENpowerupHeadOwnIncrease", Vec3(0.2f, 6.0f, 5.0f));
  // One effect of each sort, spread over both sides, so a restart that forgets one of them is
  // noticed.
  pu->ballBig();
  pu->PlayerHeadIncrease(powerUps_::kBlue);
  pu->PlayerJumpDecrease(powerUps_::kRed);
  pu->PlayerFreeze(powerUps_::kRed);
  engine.runFrames(2);
  // Confirms that the effects are on; otherwise the checks for normal values at the end would
  // prove nothing.
  ASSERT_TRUE(frozen(kRedStriker));
  ASSERT_FLOAT_EQ(ballScale(), 0.7f);

  GameObject* goal = engine.scene().findWithTag("blueGoalTrigger");
  ASSERT_NE(goal, nullptr);
  ball->setPosition(goal->transform().position());
  ball->setVelocity(Vec3(0.0f));
  engine.runFrames(3);
  // The ball in the blue goal counts for red.
  ASSERT_EQ(main->redTeamScore, 1);
  // The goal banner runs 3.7 s at 0.75 of the time scale before the restart.
  engine.runSeconds(3.7 / 0.75 + 0.3);
  EXPECT_EQ(engine.scene().find("REDpowerupBasketOwnIncrease"), nullptr);
  EXPECT_EQ(engine.scene().find("GREENpowerupHeadOwnIncrease"), nullptr);
  // About 5.2 s have passed. The ball and head effects last 10 s and the jump effect 7.5 s, so
  // their normal values come from the restart; the 3 s freeze could have run out by itself.
  EXPECT_FLOAT_EQ(ballScale(), 0.46f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(head(i).localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(player(i).ziplama_factor, i % 2 == 1 ? 7600.0f : 8800.0f);
    EXPECT_FALSE(frozen(i));
  }
  // The restart clears the pitch but must leave the spawner going for the new round.
  EXPECT_TRUE(pu->isRoutineRunning("powerUpGenerator"));
}

TEST_F(PowerUps, AJumpDecreaseDuringAnIncreaseHalvesTheRaisedJumpsThenRestoresTheNormalOnes) {
  startMatch();
  pu->PlayerJumpIncrease(powerUps_::kBlue);
  engine.runSeconds(2.0);
  pu->PlayerJumpDecrease(powerUps_::kBlue);
  // Half of the raised values, not of the normal ones: 8800 gives 4400 for the striker and 11500
  // gives 5750 for the keeper.
  EXPECT_FLOAT_EQ(player(kBlueStriker).ziplama_factor, 4400.0f);
  EXPECT_FLOAT_EQ(player(kBlueKeeper).ziplama_factor, 5750.0f);
  // Now 9.3 s after the increase, whose own end at 7.5 s must not have restored anything. The
  // decrease began at 2 s and ends at 9.5 s, so the next look, at 9.7 s, finds the normal values.
  engine.runSeconds(7.3);
  EXPECT_FLOAT_EQ(player(kBlueStriker).ziplama_factor, 4400.0f);
  engine.runSeconds(0.4);
  EXPECT_FLOAT_EQ(player(kBlueStriker).ziplama_factor, 7600.0f);
  EXPECT_FLOAT_EQ(player(kBlueKeeper).ziplama_factor, 8800.0f);
}

TEST_F(PowerUps, ASecondBallPickUpReplacesTheFirstAndItsTimeCountsFromTheSecond) {
  startMatch();
  pu->ballSmall();
  engine.runSeconds(3.0);
  pu->ballBig();
  EXPECT_FLOAT_EQ(ballScale(), 0.7f);
  engine.runSeconds(3.0);  // past the end the small ball would have had
  EXPECT_FLOAT_EQ(ballScale(), 0.7f);
  // Brings the big ball to 8 s of its 10.
  engine.runSeconds(5.0);
  pu->ballBig();  // again, 8 s into the first big one
  // The first big ball would have ended 2 s after the second began. At 9.8 s the size still holds
  // and at 10.2 s it is gone, so the time runs from the latest pick-up.
  engine.runSeconds(9.8);
  EXPECT_FLOAT_EQ(ballScale(), 0.7f);
  engine.runSeconds(0.4);
  EXPECT_FLOAT_EQ(ballScale(), 0.46f);
}

TEST_F(PowerUps, AHeadEffectStoppedByTheOtherSidesStaysUntilTheNextRestart) {
  startMatch();
  pu->PlayerHeadIncrease(powerUps_::kBlue);
  engine.runSeconds(4.0);
  // Starting red's effect stops blue's countdown but leaves blue's heads as they are.
  pu->PlayerHeadDecrease(powerUps_::kRed);
  // Blue's 10 s passed long ago and red's have just ended. Red is back to normal, while blue has
  // no countdown left to shrink its heads.
  engine.runSeconds(10.2);
  EXPECT_FLOAT_EQ(head(kBlueStriker).localScale().x, 2.5f);
  EXPECT_FLOAT_EQ(head(kBlueKeeper).localScale().x, 2.5f);
  EXPECT_FLOAT_EQ(head(kRedStriker).localScale().x, 1.0f);
  // A restart resets the heads whether or not a countdown is running.
  main->nextRoundforRed();
  EXPECT_FLOAT_EQ(head(kBlueStriker).localScale().x, 1.0f);
}

TEST_F(PowerUps, ASideNumberOtherThanBlueOrRedChangesNothing) {
  startMatch();
  // -1 and 2 lie directly beside the valid side numbers 0 and 1, and 7 lies further off.
  for (int team : {-1, 2, 7}) {
    pu->PlayerHeadIncrease(team);
    pu->PlayerJumpDecrease(team);
    pu->PlayerFreeze(team);
    // Lets a change that would arrive a frame later show up before the values are read.
    engine.runFrames(2);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(head(i).localScale().x, 1.0f);
      EXPECT_FLOAT_EQ(player(i).ziplama_factor, i % 2 == 1 ? 7600.0f : 8800.0f);
      EXPECT_FALSE(frozen(i));
    }
  }
}

// The ball's resting height on the pitch is its radius in play.
TEST_F(PowerUps, TheBallInPlayGrowsAndShrinksWithItsScaleAndKeepsItsMass) {
  startMatch();
  // Let go just above the height it should rest at, so the lively pitch's bounces die out
  // within the 5 s of the small ball; a wrong size lands it elsewhere.
  auto restingHeight = [&](float expected) {
    ball->setPosition(Vec3(0.23f, expected + 0.03f, 0.0f));
    ball->setVelocity(Vec3(0.0f));
    engine.runSeconds(1.5);
    return built.ball->transform().position().y;
  };
  // 0.25 is the radius at scale 0.46, and the others follow in proportion: 0.7 gives about 0.38
  // and 0.3 gives about 0.16.
  const float normal = restingHeight(0.25f);
  EXPECT_NEAR(normal, 0.25f, 0.02f);
  const float mass = ball->mass();  // the play mass, from its first bounce on
  pu->ballBig();
  EXPECT_NEAR(restingHeight(0.25f * 0.7f / 0.46f), 0.25f * 0.7f / 0.46f, 0.02f);
  // The mass must not follow the size, so a big ball is kicked as easily as a normal one.
  EXPECT_FLOAT_EQ(ball->mass(), mass);
  pu->ballSmall();
  EXPECT_NEAR(restingHeight(0.25f * 0.3f / 0.46f), 0.25f * 0.3f / 0.46f, 0.02f);
  pu->cancelBallMeasures();
  EXPECT_NEAR(restingHeight(0.25f), 0.25f, 0.02f);
}

// A head's top, found by a ray from above: where the ball meets it.
TEST_F(PowerUps, ABigHeadIsABigBlockSittingOnItsNeckAndComesBackToItsSize) {
  startMatch();
  // The ray starts 3 above the head's centre and reaches 2 below it. If it meets something other
  // than a head first, the result is -1, far from any real height, so the comparison fails
  // visibly.
  auto headTop = [&](int i) {
    const Vec3 h = head(i).position();
    RaycastHit hit;
    const bool found =
        engine.physics().raycast(Vec3(h.x, h.y + 3.0f, h.z), Vec3(0, -1, 0), 5.0f, &hit);
    EXPECT_TRUE(found);
    return found && hit.collider->gameObject().name() == "Head_jnt" ? hit.point.y : -1.0f;
  };
  auto neckGap = [&](int i) {
    // The head's lowest face over the top of the spine it sits on.
    const Transform& spine =
        head(i).gameObject().getComponent<CharacterJoint>()->connectedBody->transform();
    // 0.16 is the distance from the head's centre to its lower face at scale 1 and grows with the
    // scale: 0.4 for a big head.
    const float headBottom = head(i).position().y - 0.16f * head(i).localScale().y;
    return headBottom - (spine.position().y + 0.27f);
  };
  // Heights and gaps are compared with this same player's own values from before, so its exact
  // stance does not matter.
  const float top = headTop(kRedStriker);
  const float gap = neckGap(kRedStriker);
  pu->PlayerHeadIncrease(powerUps_::kRed);
  engine.runSeconds(2.0);
  // 0.33 of head above the neck at scale 1, 2.5 times that when big.
  EXPECT_NEAR(headTop(kRedStriker) - top, 1.5f * 0.33f, 0.06f);
  // The gap must hold while the size changes: a head growing around its centre would sink into the
  // spine.
  EXPECT_NEAR(neckGap(kRedStriker), gap, 0.05f);
  // The head has to stay above the body instead of tipping forward or back with its new size.
  EXPECT_NEAR(head(kRedStriker).position().z, built.players[kRedStriker]->transform().position().z,
              0.2f);
  // Goes straight from big to small, with no normal size in between.
  pu->PlayerHeadDecrease(powerUps_::kRed);
  engine.runSeconds(2.0);
  // Half of 0.33 is missing, so the top should sink by about 0.165; more than 0.1 is asked for, to
  // leave room for sway.
  EXPECT_LT(headTop(kRedStriker), top - 0.1f);
  EXPECT_NEAR(neckGap(kRedStriker), gap, 0.05f);
  pu->cancelHeadMeasures();
  engine.runSeconds(2.0);
  EXPECT_NEAR(headTop(kRedStriker), top, 0.03f);
}

// The largest of everything, over and over, in a computer match: heads stay on their necks
// (0.28 above the spine's centre, the head's centre 0.17 times its scale above that) and every
// body on the pitch.
TEST_F(PowerUps, AComputerMatchWithTheBiggestBallAndHeadsAndFrozenSidesStaysWhole) {
  main->powerUps = true;
  launchMatch(*main, MatchMode::CpuVsCpu);
  // The worst value and a single flag are gathered over all frames and checked once at the end, so
  // a bad run gives one failure instead of thousands.
  float worstNeck = 0.0f;
  bool allInside = true;
  for (int round = 0; round < 20; ++round) {
    // The side alternates, so the heads that are left big by the second call belong to blue in one
    // round and red in the next.
    const int side = round % 2;
    pu->ballBig();
    pu->PlayerHeadIncrease(side);
    pu->PlayerHeadIncrease(1 - side);  // stops the first, whose heads stay big
    // Rounds 0, 3, 6 and so on are alternately even and odd, so the freeze reaches both sides.
    if (round % 3 == 0) pu->PlayerFreeze(side);
    for (int frame = 0; frame < 120; ++frame) {
      engine.runFrames(1);
      for (int i = 0; i < 4; ++i) {
        // The order of the parts matters here: the spine is at index 0 and the head at index 1.
        const auto& parts = player(i).physicsParts_;
        const Transform& h = parts[1]->transform();
        // At scale 1 this is 0.45, and at 2.5 it is 0.705.
        const float expected = 0.28f + 0.17f * h.localScale().y;
        worstNeck = std::max(
            worstNeck,
            std::abs(glm::length(h.position() - parts[0]->transform().position()) - expected));
        for (const Rigidbody* rb : built.players[i]->getComponentsInChildren<Rigidbody>(true)) {
          const Vec3 p = rb->transform().position();
          // A NaN in y or z fails as well, because comparisons with NaN are false. The flag stays
          // false once any body has been outside.
          allInside = allInside && std::isfinite(p.x) && std::abs(p.x) < 1.6f &&
                      std::abs(p.z) < 10.8f && p.y > -0.1f && p.y < 24.0f;
        }
      }
    }
  }
  // The head's own joint lets it nod 15 degrees: its centre moves about 0.11 when big.
  EXPECT_LT(worstNeck, 0.16f);
  EXPECT_TRUE(allInside);
}

TEST_F(PowerUps, EveryTemplateIsAnInactiveTriggerInItsColourWithALookOfItsOwn) {
  std::set<std::string> looks;
  std::set<std::string> colours[3];
  for (int colour = 0; colour < 3; ++colour) {
    // Yellow has two kinds, red and green six each.
    for (int kind = 0; kind < (colour == 0 ? 2 : 6); ++kind) {
      GameObject* t = pu->templateFor(colour, kind);
      ASSERT_NE(t, nullptr);
      SCOPED_TRACE(t->name());
      EXPECT_FALSE(t->activeSelf());
      auto* taken = t->getComponent<powerUps_Taken>();
      ASSERT_NE(taken, nullptr);
      const char* word = colour == 0 ? "yellow" : colour == 1 ? "red" : "green";
      EXPECT_EQ(taken->thisPowerUp, word);
      auto* trigger = t->getComponent<BoxCollider>();
      ASSERT_NE(trigger, nullptr);
      EXPECT_TRUE(trigger->isTrigger);
      // Wider than the ball on every side: a ball flying through its middle surely takes it.
      const Vec3 size = trigger->size;
      // 0.5 is the diameter of the ball at its normal radius of 0.25, and the narrowest of the
      // three sides is the one that counts.
      EXPECT_GT(std::min({size.x, size.y, size.z}), 0.5f);
      auto* face = t->getComponent<MeshRenderer>();
      ASSERT_NE(face, nullptr);
      std::ostringstream look;
      look << face->material.color.r << ',' << face->material.color.g << ','
           << face->material.color.b;
      // Stored before the children are added, so this set sees the face colour alone.
      colours[colour].insert(look.str());
      // The drawing on the face is described by its children's names, places and widths; a child
      // without a renderer counts with width 0. Two kinds of one colour must differ somewhere in
      // this text.
      for (const Transform* c : t->transform().children()) {
        const auto* r = c->gameObject().getComponent<MeshRenderer>();
        const Vec3 p = c->localPosition();
        look << '|' << c->gameObject().name() << ' ' << p.x << ' ' << p.z << ' '
             << (r ? r->size.x : 0.0f);
      }
      looks.insert(look.str());
    }
  }
  EXPECT_EQ(looks.size(), 14u);
  // A single entry for each group means that all its kinds share one face colour; the comparisons
  // below make the three colours differ from one another.
  for (const auto& c : colours) EXPECT_EQ(c.size(), 1u);
  EXPECT_NE(*colours[0].begin(), *colours[1].begin());
  EXPECT_NE(*colours[1].begin(), *colours[2].begin());
  EXPECT_NE(*colours[0].begin(), *colours[2].begin());
}

}  // namespace
