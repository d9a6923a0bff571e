// Scripted walks: the step format, the messages of bad lines and failed steps, and a walk over
// the real scene.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/app_game.h"
#include "platform/prefs.h"
#include "platform/script_walk.h"
#include "support/GameFixture.h"
#include "support/TempDir.h"

using namespace tv;

namespace {

TEST(WalkScript, ReadsEveryStepAndSkipsCommentsAndBlankLines) {
  std::vector<WalkStep> steps;
  std::string error;
  ASSERT_TRUE(
      parseWalk("# to the outfit screen\n\npress onePlayerButton  # by touch\n"
                "key Escape\nkey enter\nkey 1\nwait 0.5\nshot out/menu.png\n"
                "expect blueCustPanel\n",
                &steps, &error))
      << error;
  // One press, three keys, a wait, a shot and an expect. The comment after the press is cut off
  // and not read as a second argument.
  ASSERT_EQ(steps.size(), 7u);
  EXPECT_EQ(steps[0].kind, WalkStep::Kind::Press);
  EXPECT_EQ(steps[0].name, "onePlayerButton");
  // Comment and blank lines give no step but are still counted, so that messages point to the line
  // in the script.
  EXPECT_EQ(steps[0].line, 3);
  EXPECT_EQ(steps[1].key, Key::Escape);
  // The script's enter is the key code Return.
  EXPECT_EQ(steps[2].key, Key::Return);
  EXPECT_EQ(steps[3].key, Key::Num1);
  EXPECT_EQ(steps[4].kind, WalkStep::Kind::Wait);
  EXPECT_DOUBLE_EQ(steps[4].seconds, 0.5);
  // The picture's path is held in the same field as a button's name.
  EXPECT_EQ(steps[5].name, "out/menu.png");
  EXPECT_EQ(steps[6].kind, WalkStep::Kind::Expect);
}

TEST(WalkScript, ABadLineIsNamedByItsNumber) {
  struct Case {
    const char* text;
    const char* message;
  };
  // One bad line refuses the whole script, even after a good one. The number has to fill its
  // argument, so 2s fails just as a word does, and a negative wait is refused too.
  const Case cases[] = {
      {"press a\njump b\n", "line 2: unknown step \"jump\""},
      {"\n\npress\n", "line 3: \"press\" needs an argument"},
      {"key Hyper\n", "line 1: no key called \"Hyper\""},
      {"wait soon\n", "line 1: wait wants seconds"},
      {"wait -1\n", "line 1: wait wants seconds"},
      {"wait 2s\n", "line 1: wait wants seconds"},
      {"press a b\n", "line 1: one argument after \"press\""},
      {"until a\n", "line 1: until wants a name and seconds"},
      {"until a soon\n", "line 1: until wants seconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<WalkStep> steps;
    std::string error;
    EXPECT_FALSE(parseWalk(c.text, &steps, &error));
    // Searching backwards from position 0 can match only at the start, so the message may go on
    // after the expected text.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
}

class Walk : public tv::testing::GameFixture {
 protected:
  ScriptWalker::State run(const std::string& text, ScriptWalker::Shooter shoot = {}) {
    std::vector<WalkStep> steps;
    std::string error;
    // This function returns a value, and a fatal assertion works only in one returning void. A
    // script that fails to parse is therefore reported and the walk still runs.
    EXPECT_TRUE(parseWalk(text, &steps, &error)) << error;
    walker = std::make_unique<ScriptWalker>(std::move(steps), std::move(shoot));
    return runWalk(engine, *walker);
  }
  // Kept beyond run so that a test can read the error after the walk has ended. The next run
  // replaces it.
  std::unique_ptr<ScriptWalker> walker;
};

TEST_F(Walk, AFailedStepStopsTheWalkNamingItsLine) {
  launch();
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"expect onePlayerButton\nexpect blueCustPanel\npress onePlayerButton\n",
       "line 2: expected \"blueCustPanel\" on screen"},
      {"press noSuchButton\n", "line 1: no button \"noSuchButton\""},
      // The pause button exists but is not on screen in the menu.
      {"press pauseButton\n", "line 1: no button \"pauseButton\""},
      {"shot /no/such/dir/x.png\n", "line 1: cannot write /no/such/dir/x.png"},
      {"until blueCustPanel 0.5\n", "line 1: \"blueCustPanel\" did not show"},
      {"absent blueCustPanel\nabsent onePlayerButton\n",
       "line 2: \"onePlayerButton\" is on screen, but it should not be"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(run(c.text, [](const std::string&) { return false; }), ScriptWalker::State::Failed);
    EXPECT_EQ(walker->error().rfind(c.message, 0), 0u) << walker->error();
  }
  EXPECT_FALSE(main->redCostimizeEnable);  // the walk stopped before the press after the failure
}

TEST_F(Walk, UntilGoesOnOnceTheObjectShows) {
  launch();
  const double start = engine.clock().time();
  EXPECT_EQ(run("press onePlayerButton\nuntil blueCustPanel 5\nexpect blueCustPanel\n"),
            ScriptWalker::State::Done)
      << walker->error();
  EXPECT_LT(engine.clock().time() - start, 1.0) << "it went on without waiting the whole limit";
}

TEST_F(Walk, DownHoldsAKeyUntilUp) {
  launch();
  std::vector<bool> held;
  std::vector<WalkStep> steps;
  std::string error;
  ASSERT_TRUE(parseWalk("down s\nwait 0.3\nup s\nwait 0.1\n", &steps, &error)) << error;
  EXPECT_EQ(steps[0].kind, WalkStep::Kind::KeyDown);
  EXPECT_EQ(steps[2].kind, WalkStep::Kind::KeyUp);
  EXPECT_EQ(steps[0].key, Key::S);
  ScriptWalker w(std::move(steps));
  while (w.step(engine, Engine::kHeadlessFrame) == ScriptWalker::State::Running) {
    engine.frame(Engine::kHeadlessFrame);
    held.push_back(engine.input().getKey(Key::S));
  }
  ASSERT_GT(held.size(), 20u);
  EXPECT_TRUE(held[10]);  // held through the wait, not tapped
  EXPECT_FALSE(held.back());
}

TEST_F(Walk, WaitsCountGameTimeAndRealTimeWhilePaused) {
  launch();
  const double start = engine.clock().time();
  EXPECT_EQ(run("wait 1.0\n"), ScriptWalker::State::Done);
  // The tolerance is three frames of 1/60 s, as a wait can end only on a frame.
  EXPECT_NEAR(engine.clock().time() - start, 1.0, 0.05);
  // Paused, game time stands still; the walk still ends.
  engine.clock().setTimeScale(0.0f);
  // At scale 0 a wait that counted game time alone would never end, so this one has to go by real
  // time.
  EXPECT_EQ(run("wait 0.5\n"), ScriptWalker::State::Done);
  engine.clock().setTimeScale(1.0f);
  std::vector<std::string> shots;
  EXPECT_EQ(run("shot a.png\nshot b.png\n",
                [&](const std::string& f) {
                  shots.push_back(f);
                  // True tells the walker that the picture was written, so it goes on to the next
                  // shot.
                  return true;
                }),
            ScriptWalker::State::Done);
  EXPECT_EQ(shots, (std::vector<std::string>{"a.png", "b.png"}));
}

TEST(WalkApp, TheGameRefusesABadWalkBeforeOpeningAWindow) {
  tv::testing::TempDir dir;
  const std::string file = (dir.path() / "walk.txt").string();
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before the game reads it.
  std::ofstream(file) << "press onePlayerButton\nwait 0.5\nexpekt blueCustPanel\n";
  // Holds a pointer into file, which has to outlive the parsing.
  const char* argv[] = {"trelvado", "--script", file.c_str()};
  AppOptions options;
  std::string error;
  // The arguments themselves are fine: the script is read and refused only in open.
  ASSERT_TRUE(parseArgs(3, const_cast<char**>(argv), &options, &error)) << error;
  GameApp app(options, std::make_unique<MemoryPrefs>());
  EXPECT_FALSE(app.open(&error));
  EXPECT_NE(error.find(file + ": line 3: unknown step \"expekt\""), std::string::npos) << error;

  const char* missing[] = {"trelvado", "--script", "/no/such/walk.txt"};
  // The same options are filled again, and the new script path takes the place of the first.
  ASSERT_TRUE(parseArgs(3, const_cast<char**>(missing), &options, &error));
  GameApp none(options, std::make_unique<MemoryPrefs>());
  EXPECT_FALSE(none.open(&error));
  // A script that cannot be read also stops open, with a message that names the path.
  EXPECT_NE(error.find("cannot read the script /no/such/walk.txt"), std::string::npos) << error;
}

}  // namespace
