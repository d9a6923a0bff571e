/*
 * Checks the tween engine against a real Engine whose frames the tests step by hand, and then the
 * animation curves and easing functions by themselves. A test starts tweens through TweenEngine,
 * keeps the returned TweenHandle, advances with runFrames and compares the animated value with
 * what the elapsed time predicts. Sixty frames make one second, so the frame counts are durations:
 * 15 frames are 0.25 s. Nothing moves between runFrames calls, except that a tween of zero length
 * applies its end value when it is created. The curve and ease tests need no engine, since they
 * call pure functions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"

using namespace tv;

namespace {

// An empty component, here because a routine is started on a component and the test needs one to
// run its wait.
struct Host : ComponentT<Host> {};

// The coroutine keeps references to `frame` and `clock` across its suspension, so both must
// outlive the wait. The caller's local qualifies because the routine resumes only while that test
// runs frames.
Routine markAfter(double seconds, uint64_t& frame, const Clock& clock) {
  co_await WaitSeconds{seconds};
  frame = clock.frameCount();
}

class TweenTest : public ::testing::Test {
 protected:
  // Must stay the first member: the two references below are bound from it during construction.
  // Each test gets a new fixture, so time scale, objects and tweens do not carry over from one
  // test to another.
  Engine engine{std::make_unique<MemoryPrefs>()};
  Scene& scene = engine.scene();
  TweenEngine& tweens = engine.tweens();
};

TEST_F(TweenTest, FloatTweenLandsOnItsEndValueWhenAWaitOfTheSameLengthEnds) {
  // Starts outside the tween's range of 2 to 10, so a setter that never ran cannot pass for a
  // result.
  float value = -1.0f;
  int sets = 0;
  int completions = 0;
  uint64_t completedFrame = 0;
  TweenHandle h = tweens.tweenFloat(2.0f, 10.0f, 0.5f, [&](float v) {
    value = v;
    ++sets;
  });
  h.onComplete([&] {
    ++completions;
    completedFrame = engine.clock().frameCount();
  });
  uint64_t waitedFrame = 0;
  Host& host = scene.create("host").addComponent<Host>();
  // The wait starts before any frame has run, as the tween does, so both measure the same 0.5 s
  // and must end in the same frame.
  host.startRoutine("wait", markAfter(0.5, waitedFrame, engine.clock()));

  engine.runFrames(15);                            // a quarter of a second: half way in time
  // Half the time under out-quad gives 1 - 0.5 * 0.5 = 0.75 of the way, so 2 + 8 * 0.75 = 8. A
  // linear default would give 6.
  EXPECT_NEAR(value, 2.0f + 8.0f * 0.75f, 0.05f);  // the library's default easing is out-quad
  EXPECT_TRUE(h.isActive());

  engine.runFrames(20);
  EXPECT_EQ(value, 10.0f);
  EXPECT_FALSE(h.isActive());
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(completedFrame, waitedFrame);
  // Both frame numbers start at 0, so the equality above would also hold if neither the callback
  // nor the wait had ever run.
  EXPECT_NE(completedFrame, 0u);

  const int setsAtEnd = sets;
  engine.runFrames(10);
  EXPECT_EQ(sets, setsAtEnd);
  EXPECT_EQ(value, 10.0f);
}

TEST_F(TweenTest, KillStopsWhereItStands) {
  float value = 0.0f;
  bool completed = false;
  TweenHandle h = tweens.tweenFloat(
      0.0f, 1.0f, 1.0f, [&](float v) { value = v; }, Ease::Linear);
  h.onComplete([&] { completed = true; });
  engine.runFrames(30);
  const float standing = value;
  EXPECT_NEAR(standing, 0.5f, 0.02f);

  h.kill();
  EXPECT_FALSE(h.isActive());
  // With the 30 frames before, this goes to 2 s, well past the tween's 1 s, so a kill that only
  // paused it or still reported completion would show.
  engine.runFrames(90);
  EXPECT_EQ(value, standing);
  EXPECT_FALSE(completed);
  h.kill();  // harmless once ended
}

TEST_F(TweenTest, GameTimeTweensFollowTheTimeScaleRealTimeOnesDoNot) {
  struct Case {
    TimeMode mode;
    float scale;
    int frames;
    float expected;
  };
  // Progress is frames / 60 * scale / 0.5 for game time, and the same without the scale for real
  // time. Game time at scale 0.5 needs 30 frames: 0.5 s * 0.5 = 0.25 s, half of the tween. At
  // scale 0 the expected 0.0 differs from the initial -1, so the setter must still be called with
  // the start value.
  const Case cases[] = {
      {TimeMode::Game, 1.0f, 15, 0.5f}, {TimeMode::Game, 0.0f, 15, 0.0f},
      {TimeMode::Real, 0.0f, 15, 0.5f}, {TimeMode::Game, 0.5f, 30, 0.5f},
      {TimeMode::Real, 0.5f, 15, 0.5f},
  };
  for (const Case& c : cases) {
    engine.clock().setTimeScale(c.scale);
    float value = -1.0f;
    tweens
        .tweenFloat(
            0.0f, 1.0f, 0.5f, [&](float v) { value = v; }, Ease::Linear)
        .setTimeMode(c.mode);
    engine.runFrames(c.frames);
    EXPECT_NEAR(value, c.expected, 0.02f)
        << "real=" << (c.mode == TimeMode::Real) << " scale=" << c.scale;
    // The setter holds a reference to this pass's `value`, and the tween is only half done. Left
    // running, it would write to a dead variable in the next pass.
    tweens.killAll();
  }
}

TEST_F(TweenTest, PausePanelButtonsMoveAlongTheirCurveInRealTime) {
  GameObject& button = scene.create("resumeButton");
  button.addComponent<Button>();
  button.transform().setLocalPosition({0, 537, 0});
  // Most of the way after half the time, then settling.
  const AnimationCurve easeIn{
      {0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 0.8f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}};
  engine.clock().setTimeScale(0.0f);
  tweens.uiPosition(button, {0, 97, 0}, 0.4f, &easeIn).setTimeMode(TimeMode::Real);

  engine.runFrames(12);  // 0.2 s
  // 0.2 s of 0.4 s is curve time 0.5, where the middle key gives 0.8. The drop is 537 - 97 = 440,
  // so y is 537 - 352 = 185.
  EXPECT_NEAR(button.transform().localPosition().y, 537.0f - 0.8f * 440.0f, 1.0f);
  // 25 frames in all are about 0.417 s, just past the 0.4 s duration, so the exact target is due.
  engine.runFrames(13);
  EXPECT_EQ(button.transform().localPosition(), Vec3(0, 97, 0));
}

TEST_F(TweenTest, StartingAUiTweenReplacesTheRunningOneOfItsKindFromTheCurrentValue) {
  GameObject& panel = scene.create("InGamePanel");
  Panel& p = panel.addComponent<Panel>();
  p.alpha = 0.0f;
  TweenHandle moving = tweens.uiPosition(panel, {0, 100, 0}, 1.0f);
  TweenHandle first = tweens.uiAlpha(panel, 1.0f, 1.0f);
  engine.runFrames(30);
  EXPECT_NEAR(p.alpha, 0.5f, 0.02f);
  const float current = p.alpha;

  TweenHandle second = tweens.uiAlpha(panel, 0.0f, 1.0f);
  EXPECT_FALSE(first.isActive());
  EXPECT_TRUE(second.isActive());
  EXPECT_TRUE(moving.isActive());  // another kind is left alone
  engine.runFrames(1);
  EXPECT_NEAR(p.alpha, current, 0.02f);  // no jump back to where the first began
  engine.runFrames(29);
  // The second tween has now run 30 of its 60 frames from `current` to 0, which leaves half: about
  // 0.25.
  EXPECT_NEAR(p.alpha, current * 0.5f, 0.02f);
  // 30 + 1 + 29 frames complete the one-second move, which shows that replacing the alpha tween
  // did not disturb it.
  EXPECT_EQ(panel.transform().localPosition(), Vec3(0, 100, 0));

  // A tween of the tweening library is not a UI tweener and does not replace one.
  TweenHandle ui = tweens.uiAlpha(panel, 1.0f, 1.0f);
  TweenHandle group = tweens.fade(p, 0.0f, 1.0f);
  EXPECT_TRUE(ui.isActive());
  EXPECT_TRUE(group.isActive());
}

TEST_F(TweenTest, UiTweensOfEachKindReachTheirTargets) {
  GameObject& o = scene.create("sprite");
  Sprite& s = o.addComponent<Sprite>();
  tweens.uiScale(o, {2, 2, 2}, 0.1f);
  tweens.uiAlpha(o, 0.0f, 0.1f);
  tweens.uiColor(o, {0, 1, 0, 1}, 0.1f);
  // A frame is a sixth of these 0.1 s tweens, about 0.17 of progress, so the 0.06 tolerance does
  // not forgive being one frame off.
  engine.runFrames(3);  // half way, linear by default
  EXPECT_NEAR(o.transform().localScale().x, 1.5f, 0.06f);
  EXPECT_NEAR(s.color.r, 0.5f, 0.06f);
  engine.runFrames(5);
  EXPECT_EQ(o.transform().localScale(), Vec3(2, 2, 2));
  EXPECT_EQ(s.alpha, 0.0f);
  // The colour keeps its own alpha of 1 although the alpha tween took `s.alpha` to 0: the two are
  // separate fields, and the two tweens run side by side.
  EXPECT_EQ(s.color, Color(0, 1, 0, 1));

  GameObject& bare = scene.create("bare");
  EXPECT_FALSE(tweens.uiAlpha(bare, 0.0f, 0.1f).isActive());  // nothing to fade
}

TEST_F(TweenTest, AnInstantTweenShowsItsEndAtOnceAndCompletesAtTheNextUpdate) {
  GameObject& flag = scene.create("flag");
  flag.transform().setLocalPosition({50, 50, 0});
  bool done = false;
  // The callback is attached after the tween has been created, so completing inside uiPosition
  // would come too early for it. Waiting for the next update lets the chained onComplete be heard.
  tweens.uiPosition(flag, {0, 1, 0}, 0.0f).onComplete([&] { done = true; });
  EXPECT_EQ(flag.transform().localPosition(), Vec3(0, 1, 0));
  EXPECT_FALSE(done);
  engine.runFrames(1);
  EXPECT_TRUE(done);
}

TEST_F(TweenTest, ShakeStaysWithinItsStrengthAndReturnsToTheStart) {
  struct Case {
    float duration;
    Vec3 strength;
    int vibrato;
    float randomness;
    bool fadeOut;
  };
  const Case cases[] = {
      {1.35f, {1, 1, 1}, 12, 10.0f, true},  // the goal shake
      {0.2f, {0.5f, 0.5f, 0.5f}, 6, 10.0f, true},
      {1.0f, {1, 0.5f, 0}, 10, 90.0f, true},
      {1.0f, {0, 2, 0}, 10, 90.0f, false},
  };
  for (const Case& c : cases) {
    GameObject& cam = scene.create("Main Camera");
    // Not the origin, so the shake has to be an offset from where the camera stands and has to
    // return there.
    const Vec3 start{1, 2, 3};
    cam.transform().setLocalPosition(start);
    TweenHandle h = tweens.shakePosition(cam.transform(), c.duration, c.strength, c.vibrato,
                                         c.randomness, c.fadeOut);
    float furthest = 0.0f, earlyFurthest = 0.0f, lateFurthest = 0.0f;
    int frames = 0;
    // The frame limit stops the loop if a shake never ends; the longest case needs about 81
    // frames.
    while (h.isActive() && frames < 1000) {
      engine.runFrames(1);
      ++frames;
      const Vec3 d = cam.transform().localPosition() - start;
      // The limit holds per axis, so an axis of strength 0 must not move at all beyond rounding.
      for (int i = 0; i < 3; ++i) EXPECT_LE(std::abs(d[i]), c.strength[i] + 1e-4f) << "axis " << i;
      const float dist = glm::length(d);
      const float t = frames / 60.0f / c.duration;
      furthest = std::max(furthest, dist);
      if (t <= 0.5f) earlyFurthest = std::max(earlyFurthest, dist);
      if (t >= 0.75f) lateFurthest = std::max(lateFurthest, dist);
    }
    EXPECT_FALSE(h.isActive());
    EXPECT_EQ(cam.transform().localPosition(), start) << "duration " << c.duration;
    // The smallest strength that is not zero; 9 stands in for a zero axis so that it never wins.
    // For {1, 0.5, 0} this is 0.5, and the shake must get further than 0.15 from the start.
    const float smallest =
        std::min({c.strength.x > 0 ? c.strength.x : 9.0f, c.strength.y > 0 ? c.strength.y : 9.0f,
                  c.strength.z > 0 ? c.strength.z : 9.0f});
    EXPECT_GT(furthest, 0.3f * smallest);
    if (c.fadeOut) {
      EXPECT_LT(lateFurthest, earlyFurthest);
    }
    engine.runFrames(5);
    EXPECT_EQ(cam.transform().localPosition(), start);
    scene.destroy(cam);
    engine.runFrames(1);
  }
}

TEST_F(TweenTest, ShakeSwingsBackAndForthVibratoTimesPerSecond) {
  GameObject& cam = scene.create("cam");
  tweens.shakePosition(cam.transform(), 1.0f, {0, 1, 0}, 10, 10.0f, false);
  int reversals = 0;
  float lastY = 0.0f, lastStep = 0.0f;
  for (int i = 0; i < 70; ++i) {
    engine.runFrames(1);
    const float y = cam.transform().localPosition().y;
    const float step = y - lastY;
    if (step * lastStep < 0.0f) ++reversals;
    // A frame without movement keeps the last real direction, so a pause at a turning point does
    // not hide the reversal.
    if (step != 0.0f) lastStep = step;
    lastY = y;
  }
  // Ten swings make nine turns between them.
  EXPECT_GE(reversals, 8);
  EXPECT_LE(reversals, 10);
}

TEST_F(TweenTest, ADestroyedTargetEndsItsTweensWithoutTouchingIt) {
  GameObject& doomed = scene.create("doomed");
  doomed.addComponent<Panel>();
  GameObject& kept = scene.create("kept");
  int doomedSets = 0;
  TweenHandle move = tweens.localMove(doomed.transform(), {5, 0, 0}, 1.0f);
  TweenHandle shake = tweens.shakePosition(doomed.transform(), 1.0f, {1, 1, 1});
  TweenHandle alpha = tweens.uiAlpha(doomed, 0.0f, 1.0f);
  // The lambda names no object, so setTarget is what ties this tween to `doomed` and ends it with
  // the object.
  TweenHandle value = tweens.tweenFloat(0, 1, 1.0f, [&](float) { ++doomedSets; }).setTarget(doomed);
  TweenHandle other = tweens.localMove(kept.transform(), {5, 0, 0}, 1.0f, Ease::Linear);
  engine.runFrames(5);
  const int setsBefore = doomedSets;

  scene.destroy(doomed);
  engine.runFrames(2);  // freed at the end of the first frame
  EXPECT_FALSE(move.isActive());
  EXPECT_FALSE(shake.isActive());
  EXPECT_FALSE(alpha.isActive());
  EXPECT_FALSE(value.isActive());
  EXPECT_LE(doomedSets, setsBefore + 1);  // at most the frame in which it was still there
  EXPECT_TRUE(other.isActive());
  engine.runFrames(60);
  EXPECT_EQ(kept.transform().localPosition(), Vec3(5, 0, 0));
  // The ended tweens must also leave the engine's count, not merely report inactive through their
  // handles.
  EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
  float a = 0.0f, b = 0.0f;
  TweenHandle second;
  tweens.tweenFloat(0, 1, 0.1f, [&](float v) { a = v; }).onComplete([&] {
    second = tweens.tweenFloat(0, 1, 0.1f, [&](float v) { b = v; });
    tweens.killAll();  // reaches tweens made before this call only
  });
  // A third of a second covers both 0.1 s tweens in a row, so `b` would have reached 1 had killAll
  // missed the second one.
  engine.runFrames(20);
  EXPECT_EQ(a, 1.0f);
  EXPECT_FALSE(second.isActive());
  EXPECT_EQ(b, 0.0f);
}

TEST_F(TweenTest, KillByTargetStopsOnlyThatObjectsTweens) {
  GameObject& a = scene.create("a");
  GameObject& b = scene.create("b");
  TweenHandle ha1 = tweens.localMove(a.transform(), {1, 0, 0}, 1.0f);
  TweenHandle ha2 = tweens.uiScale(a, {2, 2, 2}, 1.0f);
  TweenHandle hb = tweens.localMove(b.transform(), {1, 0, 0}, 1.0f);
  // Returns how many tweens it stopped. The move was started on the transform and the scale on the
  // object, yet both count as tweens of `a`.
  EXPECT_EQ(tweens.kill(a), 2);
  EXPECT_FALSE(ha1.isActive());
  EXPECT_FALSE(ha2.isActive());
  EXPECT_TRUE(hb.isActive());
}

TEST(AnimationCurveTest, EvaluatesHermiteSegmentsAndHoldsBeyondTheEnds) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    AnimationCurve curve;
    float time;
    float expected;
  };
  // A key is time, value, in tangent, out tangent. Flat ends give 3t² - 2t³, at a quarter 0.1875 -
  // 0.03125 = 0.15625. An out tangent of 2 adds 0.125 * 2 = 0.25 to the 0.5 of the flat curve at
  // the middle, so 0.75. A NaN time yields the first key's value.
  const Case cases[] = {
      {"empty", AnimationCurve{}, 0.5f, 0.0f},
      {"one key", AnimationCurve{{0.3f, 7.0f, 1.0f, 1.0f}}, 5.0f, 7.0f},
      {"linear at a key", AnimationCurve::linear(), 1.0f, 1.0f},
      {"linear between", AnimationCurve::linear(), 0.25f, 0.25f},
      {"linear scaled", AnimationCurve::linear(0, 10, 2, 20), 1.0f, 15.0f},
      {"flat ends, middle", AnimationCurve::easeInOut(), 0.5f, 0.5f},
      {"flat ends, quarter", AnimationCurve::easeInOut(), 0.25f, 0.15625f},
      {"out tangent 2", AnimationCurve{{0, 0, 0, 2}, {1, 1, 0, 0}}, 0.5f, 0.75f},
      {"before first", AnimationCurve{{1, 3, 0, 0}, {2, 5, 0, 0}}, -4.0f, 3.0f},
      {"after last", AnimationCurve{{1, 3, 0, 0}, {2, 5, 0, 0}}, 9.0f, 5.0f},
      {"middle key", AnimationCurve{{0, 0, 0, 0}, {0.5f, 0.8f, 0, 0}, {1, 1, 0, 0}}, 0.5f, 0.8f},
      {"keys given out of order", AnimationCurve{{1, 1, 0, 0}, {0, 0, 0, 0}}, 0.5f, 0.5f},
      {"infinite tangent is a step", AnimationCurve{{0, 2, 0, inf}, {1, 4, 0, 0}}, 0.9f, 2.0f},
      {"not a number", AnimationCurve::linear(0, 3, 1, 4), nan, 3.0f},
      {"key at a NaN time ignored", AnimationCurve{{nan, 9, 0, 0}, {0, 1, 0, 0}}, 0.0f, 1.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.curve.evaluate(c.time), c.expected, 1e-5f) << c.what;
}

TEST(EaseTest, EveryEaseRunsFromZeroToExactlyOne) {
  // Written out by hand: an ease missing from this list is not tested here.
  const Ease all[] = {Ease::Linear,   Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad,
                      Ease::InCubic,  Ease::OutCubic,  Ease::InOutCubic, Ease::InSine,
                      Ease::OutSine,  Ease::InOutSine, Ease::InBack,     Ease::OutBack,
                      Ease::InOutBack};
  for (Ease e : all) {
    EXPECT_NEAR(applyEase(e, 0.0f), 0.0f, 1e-6f) << static_cast<int>(e);
    // Exact, unlike the start, because a finished tween must land on its end value without a
    // rounding error.
    EXPECT_EQ(applyEase(e, 1.0f), 1.0f) << static_cast<int>(e);
    EXPECT_EQ(applyEase(e, 3.0f), 1.0f);  // clamped
    // Continuous through the middle, where the in-out eases switch halves.
    EXPECT_NEAR(applyEase(e, 0.4999f), applyEase(e, 0.5001f), 5e-3f) << static_cast<int>(e);
  }
  EXPECT_NEAR(applyEase(Ease::InQuad, 0.5f), 0.25f, 1e-6f);
  EXPECT_NEAR(applyEase(Ease::OutQuad, 0.5f), 0.75f, 1e-6f);
  // Clamping applies to the time, not to the result: the back eases may leave the range 0 to 1 on
  // the way.
  EXPECT_GT(applyEase(Ease::OutBack, 0.7f), 1.0f);  // overshoots before settling
  EXPECT_LT(applyEase(Ease::InBack, 0.2f), 0.0f);
}

}  // namespace
