#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "ball/ballStart.h"
#include "content/BallTuning.h"
#include "content/Goals.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/physics3d.h"
#include "players/PlayerController2.h"
#include "powerups/powerUps_.h"
#include "support/GameFixture.h"

using namespace tv;
using tv::testing::GameFixture;

namespace {

// Counts physics steps, so a test can advance exactly one.
class StepCounter : public ComponentT<StepCounter> {
 public:
  int steps = 0;
  void fixedUpdate() override { ++steps; }
};

class BallRules : public GameFixture {
 protected:
  BallRules() {
    counter = &engine.scene().create("StepCounter").addComponent<StepCounter>();
    launch();
    bs = built.ball->getComponent<ballStart>();
    rb = built.ball->getComponent<Rigidbody>();
  }

  void physicsSteps(int n) {
    const int target = counter->steps + n;
    engine.runUntil([&] { return counter->steps >= target; }, 5.0);
  }

  // The ball in play: touched by a player after its first bounce.
  // A ball in play, with the air's drag off so a step shows only what the ball's own rules did.
  void inPlay(Vec3 position, Vec3 velocity) {
    rb->drag = 0.0f;
    bs->topYereCarpti = true;
    bs->ilkVurus = false;
    bs->ilkCarpis = false;
    rb->setPosition(position);
    rb->setVelocity(velocity);
  }

  // A body that stands exactly where it was built, whatever its balance does.
  void freeze(std::string_view body) {
    for (Rigidbody* part : obj(body).getComponentsInChildren<Rigidbody>(true))
      part->setKinematic(true);
  }

  // A frozen body with one lower leg swung out in front, as it is at the height of a kick.
  GameObject& legOut(std::string_view body, std::string_view leg, int attackSign) {
    freeze(body);
    GameObject& part = obj(std::string(body) + std::string(leg));
    part.transform().setPosition(part.transform().position() + Vec3(0.0f, 0.3f, attackSign * 0.4f));
    physicsSteps(2);  // a kinematic part moved by code travels there in the next step
    return part;
  }

  size_t oneShots(std::string_view clip) {
    return static_cast<RecordingAudioBackend&>(engine.audio()).countOneShots(clip);
  }

  void startMatch() {
    main->_1player = true;
    main->newRound();
  }

  // Runs until the kick-off hold has let the ball go.
  void untilReleased() {
    engine.runUntil([&] { return !rb->isKinematic(); }, 3.0);
  }

  StepCounter* counter = nullptr;
  ballStart* bs = nullptr;
  Rigidbody* rb = nullptr;
};

TEST_F(BallRules, KickOffHoldsTheBallHeavyForThreeBlinksThenDropsIt) {
  startMatch();
  engine.runUntil([&] { return rb->isKinematic(); }, 1.0);
  const double heldAt = engine.clock().time();
  for (const char* body : kBodyNames) freeze(body);  // nobody leans into the drop
  const size_t groundSounds = oneShots("topYereCarma");
  const Vec3 held = built.ball->transform().position();
  int hides = 0;
  bool wasVisible = true;
  while (rb->isKinematic() && engine.clock().time() - heldAt < 3.0) {
    EXPECT_FLOAT_EQ(rb->mass(), bs->ballStartMass);
    EXPECT_NEAR(built.ball->transform().position().y, held.y, 1e-4f);
    const bool visible = bs->ballMesh->activeSelf();
    if (wasVisible && !visible) ++hides;
    wasVisible = visible;
    engine.runFrames(1);
  }
  EXPECT_NEAR(engine.clock().time() - heldAt, 1.12, 1.5 / 60.0);
  EXPECT_EQ(hides, 3);
  EXPECT_TRUE(bs->ballMesh->activeSelf());
  EXPECT_TRUE(bs->ilkCarpis);
  EXPECT_TRUE(bs->ilkVurus);
  EXPECT_FALSE(bs->topYereCarpti);

  // It falls, still heavy, until it first meets the ground.
  engine.runSeconds(0.3);
  EXPECT_LT(built.ball->transform().position().y, held.y - 0.2f);
  EXPECT_FLOAT_EQ(rb->mass(), bs->ballStartMass);
  engine.runUntil([&] { return bs->topYereCarpti; }, 3.0);
  EXPECT_FLOAT_EQ(rb->mass(), bs->ballGamePlayMass);
  EXPECT_FALSE(bs->ilkCarpis);
  EXPECT_TRUE(bs->ilkVurus);  // the ground is no player
  EXPECT_EQ(oneShots("topYereCarma"), groundSounds + 1);
}

TEST_F(BallRules, StoppingTheHoldMidBlinkLeavesTheBallVisibleAndANewHoldRunsInFull) {
  startMatch();
  engine.runUntil([&] { return rb->isKinematic() && !bs->ballMesh->activeSelf(); }, 1.0);
  ASSERT_FALSE(bs->ballMesh->activeSelf());
  bs->stopFade();
  EXPECT_TRUE(bs->ballMesh->activeSelf());
  bs->startFade();
  const double from = engine.clock().time();
  engine.runUntil([&] { return !rb->isKinematic(); }, 3.0);
  EXPECT_NEAR(engine.clock().time() - from, 1.12, 1.5 / 60.0);
  EXPECT_TRUE(bs->ballMesh->activeSelf());
}

struct CapCase {
  const char* what;
  Vec3 velocity;
  int axis;
  float lo, hi;  // the component after one step
};

TEST_F(BallRules, RisingAndAlongThePitchSpeedsAreCappedFallingIsNot) {
  const CapCase cases[] = {
      {"rising at 20", {0, 20, 0}, 1, 12.0f, 12.5f},
      {"falling at 20", {0, -20, 0}, 1, -20.5f, -19.9f},
      {"along at 20", {0, 0, 20}, 2, 12.3f, 12.5f},
      {"back along at 20", {0, 0, -20}, 2, -12.5f, -12.3f},
      {"along at 12 is left", {0, 0, 12}, 2, 11.8f, 12.0f},
  };
  for (const CapCase& c : cases) {
    inPlay({2.5f, 8.0f, 0.0f}, c.velocity);  // high above the pitch, beside the bodies
    physicsSteps(1);
    const float got = rb->velocity()[c.axis];
    EXPECT_GE(got, c.lo) << c.what;
    EXPECT_LE(got, c.hi) << c.what;
  }
}

struct MinCase {
  const char* what;
  float z, vz;
  bool touched, bounced;
  float expectVz;
};

TEST_F(BallRules, ASlowBallInMidfieldIsKeptRollingAtTheMinimum) {
  const float m = 5.5f;
  const MinCase cases[] = {
      {"slow towards red", 0.0f, 2.0f, true, true, m},
      {"slow towards blue", 0.0f, -2.0f, true, true, -m},
      {"at rest goes to red", 0.0f, 0.0f, true, true, m},
      {"inside a penalty area", 4.5f, 2.0f, true, true, 2.0f},
      {"beyond all four players", 8.0f, 2.0f, true, true, 2.0f},
      {"no player touch since the kick-off", 0.0f, 2.0f, false, true, 2.0f},
      {"no bounce since the kick-off", 0.0f, 2.0f, true, false, 2.0f},
      {"fast already", 0.0f, 8.0f, true, true, 8.0f},
  };
  for (const MinCase& c : cases) {
    inPlay({2.5f, 1.5f, c.z}, {0.0f, 0.0f, c.vz});
    bs->ilkVurus = !c.touched;
    bs->topYereCarpti = c.bounced;
    physicsSteps(1);
    EXPECT_NEAR(rb->velocity().z, c.expectVz, 0.05f) << c.what;
  }
}

TEST_F(BallRules, AKickingLegTouchSuspendsTheMinimumForAFifthOfASecond) {
  struct LegCase {
    const char* what;
    const char* leg;
    bool gap;
  };
  const LegCase cases[] = {{"right leg kicks for blue", "LowerLeg_Right_jnt", true},
                           {"left leg does not", "LowerLeg_Left_jnt", false}};
  for (const LegCase& c : cases) {
    SCOPED_TRACE(c.what);
    obj("BluePlayer2").getComponent<PlayerController2>()->resetPlayerPhysicsValues();
    const Vec3 foot = legOut("BluePlayer2", c.leg, +1).transform().position();
    bs->stopRoutine("ballMinZSyncNumChanger");
    bs->ballMinZSync = true;
    // Into the front of the leg, from the side it swung out to.
    inPlay({foot.x, foot.y + 0.05f, foot.z + 0.5f}, {0.0f, 0.0f, -6.0f});  // above the minimum
    bs->balllastHitTagName.clear();
    engine.runUntil([&] { return bs->balllastHitTagName == "player1_2"; }, 1.0);
    EXPECT_EQ(bs->ballMinZSync, !c.gap);
    EXPECT_EQ(built.ball->getComponent<powerUps_>()->lastHit, "blue");
    if (c.gap) {
      physicsSteps(2);
      EXPECT_LT(std::fabs(rb->velocity().z), 5.0f) << "no minimum during the gap";
      engine.runSeconds(0.25);
      EXPECT_TRUE(bs->ballMinZSync);
      EXPECT_GE(std::fabs(rb->velocity().z), 5.3f) << "the minimum is back after it";
    }
  }
}

TEST_F(BallRules, BouncinessIsHighOnlyForABallHighUpAndNotRisingFast) {
  struct BounceCase {
    Vec3 position;
    float vy;
    float expect;
  };
  const BounceCase cases[] = {
      {{2.5f, 2.0f, 0.0f}, 0.5f, 0.98f},
      {{2.5f, 2.0f, 0.0f}, 4.0f, 0.86f},
      {{2.5f, 0.4f, 0.0f}, 0.0f, 0.86f},
      {{2.5f, 3.0f, 1.0f}, -6.0f, 0.98f},
  };
  for (const BounceCase& c : cases) {
    inPlay(c.position, {0.0f, c.vy, 0.0f});
    engine.runFrames(1);
    EXPECT_FLOAT_EQ(bs->pmat->bounciness, c.expect) << "y " << c.position.y << " vy " << c.vy;
    const Vec3 p = built.ball->transform().position();
    const Vec3 s = bs->_ballShadow->transform().position();
    EXPECT_NEAR(s.x, p.x - 0.65f * p.y, 1e-4f);
    EXPECT_NEAR(s.y, 0.02f, 1e-4f);
    EXPECT_NEAR(s.z, p.z - 0.65f * p.y, 1e-4f);
  }
}

struct HeadCase {
  const char* what;
  const char* lastTag;
  bool firstContact;
  float vz;
  bool stunned;
};

TEST_F(BallRules, AHardBallOnAHeadStraightAfterAnotherPlayerKnocksThePlayerDown) {
  bs->kafaPunchForce = 7.0f;  // the field's own threshold, whatever the scene sets
  const HeadCase cases[] = {
      {"fast, after the blue striker", "player1_2", false, 10.0f, true},
      {"fast, after the ground", "Ground", false, 10.0f, false},
      {"slow, after the blue striker", "player1_2", false, 5.0f, false},
      {"fast, after his own body", "player2_2", false, 10.0f, false},
      {"fast, first contact since the kick-off", "player1_2", true, 10.0f, false},
  };
  for (const HeadCase& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerController2& red = *obj("RedPlayer2").getComponent<PlayerController2>();
    red.resetPlayerPhysicsValues();  // one fixture: the body stands again between cases
    freeze("RedPlayer2");
    inPlay({0.0f, 1.26f, 2.0f}, {0.0f, 0.0f, c.vz});
    bs->balllastHitTagName = c.lastTag;
    bs->ilkCarpis = c.firstContact;
    engine.runUntil([&] { return bs->balllastHitTagName == "player2_2"; }, 1.0);
    EXPECT_EQ(red.isStunnedKafaPunch, c.stunned);
    engine.runSeconds(2.2);  // a stun lasts 2 s
  }
}

TEST_F(BallRules, TheCrossbarRingsTwiceAtOnce) {
  inPlay(
      {0.23f, GoalFrame::kMouthHeight + GoalFrame::kBarThickness * 0.5f, GoalFrame::kLineZ - 1.0f},
      {0.0f, 0.0f, 8.0f});
  engine.runUntil([&] { return bs->balllastHitTagName == "kaleDirekUst"; }, 1.0);
  EXPECT_EQ(oneShots("topDirek1"), 2u);
  EXPECT_EQ(oneShots("ballShootSound"), 0u);
  EXPECT_LT(rb->velocity().z, 0.0f);  // the bar sends it back
}

struct FirstTouchCase {
  const char* what;
  bool redKickOff;
  const char* body;
  float approachVz;
  const char* expectLog;  // null: the computer player is told nothing
};

TEST_F(BallRules, TheFirstTouchAfterAKickOffTellsTheComputerOnlyForTheKickingSide) {
  const FirstTouchCase cases[] = {
      {"red touches first after red's kick-off", true, "RedPlayer2", 4.0f,
       "defence_FirstRedAttack"},
      {"blue touches first after blue's kick-off", false, "BluePlayer2", -4.0f,
       "defence_FirstRedAttack_"},
      {"red touches first after blue's kick-off", false, "RedPlayer2", 4.0f, nullptr},
  };
  startMatch();
  for (const FirstTouchCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.redKickOff ? main->nextRoundforRed() : main->nextRoundforBlue();
    engine.runUntil([&] { return rb->isKinematic(); }, 1.0);
    untilReleased();
    freeze(c.body);
    Log::instance().clear();
    EXPECT_TRUE(bs->ilkCarpis);
    // Straight into the body's chest before the ball reaches the ground.
    const float bodyZ = obj(c.body).transform().position().z;
    rb->setPosition({0.0f, 0.8f, bodyZ - c.approachVz * 0.15f});
    rb->setVelocity({0.0f, 0.0f, c.approachVz});
    engine.runUntil([&] { return !bs->ilkCarpis; }, 1.0);
    EXPECT_FALSE(bs->ilkVurus);
    EXPECT_FALSE(bs->topYereCarpti);
    EXPECT_EQ(Log::instance().contains("defence_FirstRedAttack"),
              c.expectLog && std::string(c.expectLog) == "defence_FirstRedAttack");
    EXPECT_EQ(Log::instance().contains("defence_FirstRedAttack_"),
              c.expectLog && std::string(c.expectLog) == "defence_FirstRedAttack_");
    // Only the first touch counts: a second one tells nothing.
    Log::instance().clear();
    bs->balllastHitTagName.clear();
    rb->setPosition({0.0f, 0.8f, bodyZ - c.approachVz * 0.15f});
    rb->setVelocity({0.0f, 0.0f, c.approachVz});
    engine.runUntil([&] { return !bs->balllastHitTagName.empty(); }, 1.0);
    EXPECT_FALSE(Log::instance().contains("defence_FirstRedAttack") ||
                 Log::instance().contains("defence_FirstRedAttack_"));
    for (GameObject* p : built.players)
      for (Rigidbody* part : p->getComponentsInChildren<Rigidbody>(true)) part->setKinematic(false);
  }
}

struct BoostCase {
  const char* what;
  bool gateOpen, shooting, stunned;
  bool boosted;
};

TEST_F(BallRules, AStrikersKickIsBoostedOnlyWhileHisGateIsOpenAndHisLegIsOut) {
  ASSERT_TRUE(bs->externalEffectsStriker);
  PlayerController2& striker = *obj("BluePlayer2").getComponent<PlayerController2>();
  const Vec3 foot = legOut("BluePlayer2", "LowerLeg_Right_jnt", +1).transform().position();
  // The ball meets the front of the swung-out leg and comes off it towards the red goal.
  auto touch = [&] {
    // Away from the leg long enough that the last touch has ended, then back at it.
    inPlay({foot.x, 3.0f, foot.z + 3.0f}, Vec3(0.0f));
    physicsSteps(4);
    inPlay({foot.x, foot.y + 0.05f, foot.z + 0.5f}, {0.0f, 0.0f, -6.0f});  // above the minimum
    rb->setAngularVelocity(Vec3(0.0f));
    bs->balllastHitTagName.clear();
    engine.runUntil([&] { return bs->balllastHitTagName == "player1_2"; }, 1.0);
    return rb->velocity();
  };

  const BoostCase cases[] = {
      {"gate open, leg out", true, true, false, true},
      {"gate shut", false, true, false, false},
      {"leg not out", true, false, false, false},
      {"stunned", true, true, true, false},
  };
  for (const BoostCase& c : cases) {
    SCOPED_TRACE(c.what);
    striker.stopRoutine("shootForceNumChanger");
    striker.shootForceEnableFlag = false;
    const Vec3 plain = touch();  // the same touch without any boost
    ASSERT_GT(plain.z, 0.2f);
    striker.shootForceEnableFlag = c.gateOpen;
    striker.isShootingNow = c.shooting;
    striker.isStunnedKafaPunch = c.stunned;
    const Vec3 v = touch();
    if (c.boosted) {
      EXPECT_NEAR(v.z, plain.z * bs->strikerCritShootVector.z,
                  0.15f * plain.z * bs->strikerCritShootVector.z);
      EXPECT_FALSE(striker.shootForceEnableFlag);  // shut for the next 1.5 s
      physicsSteps(1);
      EXPECT_GT(glm::length(rb->angularVelocity()), 10.0f);  // the boost spins the ball
    } else {
      EXPECT_NEAR(v.z, plain.z, 0.1f * plain.z);
      EXPECT_EQ(striker.shootForceEnableFlag, c.gateOpen);
    }
  }
}

// The pitch gives the ball its own bounce back: it multiplies in and wins the combine, where the
// ball alone would average its 0.86 with the pitch's and come back at half that.
TEST_F(BallRules, TheBallBouncesOffThePitchAtItsOwnBounciness) {
  struct DropCase {
    float height;
  };
  for (DropCase c : {DropCase{1.0f}, DropCase{2.5f}}) {
    SCOPED_TRACE(c.height);
    inPlay({2.5f, c.height, 0.0f}, Vec3(0.0f));
    float down = 0.0f, up = 0.0f;
    for (int i = 0; i < 200 && up <= 0.0f; ++i) {
      physicsSteps(1);
      const float vy = rb->velocity().y;
      if (vy < 0.0f) down = std::max(down, -vy);
      if (down > 1.0f && vy > 0.0f) up = vy;
    }
    EXPECT_NEAR(up / down, 0.86f, 0.06f);
  }
}

struct PowerShotCase {
  const char* what;
  float up;  // the kick's rise before the boost
  bool underTheBar;
};

TEST_F(BallRules, AStrikersPowerShotFromMidfieldReachesTheRedGoalLineUnderOrOverTheBar) {
  // What the shipped boost makes of a firm kick (4 along) touched off the striker's leg: a flat
  // one stays a shot at goal, a rising one flies over the bar for an out.
  const Vec3 k = bs->strikerCritShootVector;
  for (GameObject* p : built.players) {
    freeze(p->name());
    p->transform().setPosition(p->transform().position() +
                               Vec3(2.7f, 0.0f, 0.0f));  // out of the way
  }
  const PowerShotCase cases[] = {
      {"flat kick", 0.5f, true},
      {"rising kick", 3.0f, false},
  };
  for (const PowerShotCase& c : cases) {
    SCOPED_TRACE(c.what);
    inPlay({0.23f, 0.3f, 0.0f}, {0.0f, c.up * k.y, 4.0f * k.z});
    engine.runUntil([&] { return built.ball->transform().position().z >= GoalFrame::kLineZ; }, 3.0);
    const Vec3 p = built.ball->transform().position();
    EXPECT_GE(p.z, GoalFrame::kLineZ);
    if (c.underTheBar)
      EXPECT_LT(p.y + 0.25f, GoalFrame::kMouthHeight);
    else
      EXPECT_GT(p.y - 0.25f, GoalFrame::kMouthHeight + GoalFrame::kBarThickness);
  }
}

TEST_F(BallRules, GoalFramesStandBeyondTheKeepersWithTopBarsABodyFitsUnder) {
  const auto bars = engine.scene().findGameObjectsWithTag("kaleDirekUst");
  ASSERT_EQ(bars.size(), 2u);
  bool blue = false, red = false;
  for (GameObject* bar : bars) {
    const Vec3 p = bar->transform().position();
    blue = blue || p.z < -7.36f;
    red = red || p.z > 7.36f;
    EXPECT_GT(p.y - GoalFrame::kBarThickness * 0.5f, 2.0f);
    EXPECT_NE(bar->getComponent<BoxCollider>(), nullptr);
    EXPECT_EQ(bar->getComponentInChildren<Rigidbody>(), nullptr);  // static
  }
  EXPECT_TRUE(blue && red);
}

struct PressedInCase {
  const char* what;
  Vec3 position, velocity;  // the ball the step after a body pressed it into the grass
};

// A kicking leg or a falling body can press the ball below the grass. Wherever that happens the
// ball must come back up inside the walls: under a side ramp (it was held down by the ramp and ran
// out under the side wall) and against an end wall (it slid out under the wall and off the end).
TEST_F(BallRules, ABallPressedIntoTheGrassComesBackUpInsideTheWalls) {
  for (GameObject* p : built.players) {
    freeze(p->name());
    p->transform().setPosition(p->transform().position() + Vec3(0.0f, 60.0f, 0.0f));  // away
  }
  physicsSteps(2);  // a kinematic part moved by code travels there in the next step
  const PressedInCase cases[] = {
      {"under the near ramp", {1.13f, -0.22f, -1.5f}, {3.2f, 0.6f, 2.9f}},
      {"under the far ramp", {-1.13f, -0.22f, 1.5f}, {-3.2f, 0.6f, 2.9f}},
      {"at the blue end wall", {-0.13f, -0.11f, -10.85f}, {-4.0f, -2.8f, -9.2f}},
      {"at the red end wall", {0.13f, -0.11f, 10.85f}, {4.0f, -2.8f, 9.2f}},
  };
  for (const PressedInCase& c : cases) {
    SCOPED_TRACE(c.what);
    inPlay(c.position, c.velocity);
    float maxX = 0.0f, maxZ = 0.0f;
    for (int i = 0; i < 100; ++i) {  // two seconds
      physicsSteps(1);
      const Vec3 p = built.ball->transform().position();
      maxX = std::max(maxX, std::abs(p.x));
      maxZ = std::max(maxZ, std::abs(p.z));
    }
    EXPECT_LT(maxX, 1.6f);
    EXPECT_LT(maxZ, 10.8f);
    EXPECT_GT(built.ball->transform().position().y, 0.2f);  // on the grass again, not in it
  }
}

struct BadTuning {
  const char* what;
  const char* from;
  const char* to;
  const char* mentions;
};

TEST(BallTuningFile, ABadEntryIsRejectedByName) {
  const std::filesystem::path shipped = assetsDir() / "ball.json";
  std::ifstream in(shipped);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NO_THROW(loadBallTuning(shipped));
  const BadTuning cases[] = {
      {"not JSON", "{", "{{", "not valid JSON"},
      {"missing group", "\"ballStart\"", "\"ballStartX\"", "\"ballStart\""},
      {"wrong type", "\"value\": 0.25", "\"value\": \"big\"", "ball.radius"},
      {"out of range", "\"value\": 0.25", "\"value\": -1", "ball.radius"},
      {"unknown combine", "\"value\": \"average\"", "\"value\": \"loudest\"",
       "material.bounceCombine"},
      {"short vector", "[0.0, 3.0, 1.7]", "[0.0, 3.0]", "strikerCritShootVector"},
  };
  const auto file = std::filesystem::temp_directory_path() / "trelvado_ball_tuning_test.json";
  for (const BadTuning& c : cases) {
    std::string text = good;
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.what;
    text.replace(at, std::string(c.from).size(), c.to);
    std::ofstream(file) << text;
    try {
      loadBallTuning(file);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos)
          << c.what << ": " << e.what();
    }
  }
  std::filesystem::remove(file);
  EXPECT_THROW(loadBallTuning(file), std::runtime_error);  // no file at all
}

}  // namespace
