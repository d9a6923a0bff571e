/*
 * Checks how coroutines started on a component wait, nest and stop as the engine steps its frames.
 * The small routines push a word into a log before and after their waits, so the order of the
 * words shows how far each one got. The fixture holds an engine on in-memory preferences with one
 * object and one component; a test starts routines there, steps the engine and compares the log.
 * The routines keep a reference to the log across their waits, so it must live as long as they can
 * resume.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"

using namespace tv;

namespace {

// Records its own frame calls, so a routine that logs into the same trace shows where in the frame
// it resumes.
struct Host : ComponentT<Host> {
  std::vector<std::string> trace;
  void update() override { trace.push_back("update"); }
  void lateUpdate() override { trace.push_back("late"); }
};

Routine waitGame(std::vector<std::string>& log, double s) {
  log.push_back("begin");
  co_await WaitSeconds{s};
  log.push_back("end");
}

Routine waitReal(std::vector<std::string>& log, double s) {
  log.push_back("begin");
  co_await WaitRealSeconds{s};
  log.push_back("end");
}

Routine inner(std::vector<std::string>& log) {
  log.push_back("inner-begin");
  co_await NextFrame{};
  log.push_back("inner-end");
}

Routine outer(std::vector<std::string>& log) {
  log.push_back("outer-begin");
  // The inner routine starts at once, in the same step, and the outer one goes on when it has
  // finished.
  co_await inner(log);
  log.push_back("outer-end");
}

Routine framePhases(std::vector<std::string>& log) {
  co_await NextFrame{};
  log.push_back("frame-routine");
  co_await EndOfFrame{};
  log.push_back("end-of-frame");
}

class RoutineTest : public ::testing::Test {
 protected:
  Engine engine{std::make_unique<MemoryPrefs>()};
  GameObject& obj = engine.scene().create("host");
  Host& host = obj.addComponent<Host>();
  std::vector<std::string> log;

  // Real seconds until the routine logged "end".
  double secondsUntilEnd() {
    // Measured on the real clock whatever the time scale. A routine that never ends stops the wait
    // after 30 s, far beyond what the cases expect.
    const double t0 = engine.clock().realTime();
    engine.runUntil([&] { return !log.empty() && log.back() == "end"; }, 30.0);
    return engine.clock().realTime() - t0;
  }
};

TEST_F(RoutineTest, FirstStepRunsAtOnce) {
  host.startRoutine("w", waitGame(log, 1.0));
  ASSERT_EQ(log, std::vector<std::string>{"begin"});
}

TEST_F(RoutineTest, GameTimeWaitsStretchWithTheTimeScaleRealTimeWaitsDoNot) {
  struct Case {
    bool real;
    float scale;
    double expected;
  };
  // A game wait of 1 s takes 1 / scale real seconds: 2 at 0.5 and 4 at 0.25. The real wait takes 1
  // s even at scale zero. The tolerance is two frames at 60 per second.
  for (Case c : {Case{false, 1.0f, 1.0}, Case{false, 0.5f, 2.0}, Case{false, 0.25f, 4.0},
                 Case{true, 0.5f, 1.0}, Case{true, 0.0f, 1.0}}) {
    log.clear();
    engine.clock().setTimeScale(c.scale);
    host.startRoutine("w", c.real ? waitReal(log, 1.0) : waitGame(log, 1.0));
    EXPECT_NEAR(secondsUntilEnd(), c.expected, 2.0 / 60.0)
        << "real=" << c.real << " scale=" << c.scale;
  }
}

TEST_F(RoutineTest, GameTimeWaitsFreezeAtTimeScaleZero) {
  engine.clock().setTimeScale(0.0f);
  host.startRoutine("w", waitGame(log, 0.1));
  engine.runSeconds(5.0);
  EXPECT_EQ(log.back(), "begin");
  engine.clock().setTimeScale(1.0f);
  engine.runSeconds(0.2);
  EXPECT_EQ(log.back(), "end");
}

TEST_F(RoutineTest, StoppingANameStopsEveryInstanceAndOnlyThatName) {
  std::vector<std::string> other;
  host.startRoutine("lock", waitGame(log, 0.5));
  host.startRoutine("lock", waitGame(log, 0.5));
  host.startRoutine("other", waitGame(other, 0.5));
  EXPECT_TRUE(host.isRoutineRunning("lock"));
  host.stopRoutine("lock");
  EXPECT_FALSE(host.isRoutineRunning("lock"));
  engine.runSeconds(1.0);
  // Two begins and no end: both routines of that name were dropped in mid-wait.
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "begin"}));
  EXPECT_EQ(other.back(), "end");
}

TEST_F(RoutineTest, StoppingByHandleStopsOnlyThatInstance) {
  RoutineHandle first = host.startRoutine("w", waitGame(log, 0.5));
  host.startRoutine("w", waitGame(log, 0.5));
  host.stopRoutine(first);
  engine.runSeconds(1.0);
  // Both began and one ended, so the second survived although it shares the name.
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "begin", "end"}));
}

TEST_F(RoutineTest, ADestroyedOrDeactivatedOwnerNeverResumes) {
  host.startRoutine("w", waitGame(log, 0.2));
  GameObject& other = engine.scene().create("other");
  Host& second = other.addComponent<Host>();
  std::vector<std::string> log2;
  second.startRoutine("w", waitGame(log2, 0.2));
  engine.scene().destroy(obj);
  other.setActive(false);
  engine.runSeconds(1.0);
  EXPECT_EQ(log.back(), "begin");
  EXPECT_EQ(log2.back(), "begin");
  // Neither routine is merely suspended: the engine no longer counts them as running.
  EXPECT_EQ(engine.routines().runningCount(), 0u);
}

TEST_F(RoutineTest, AwaitedRoutineRunsInsideItsCaller) {
  host.startRoutine("o", outer(log));
  EXPECT_EQ(log, (std::vector<std::string>{"outer-begin", "inner-begin"}));
  // One frame finishes both: the inner routine's end lets the outer one continue in that same
  // frame.
  engine.runFrames(1);
  EXPECT_EQ(log,
            (std::vector<std::string>{"outer-begin", "inner-begin", "inner-end", "outer-end"}));
}

TEST_F(RoutineTest, FrameAndEndOfFrameWaitsResumeInTheirPhases) {
  engine.runFrames(1);  // host has started
  host.trace.clear();
  // The routine gets the host's own trace, so its words fall between the host's. NextFrame resumes
  // after update and before lateUpdate, EndOfFrame after both.
  host.startRoutine("p", framePhases(host.trace));
  engine.runFrames(1);
  EXPECT_EQ(host.trace,
            (std::vector<std::string>{"update", "frame-routine", "late", "end-of-frame"}));
}

TEST_F(RoutineTest, FlagLockClearsWaitsAndSets) {
  bool flag = true;
  host.startRoutine("lock", flagLock(flag, 0.75));
  EXPECT_FALSE(flag);
  // The lock lasts 0.75 s: still closed at 0.7 s, open again at 0.8 s.
  engine.runSeconds(0.7);
  EXPECT_FALSE(flag);
  engine.runSeconds(0.1);
  EXPECT_TRUE(flag);
}

}  // namespace
