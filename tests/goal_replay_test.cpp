// The goal replay over the real scene: the replay button of a goal with replays on shows the
// recorded play again from the touchline while the match stands still, and the match then goes on
// from the very step it was at, with the conceding side's kick-off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "match/MatchLaunch.h"
#include "platform/input.h"
#include "platform/physics3d.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "presentation/GoalReplay.h"
#include "presentation/ReplayBuffer.h"
#include "support/GameFixture.h"

using namespace tv;

namespace {

// Everything physics knows of a body: equal only when every component is.
struct BodyState {
  Vec3 position, velocity, angularVelocity;
  Quat rotation;
  bool operator==(const BodyState&) const = default;
};

class GoalReplayTest : public tv::testing::GameFixture {
 protected:
  void SetUp() override {
    launch();
    main->replaysToggleFunction();  // replays on, as the settings switch does
    launchMatch(*main, MatchMode::OnePlayer);
    replay = &obj("GoalReplay").require<GoalReplay>();
    for (Rigidbody* rb : replay->bodies) bodies.push_back(rb);
    ball = &built.ball->require<Rigidbody>();
  }

  // A frame, and the ball's pose the game has after it at the time of its last physics step.
  void frame() {
    engine.runFrames(1);
    seen[engine.clock().fixedTime()] = ball->position();
  }

  // Lets the kick-off play out, then sends the ball into red's goal from just in front of it:
  // blue scores, red kicks off next.
  void scoreForBlue() {
    for (int i = 0; i < 150; ++i) frame();
    built.ball->transform().setPosition({0.3f, 1.0f, 8.4f});
    ball->setVelocity({0.0f, 0.0f, 6.0f});
    // The next step starts from the pose set here.
    seen[engine.clock().fixedTime()] = Vec3(0.3f, 1.0f, 8.4f);
    for (int i = 0; i < 120 && !main->goalWidgetEnable; ++i) frame();
    ASSERT_TRUE(main->goalWidgetEnable) << "the ball never went in";
  }

  bool pressable(const char* name) {
    GameObject* o = engine.scene().find(name);
    auto* b = o ? o->getComponent<Button>() : nullptr;
    return b && b->canPress();
  }

  // In, and a second of play after the goal recorded: what the replay shows after it.
  void waitForReplayButton() {
    for (int i = 0; i < 120 && !pressable("replayButton"); ++i) frame();
    ASSERT_TRUE(pressable("replayButton")) << "the replay button never came in";
    while (replay->goalTime() <= lastGoal || engine.clock().time() < replay->goalTime() + 1.1)
      frame();
    lastGoal = replay->goalTime();
    ASSERT_TRUE(pressable("replayButton"));
  }

  std::vector<BodyState> snapshot() {
    std::vector<BodyState> out;
    for (Rigidbody* rb : bodies)
      out.push_back({rb->position(), rb->velocity(), rb->angularVelocity(), rb->rotation()});
    return out;
  }

  // The ball's pose the test saw at game time t, straight between the frames around it.
  bool seenAt(double t, Vec3* out) {
    auto after = seen.lower_bound(t - 1e-9);
    if (after == seen.end()) return false;
    if (std::abs(after->first - t) < 1e-9) {
      *out = after->second;
      return true;
    }
    if (after == seen.begin()) return false;
    auto before = std::prev(after);
    // Only across one step: a frame without a step leaves no gap to guess over.
    if (after->first - before->first > 0.0201) return false;
    const float k = static_cast<float>((t - before->first) / (after->first - before->first));
    *out = glm::mix(before->second, after->second, k);
    return true;
  }

  GoalReplay* replay = nullptr;
  Rigidbody* ball = nullptr;
  std::vector<Rigidbody*> bodies;
  std::map<double, Vec3> seen;
  double lastGoal = -1.0;
};

TEST_F(GoalReplayTest, ShowsTheRecordedGoalWhileTheMatchStandsStillThenRedKicksOff) {
  scoreForBlue();
  waitForReplayButton();
  const std::vector<BodyState> before = snapshot();
  const double gameTime = engine.clock().time();
  const float timeScale = engine.clock().timeScale();
  ASSERT_TRUE(pressButton(engine.scene(), "replayButton"));
  ASSERT_TRUE(replay->playing());
  EXPECT_NEAR(replay->replayFrom(), replay->goalTime() - 2.0, 1e-9);
  EXPECT_NEAR(replay->replayTo(), replay->goalTime() + 1.0, 1e-9);

  int compared = 0, frames = 0;
  double lastShown = replay->shownTime();
  bool reachedGoal = false;
  float deepest = 0.0f;
  while (replay->playing() && frames < 2000) {
    engine.runFrames(1);
    ++frames;
    // The live world stands: no game time, no step, the bodies drawn elsewhere but never moved.
    ASSERT_EQ(engine.clock().time(), gameTime);
    ASSERT_TRUE(ball->showPose || !replay->playing());
    if (!replay->playing()) break;
    EXPECT_GT(replay->shownTime(), lastShown);
    lastShown = replay->shownTime();
    reachedGoal |= replay->shownTime() >= replay->goalTime();
    deepest = std::max(deepest, ball->shownPosition.z);
    Vec3 expected;
    if (seenAt(replay->shownTime(), &expected)) {
      EXPECT_NEAR(glm::distance(ball->shownPosition, expected), 0.0f, 1e-4f)
          << "at game time " << replay->shownTime();
      ++compared;
    }
  }
  // Three seconds of play at half speed: six seconds of frames.
  EXPECT_NEAR(frames, 3.0 / 0.5 * 60.0, 2.0);
  EXPECT_TRUE(reachedGoal);
  EXPECT_GT(compared, 120);
  EXPECT_GT(deepest, 9.0f) << "the replay shows the ball in the net";

  // Back exactly where it stood.
  EXPECT_FALSE(ball->showPose);
  EXPECT_TRUE(snapshot() == before);
  EXPECT_EQ(engine.clock().timeScale(), timeScale);
  EXPECT_EQ(engine.clock().time(), gameTime);

  ASSERT_TRUE(engine.runUntil([&] { return !main->goalWidgetEnable; }, 10.0));
  EXPECT_EQ(main->blueTeamScore, 1);
  EXPECT_TRUE(main->redttacking);
  EXPECT_FALSE(main->blueAttacking);
  engine.runSeconds(0.2);  // the whistle, then the ball is placed and held
  const Vec3 kickOff(0.23f, 5.85f, obj("RedPlayer2").transform().position().z - 1.0f);
  EXPECT_LT(glm::distance(built.ball->transform().position(), kickOff), 0.05f);
}

// The button or the back key ends a replay at once; the match then goes on from where it stood.
TEST_F(GoalReplayTest, SkipEndsTheReplayAtOnce) {
  for (bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "back key" : "skip button");
    scoreForBlue();
    waitForReplayButton();
    const std::vector<BodyState> before = snapshot();
    const float timeScale = engine.clock().timeScale();
    ASSERT_TRUE(pressButton(engine.scene(), "replayButton"));
    engine.runFrames(30);
    ASSERT_TRUE(replay->playing());
    ASSERT_FALSE(pressable("replayButton")) << "the match's buttons are out of reach";
    if (byKey) {
      engine.input().tap(Key::Escape);
      engine.runFrames(1);  // the frame that reads the key steps no physics before it
    } else {
      engine.runSeconds(0.2);  // the skip button fades in
      ASSERT_TRUE(pressButton(engine.scene(), "replaySkipButton"));
    }
    EXPECT_FALSE(replay->playing());
    EXPECT_FALSE(engine.scene().find("goalReplayPanel"));
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(engine.clock().timeScale(), timeScale);
    EXPECT_FALSE(main->stoppedFlag) << "the back key skipped; it did not pause";
    ASSERT_TRUE(engine.runUntil([&] { return !main->goalWidgetEnable; }, 10.0));
    EXPECT_TRUE(main->redttacking);
    engine.runSeconds(3.0);  // into play again before the next goal
  }
  EXPECT_EQ(main->blueTeamScore, 2);
}

// The match after a replay plays as the same match without one: same seed, same goal, then the
// two run on side by side and stay the same body for body.
TEST_F(GoalReplayTest, TheMatchAfterAReplayIsTheMatchWithoutOne) {
  Engine twin(std::make_unique<MemoryPrefs>(), 1);
  GameScene twinBuilt = buildGameScene(twin);
  MainScript& twinMain = twinBuilt.mainObj->require<MainScript>();
  twin.runSeconds(0.25);
  twinMain.replaysToggleFunction();
  launchMatch(twinMain, MatchMode::OnePlayer);
  Rigidbody& twinBall = twinBuilt.ball->require<Rigidbody>();
  auto stepBoth = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      frame();
      twin.runFrames(1);
    }
  };
  stepBoth(150);
  for (auto* b : {built.ball, twinBuilt.ball}) b->transform().setPosition({0.3f, 1.0f, 8.4f});
  ball->setVelocity({0.0f, 0.0f, 6.0f});
  twinBall.setVelocity({0.0f, 0.0f, 6.0f});
  stepBoth(100);
  ASSERT_TRUE(main->goalWidgetEnable);
  ASSERT_TRUE(pressButton(engine.scene(), "replayButton"));
  ASSERT_TRUE(replay->playing());
  while (replay->playing()) engine.runFrames(1);
  stepBoth(600);  // the rest of the goal sequence, the red kick-off and play after it
  EXPECT_EQ(engine.clock().time(), twin.clock().time());
  const std::vector<Rigidbody*>& twinBodies =
      twin.scene().require("GoalReplay").require<GoalReplay>().bodies;
  ASSERT_EQ(bodies.size(), twinBodies.size());
  for (size_t i = 0; i < bodies.size(); ++i) {
    EXPECT_EQ(bodies[i]->position(), twinBodies[i]->position()) << bodies[i]->gameObject().name();
    EXPECT_EQ(bodies[i]->velocity(), twinBodies[i]->velocity()) << bodies[i]->gameObject().name();
  }
}

TEST_F(GoalReplayTest, NothingToShowBeforeAGoalAndNoButtonWithReplaysOff) {
  engine.runSeconds(1.0);
  EXPECT_FALSE(replay->play()) << "no goal yet";
  EXPECT_EQ(engine.clock().timeScale(), main->_timeScale);
  main->replaysToggleFunction();  // off
  scoreForBlue();
  for (int i = 0; i < 150; ++i) frame();
  EXPECT_FALSE(pressable("replayButton"));
}

TEST(GoalReplayBuffer, KeepsTheLastStepsAndBlendsBetweenThem) {
  ReplayBuffer buffer;
  buffer.allocate(2, 4);
  const size_t bytes = buffer.memoryBytes();
  EXPECT_EQ(buffer.push(0.0) != nullptr, true);
  for (int i = 1; i < 6; ++i) {
    RecordedPose* slot = buffer.push(i * 0.02);
    slot[0].position = Vec3(static_cast<float>(i), 0, 0);
    slot[1].position = Vec3(0, static_cast<float>(i), 0);
  }
  ASSERT_EQ(buffer.size(), 4u);  // steps 2 to 5: the oldest made way
  EXPECT_EQ(buffer.memoryBytes(), bytes) << "recording writes into what was allocated";
  EXPECT_NEAR(buffer.oldestTime(), 0.04, 1e-12);
  EXPECT_NEAR(buffer.newestTime(), 0.10, 1e-12);
  RecordedPose out[2];
  EXPECT_FALSE(buffer.sample(0.03, out)) << "before what is kept";
  EXPECT_FALSE(buffer.sample(0.11, out)) << "after it";
  ASSERT_TRUE(buffer.sample(0.07, out));
  EXPECT_NEAR(out[0].position.x, 3.5f, 1e-5f);
  EXPECT_NEAR(out[1].position.y, 3.5f, 1e-5f);
  ASSERT_TRUE(buffer.sample(0.10, out));
  EXPECT_EQ(out[0].position.x, 5.0f);
  EXPECT_EQ(buffer.firstAtOrAfter(0.061), 2u);
}

}  // namespace

// The replay button is big enough to find at a glance and stays in reach until the kick-off
// that follows the goal.
TEST_F(GoalReplayTest, TheReplayButtonIsLargeAndStaysUntilTheKickOff) {
  scoreForBlue();
  const double goal = engine.clock().time();
  for (int i = 0; i < 120 && !pressable("replayButton"); ++i) frame();
  const CanvasRect r = canvasRect(obj("replayButton").require<Widget>());
  EXPECT_GE(r.size.x, 240.0f);
  EXPECT_GE(r.size.y, 100.0f);
  auto onScreen = [&] {
    const CanvasRect now = canvasRect(obj("replayButton").require<Widget>());
    return pressable("replayButton") &&
           std::abs(now.center.x) + now.size.x * 0.5f <= kCanvasWidth * 0.5f;
  };
  for (int i = 0; i < 120 && !onScreen(); ++i) frame();
  // The banner holds 3.2 s of game time and the kick-off follows half a second later.
  while (engine.clock().time() < goal + 3.6) {
    frame();
    ASSERT_TRUE(onScreen()) << "gone " << engine.clock().time() - goal << " s after the goal";
  }
  while (engine.clock().time() < goal + 6.0) frame();
  EXPECT_FALSE(onScreen()) << "it leaves once the kick-off is under way";
}
