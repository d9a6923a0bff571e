// MY REPLAYS over the real scene: a goal saved from its replay panel, listed with the clips that
// cannot be read, played back at full and half speed with the recorded poses, deleted; and the
// clip file itself: read back to the stored precision, refused when foreign, damaged or newer,
// and kept to a bounded number.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "match/MatchLaunch.h"
#include "platform/physics3d.h"
#include "platform/ui.h"
#include "presentation/GoalClip.h"
#include "presentation/GoalReplay.h"
#include "presentation/MyReplays.h"
#include "support/GameFixture.h"
#include "support/TempDir.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

// Reads the bytes unchanged in binary mode; a file that cannot be opened gives an empty string.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces what the file held. The stream is a temporary, so it is flushed and closed before the
// function returns and the next reader finds the whole content.
void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// A clip of bodies moving on curves, as play does.
GoalClip madeClip(int64_t second, std::size_t bodies = 5, std::size_t steps = 150) {
  GoalClip c;
  c.savedAt.utcTicks = second * DateTime::kTicksPerSecond;
  c.blueScore = 2;
  c.redScore = 1;
  c.bodies = bodies;
  c.goalAt = 2.0f;
  // Poses go in step by step, with the bodies of one step side by side: with 5 bodies, body 2 of
  // step 100 is at index 502.
  for (std::size_t t = 0; t < steps; ++t)
    for (std::size_t b = 0; b < bodies; ++b) {
      // Each body runs one unit ahead of the one before it, so bodies mixed up in the file would
      // show as wrong poses. Step 100 of body 2 gives s = 2 + 2 = 4, which puts z at 0.
      const float s = static_cast<float>(t) * 0.02f + static_cast<float>(b);
      c.poses.push_back({Vec3(std::sin(s) * 3.0f, 0.5f + std::abs(std::cos(s * 2.0f)), s - 4.0f),
                         glm::normalize(Quat(std::cos(s), std::sin(s), 0.3f, -0.2f * s))});
    }
  c.sounds = {{0.4f, "vurus", 0.8f}, {2.0f, "goalCheer", 1.0f}};
  return c;
}

// The dot product is taken without its sign because a quaternion and its negative are the same
// rotation; 0.9999 allows about 1.6 degrees. A failed ASSERT here leaves this helper, not the test
// that called it.
void expectSamePoses(const GoalClip& read, const GoalClip& made) {
  ASSERT_EQ(read.poses.size(), made.poses.size());
  for (std::size_t i = 0; i < made.poses.size(); ++i) {
    ASSERT_LT(glm::distance(read.poses[i].position, made.poses[i].position), 2e-3f) << i;
    ASSERT_GT(std::abs(glm::dot(read.poses[i].rotation, made.poses[i].rotation)), 0.9999f) << i;
  }
}

TEST(GoalClipFile, ReadsBackEveryFieldToItsPrecisionInAFewKilobytes) {
  const GoalClip made = madeClip(1'800'000'000);
  const std::string bytes = encodeClip(made);
  const ClipRead read = decodeClip(bytes);
  ASSERT_TRUE(read.clip) << read.why;
  EXPECT_EQ(read.clip->savedAt, made.savedAt);
  EXPECT_EQ(read.clip->blueScore, 2);
  EXPECT_EQ(read.clip->redScore, 1);
  EXPECT_EQ(read.clip->goalAt, 2.0f);
  EXPECT_EQ(read.clip->sounds, made.sounds);
  expectSamePoses(*read.clip, made);
  // The clip holds 5 x 150 = 750 poses. Seven plain floats each would take 21000 bytes, so this
  // bound holds the format to under 11 bytes a pose.
  EXPECT_LT(bytes.size(), 8000u);
}

TEST(GoalClipFile, RefusesForeignDamagedAndNewerFilesWithTheReason) {
  const std::string good = encodeClip(madeClip(1'800'000'000));
  std::string flipped = good;
  // XOR with a non-zero mask is sure to change the byte, whatever it held.
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5a);
  std::string newer = good;
  newer[8] = 2;  // the version, after the eight bytes of the mark
  // A file without the mark, the empty one included, is not a clip; one that starts with the mark
  // but fails later is damaged. The newer file also differs from the good one in a single byte,
  // yet must be reported as newer and not as damaged.
  const struct {
    const char* what;
    std::string bytes;
    std::string_view why;
  } cases[] = {
      {"empty", "", kClipNotAClip},
      {"a picture", "\x89PNG\r\n\x1a\n" + std::string(40, 'x'), kClipNotAClip},
      {"cut short", good.substr(0, good.size() - 9), kClipDamaged},
      {"header only", good.substr(0, 24), kClipDamaged},
      {"a byte changed", flipped, kClipDamaged},
      {"a newer version", newer, kClipNewer},
  };
  for (const auto& c : cases) {
    const ClipRead read = decodeClip(c.bytes);
    EXPECT_FALSE(read.clip) << c.what;
    EXPECT_EQ(read.why, c.why) << c.what;
  }
}

TEST(GoalClipShelf, KeepsTheNewestReadableClipsAndLeavesOtherFilesAlone) {
  tv::testing::TempDir dir;
  // It carries the clip extension but no clip, so it must be listed without counting towards the
  // limit of two or being removed by it.
  writeFile(dir.path() / "notes.tvclip", "not a clip");
  const ClipShelf shelf(dir.path(), 2);
  std::string error;
  std::vector<fs::path> saved;
  // With room for two, the clips of seconds 100 and 200 have to go and both of second 300 stay,
  // whatever order they were saved in.
  for (int64_t s : {100, 300, 200, 300}) saved.push_back(shelf.save(madeClip(s), &error));
  for (const fs::path& p : saved) ASSERT_FALSE(p.empty()) << error;
  EXPECT_NE(saved[1], saved[3]) << "a clip of the same second gets a name of its own";
  const std::vector<ShelfEntry> list = shelf.list();
  ASSERT_EQ(list.size(), 3u);
  // Of two clips from the same second the later save comes first; the unreadable file follows the
  // readable ones.
  EXPECT_EQ(list[0].file, saved[3]);
  EXPECT_EQ(list[1].file, saved[1]);
  EXPECT_FALSE(list[2].clip);
  EXPECT_EQ(list[2].file.filename(), "notes.tvclip");
  EXPECT_FALSE(fs::exists(saved[0]));
  EXPECT_FALSE(fs::exists(saved[2]));
}

// Starts each test in a one-player match with the game's data in a temporary folder, and offers
// the steps the tests share to score and save a goal.
class MyReplaysTest : public tv::testing::GameFixture {
 protected:
  void SetUp() override {
    // Set before launch(), so the game starts with the temporary folder as its data folder; saved
    // goals are expected in its clips subfolder.
    setenv("TRELVADO_DATA_DIR", data.path().c_str(), 1);
    launch();
    main->replaysToggleFunction();
    launchMatch(*main, MatchMode::OnePlayer);
    replay = &obj("GoalReplay").require<GoalReplay>();
    my = &obj("GoalReplay").require<MyReplays>();
  }
  // The environment belongs to the whole process, so a later test would otherwise inherit this
  // folder's path.
  void TearDown() override { unsetenv("TRELVADO_DATA_DIR"); }

  // A missing object or one without a Button counts as not pressable, so this can be polled before
  // the button appears.
  bool pressable(const char* name) {
    GameObject* o = engine.scene().find(name);
    auto* b = o ? o->getComponent<Button>() : nullptr;
    return b && b->canPress();
  }

  std::string text(const char* name) { return obj(name).require<Label>().plainText(); }

  // Blue scores, the replay plays, SAVE keeps it; returns the poses the replay recorded.
  GoalClip scoreAndSave() {
    engine.runFrames(150);
    built.ball->transform().setPosition({0.3f, 1.0f, 8.4f});
    built.ball->require<Rigidbody>().setVelocity({0.0f, 0.0f, 6.0f});
    // Waits frame by frame for the goal to bring up the button; the limit of 600 ends the wait if
    // the ball misses, and the check below then fails.
    for (int i = 0; i < 600 && !pressable("replayButton"); ++i) engine.runFrames(1);
    EXPECT_TRUE(pressable("replayButton"));
    engine.runFrames(70);  // the tail after the goal is recorded
    EXPECT_TRUE(pressButton(engine.scene(), "replayButton"));
    EXPECT_TRUE(replay->playing());
    engine.runFrames(15);  // the panel fades in
    // EXPECT is used throughout because ASSERT cannot stand in a function that returns a value; a
    // missing clip therefore comes back as an empty one.
    std::optional<GoalClip> recorded = replay->clipOfGoal();
    EXPECT_TRUE(recorded);
    EXPECT_TRUE(pressButton(engine.scene(), "replaySaveButton"));
    EXPECT_EQ(text("replaySaveLabel"), "SAVED TO MY REPLAYS (THE 12 NEWEST ARE KEPT)");
    // The second press must add no file: the tests later count one readable clip.
    EXPECT_TRUE(pressButton(engine.scene(), "replaySaveButton"));
    EXPECT_EQ(text("replaySaveLabel"), "THIS GOAL IS SAVED ALREADY");
    EXPECT_TRUE(pressButton(engine.scene(), "replaySkipButton"));
    return recorded ? *recorded : GoalClip{};
  }

  tv::testing::TempDir data;
  // Both components sit on the same scene object and belong to the scene; the pointers are set
  // after launch().
  GoalReplay* replay = nullptr;
  MyReplays* my = nullptr;
};

TEST_F(MyReplaysTest, AGoalSavedIsListedPlayedWithItsPosesAndDeletedBesideRefusedFiles) {
  const GoalClip recorded = scoreAndSave();
  ASSERT_GT(recorded.steps(), 60u);  // 25 steps a second
  const fs::path folder = data.path() / "clips";
  ASSERT_EQ(my->lastSaved().parent_path(), folder);
  const auto size = fs::file_size(my->lastSaved());
  EXPECT_LT(size, 20'000u);
  std::cout << "a saved goal of " << recorded.steps() << " steps, " << recorded.bodies
            << " bodies: " << size << " bytes\n";
  // The first half still has the mark, so this file reads as damaged, while the next one has no
  // mark and is not a clip.
  writeFile(folder / "goal-broken.tvclip", readFile(my->lastSaved()).substr(0, size / 2));
  writeFile(folder / "holiday.tvclip", "JFIF not a clip at all");

  // From the settings, as a player opens it.
  main->settingsMenuIn();
  engine.runSeconds(0.5);
  ASSERT_TRUE(pressButton(engine.scene(), "everyplayOpenButtoninSetMenu"));
  engine.runFrames(2);
  ASSERT_TRUE(pressable("myReplaysPlay0"));
  ASSERT_EQ(my->entries().size(), 3u);
  EXPECT_EQ(text("myReplaysRowTitle0"), "BLUE SCORES   BLUE 1 - 0 RED");
  EXPECT_EQ(text("myReplaysRowTitle1"), std::string(kClipDamaged));
  EXPECT_EQ(text("myReplaysRowDetail1"), "goal-broken.tvclip");
  EXPECT_EQ(text("myReplaysRowTitle2"), std::string(kClipNotAClip));
  EXPECT_FALSE(pressable("myReplaysPlay1"));
  EXPECT_NE(my->message().find("1 GOAL SAVED: THE 12 NEWEST ARE KEPT"), std::string::npos);
  EXPECT_NE(my->message().find("2 FILES COULD NOT BE READ"), std::string::npos);

  // The recorded poses, sampled as the replay samples them.
  ReplayBuffer expected;
  // Room for exactly the recorded steps, so no push has to displace an earlier one.
  expected.allocate(recorded.bodies, recorded.steps());
  for (std::size_t i = 0; i < recorded.steps(); ++i)
    std::copy(recorded.step(i), recorded.step(i) + recorded.bodies,
              expected.push(static_cast<double>(i) * recorded.stepSeconds));
  std::vector<RecordedPose> want(recorded.bodies);
  int framesAt[2] = {};
  const char* buttons[2] = {"myReplaysPlay0", "myReplaysHalf0"};
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(pressButton(engine.scene(), buttons[run]));
    ASSERT_TRUE(replay->playingClip());
    EXPECT_EQ(text("replaySpeedLabel"), run == 0 ? "FULL SPEED" : "HALF SPEED");
    EXPECT_FALSE(obj("replaySaveButton").activeInHierarchy());
    EXPECT_FALSE(obj("myReplaysPanel").activeSelf());
    int compared = 0;
    // Poses are compared before the frame advances, so the shown time and the shown bodies belong
    // together. The cap keeps a playback that does not end from hanging the test.
    while (replay->playing() && framesAt[run] < 2000) {
      ASSERT_TRUE(expected.sample(replay->shownTime(), want.data()));
      for (std::size_t b = 0; b < recorded.bodies; ++b) {
        // Wider than the 0.002 allowed for the file alone, since the clip played was rounded when
        // stored and the expected poses were not.
        ASSERT_LT(glm::distance(replay->bodies[b]->shownPosition, want[b].position), 3e-3f)
            << "body " << b << " at " << replay->shownTime();
        ASSERT_GT(std::abs(glm::dot(replay->bodies[b]->shownRotation, want[b].rotation)), 0.9999f);
      }
      ++compared;
      engine.runFrames(1);
      ++framesAt[run];
    }
    // Without this, a playback that ended at once would pass with nothing compared.
    EXPECT_GT(compared, 100);
    EXPECT_TRUE(obj("myReplaysPanel").activeSelf()) << "the list comes back after the clip";
  }
  // Half speed takes twice the frames of full speed.
  EXPECT_NEAR(framesAt[1], 2 * framesAt[0], 3);

  // No screen headless: the export says so and makes no file.
  ASSERT_TRUE(pressButton(engine.scene(), "myReplaysExport0"));
  EXPECT_EQ(my->message(), std::string(MyReplays::kNoScreen));
  EXPECT_FALSE(my->exporting());

  // Copied before the press, because deleting changes the entries; the damaged file then moves up
  // to row 0.
  const fs::path kept = my->entries()[0].file;
  ASSERT_TRUE(pressButton(engine.scene(), "myReplaysDelete0"));
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_TRUE(fs::exists(folder / "goal-broken.tvclip"));
  ASSERT_EQ(my->entries().size(), 2u);
  EXPECT_EQ(text("myReplaysRowTitle0"), std::string(kClipDamaged));
  ASSERT_TRUE(pressButton(engine.scene(), "myReplaysBackButton"));
  EXPECT_FALSE(obj("myReplaysPanel").activeSelf());
}

TEST_F(MyReplaysTest, TheMenuButtonOpensTheListAndTheBackKeyClosesItAloneAsAfterAClip) {
  scoreAndSave();
  main->leaveMatchForMenu();
  engine.runSeconds(1.0);
  ASSERT_TRUE(pressable("everyplayOpenButtonMainMenu"));
  ASSERT_TRUE(pressButton(engine.scene(), "everyplayOpenButtonMainMenu"));
  engine.runFrames(2);
  ASSERT_EQ(my->entries().size(), 1u);
  // Half speed leaves the clip still running after the 30 frames, so the first back press has
  // something to skip.
  ASSERT_TRUE(pressButton(engine.scene(), "myReplaysHalf0"));
  engine.runFrames(30);
  pressBack();  // skips the clip, back to the list
  EXPECT_FALSE(replay->playing());
  EXPECT_TRUE(obj("myReplaysPanel").activeSelf());
  pressBack();
  EXPECT_FALSE(obj("myReplaysPanel").activeSelf());
  EXPECT_TRUE(obj("MainMenuButtonsPanel").activeInHierarchy()) << "the menu stays under it";
  EXPECT_FALSE(obj("quitPanel").activeSelf()) << "the back key reached nothing beneath";
}

}  // namespace
