// The simulator's measures on staged situations in the real scene: a touch is a real contact of
// the ball with a body part, a goal or an out is the ball put into its trigger volume.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/sim_measures.h"
#include "content/GameScene.h"
#include "match/MainScript.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "players/PlayerController2.h"

using namespace tv;
using tv::sim::MatchMeasures;
using tv::sim::MatchWatch;

namespace {

// A two-player match nobody presses in, watched from its kick-off on.
struct StagedMatch {
  Engine engine{std::make_unique<MemoryPrefs>(), 1};
  GameScene built = buildGameScene(engine);
  MainScript& main = built.mainObj->require<MainScript>();
  Rigidbody& ball = built.ball->require<Rigidbody>();
  std::unique_ptr<MatchWatch> watch;

  StagedMatch() {
    Log::instance().clear();
    engine.runSeconds(0.25);  // start-up and the stored settings
    watch = std::make_unique<MatchWatch>(engine, built);
    main._2players = true;
    main.newRound();
    run(1.5);  // past the kick-off hold: the ball is released
  }

  void run(double seconds) {
    const double until = engine.clock().time() + seconds;
    while (engine.clock().time() < until) {
      engine.frame(Engine::kHeadlessFrame);
      watch->afterFrame();
    }
  }
  const MatchMeasures& m() const { return watch->measures(); }

  GameObject& part(int body, const std::string& name) {
    for (Rigidbody* rb : built.players[body]->getComponentsInChildren<Rigidbody>(true))
      if (rb->gameObject().name() == name) return rb->gameObject();
    throw std::runtime_error("no part " + name);
  }

  void placeBall(Vec3 at, Vec3 velocity = Vec3(0.0f)) {
    built.ball->transform().setPosition(at);
    ball.setVelocity(velocity);
  }

  // Drops the ball onto a part from just above it, or rolls it into a foot from just in front,
  // and waits for the bounce.
  void touch(GameObject& p, bool fromAbove) {
    const Vec3 c = p.transform().position();
    const float r =
        built.ball->require<SphereCollider>().radius * built.ball->transform().lossyScale().x;
    if (fromAbove)
      placeBall(c + Vec3(0.0f, 0.2f + r, 0.0f), Vec3(0.0f, -1.0f, 0.0f));
    else
      placeBall({c.x, r, c.z + 0.15f + r}, Vec3(0.0f, 0.0f, -1.0f));
    run(0.25);
  }

  // Into a trigger volume of that tag, at the given height.
  void ballInto(const char* tag, float height) {
    GameObject* volume = engine.scene().findWithTag(tag);
    ASSERT_NE(volume, nullptr) << tag;
    const Vec3 at = volume->transform().position();
    placeBall({at.x, height, at.z});
    run(0.1);
  }
};

TEST(SimMeasures, AGoalIsToldByTheLastTouchBeforeIt) {
  struct Case {
    const char* what;
    int firstBody;  // touches first, or -1
    int lastBody;   // touches last, or -1 for no touch at all
    const char* lastPart;
    bool fromAbove;
    const char* trigger;
    float height;  // of the ball in the goal
    bool blueScored, own, air, header;
  };
  // Bodies: 0 blue keeper, 1 blue striker, 2 red keeper, 3 red striker.
  const Case cases[] = {
      {"a red header after a blue touch", 1, 3, "Head_jnt", true, "blueGoalTrigger", 1.0f, false,
       false, true, true},
      {"the blue keeper heads into his own goal", -1, 0, "Head_jnt", true, "blueGoalTrigger", 1.0f,
       false, true, true, false},
      // A ball rolled into a standing body meets the leg and then the pelvis, the main body.
      {"a blue shot rolled in", -1, 1, "BluePlayer2", false, "redGoalTrigger", 0.25f, true, false,
       false, false},
      {"the red striker turns it into his own goal", -1, 3, "RedPlayer2", false, "redGoalTrigger",
       0.25f, true, true, false, false},
      {"nobody touched it", -1, -1, "", false, "redGoalTrigger", 0.25f, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StagedMatch s;
    if (c.firstBody >= 0) s.touch(s.part(c.firstBody, "Head_jnt"), true);
    if (c.lastBody >= 0) s.touch(s.part(c.lastBody, c.lastPart), c.fromAbove);
    s.ballInto(c.trigger, c.height);
    ASSERT_EQ(s.m().goals.size(), 1u);
    const auto& g = s.m().goals[0];
    EXPECT_EQ(g.blueScored, c.blueScored);
    EXPECT_EQ(g.lastTag, c.lastBody >= 0 ? kBodyTags[c.lastBody] : "");
    EXPECT_EQ(g.lastPart, c.lastPart);
    EXPECT_EQ(g.own, c.own);
    EXPECT_EQ(g.air, c.air);
    EXPECT_EQ(g.header, c.header);
    EXPECT_EQ(s.m().outs, 0);
  }
}

TEST(SimMeasures, AnOutOverTheBarCountsOnceAndIsNoGoal) {
  StagedMatch s;
  s.ballInto("redAutTrigger", 3.0f);
  s.run(0.5);
  EXPECT_EQ(s.m().outs, 1);
  EXPECT_TRUE(s.m().goals.empty());
}

TEST(SimMeasures, TheKickOffWaitRunsFromTheReleaseToTheFirstPlayerTouch) {
  StagedMatch s;
  // The ball has been free for about 0.4 s (released 1.12 s into the 1.5 s run): wait a second
  // more, then a red head touches it.
  EXPECT_TRUE(s.m().kickOffFirstTouch.empty());
  s.run(1.0);
  s.touch(s.part(3, "Head_jnt"), true);
  ASSERT_EQ(s.m().kickOffFirstTouch.size(), 1u);
  EXPECT_NEAR(s.m().kickOffFirstTouch[0], 1.4, 0.3);
  // Later touches belong to play, not to the kick-off.
  s.touch(s.part(1, "Head_jnt"), true);
  EXPECT_EQ(s.m().kickOffFirstTouch.size(), 1u);
}

TEST(SimMeasures, PlayCountsTheFramesTheBallIsHighOnlyAfterTheFirstTouch) {
  StagedMatch s;
  // Before any touch the ball in the air is the kick-off's drop, not play.
  for (int i = 0; i < 20; ++i) {
    s.placeBall({0.0f, 1.5f, 0.0f});
    s.run(1.0 / 60.0);
  }
  EXPECT_EQ(s.m().playFrames, 0);
  s.touch(s.part(1, "Head_jnt"), true);
  const long before = s.m().playFrames, high = s.m().above1mFrames;
  for (int i = 0; i < 30; ++i) {
    s.placeBall({0.0f, 1.5f, 0.0f});
    s.run(1.0 / 60.0);
  }
  EXPECT_EQ(s.m().playFrames - before, 30);
  EXPECT_EQ(s.m().above1mFrames - high, 30);
  EXPECT_EQ(s.m().above2mFrames, 0);
}

TEST(SimMeasures, AHeadStunCountsOnceAndTheTumbleIsAFall) {
  StagedMatch s;
  EXPECT_EQ(s.m().falls, 0);
  auto& striker = s.built.players[3]->require<PlayerController2>();
  striker.yikilFunc();
  s.run(0.5);
  striker.yikilFunc();  // ignored while the stun runs
  s.run(1.0);
  EXPECT_EQ(s.m().headStuns, 1);
  EXPECT_GE(s.m().falls, 1);
}

// Blue kicks off a fresh match: a goal tells whether the kick-off side scored it and how long
// after the kick-off's first touch; the match clock counts every frame, play only from that touch.
TEST(SimMeasures, AGoalIsToldAgainstTheKickOffItCameFrom) {
  struct Case {
    const char* what;
    double waitAfterTouch;
    const char* trigger;
    bool kickOffSideScored, quick;
  };
  const Case cases[] = {
      {"blue scores at once", 0.5, "redGoalTrigger", true, true},
      {"blue scores after a rally", 3.5, "redGoalTrigger", true, false},
      {"red scores against blue's kick-off", 0.5, "blueGoalTrigger", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StagedMatch s;
    const long clockBefore = s.m().frames;
    EXPECT_GT(clockBefore, 0);
    EXPECT_EQ(s.m().playFrames, 0);  // the drop is no play
    s.touch(s.part(3, "Head_jnt"), true);
    const long clockAtTouch = s.m().frames, playAtTouch = s.m().playFrames;
    EXPECT_GT(clockAtTouch, clockBefore);
    s.run(c.waitAfterTouch);
    // Every frame since the touch was play, on the match clock as every frame before it.
    EXPECT_EQ(s.m().frames - clockAtTouch, s.m().playFrames - playAtTouch);
    EXPECT_NEAR(static_cast<double>(s.m().frames - clockAtTouch) / 60.0, c.waitAfterTouch, 0.05);
    s.ballInto(c.trigger, 0.25f);
    ASSERT_EQ(s.m().goals.size(), 1u);
    const auto& g = s.m().goals[0];
    EXPECT_EQ(g.kickOffSideScored, c.kickOffSideScored);
    EXPECT_NEAR(g.sinceKickOffTouch, c.waitAfterTouch + 0.35, 0.15);
    EXPECT_EQ(g.sinceKickOffTouch <= sim::kQuickGoalSeconds, c.quick);
  }
}

}  // namespace
