// The end panel's share button over the real scene, and the pictures folder it saves into: the
// deciding goal's moment is what gets drawn, each share is a file of its own, and a game without
// a screen says so instead of saving.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "match/MatchLaunch.h"
#include "platform/physics3d.h"
#include "platform/picture_file.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/user_dirs.h"
#include "presentation/GoalReplay.h"
#include "presentation/GoalShare.h"
#include "support/GameFixture.h"
#include "support/MenuPlayer.h"
#include "support/TempDir.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::vector<fs::path> filesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path());
  return out;
}

TEST(ShareFolder, PicturesFolderFollowsTheUserDirsFile) {
  struct Case {
    const char* what;
    const char* line;      // written into user-dirs.dirs; null: no file
    bool relativeConfig;   // XDG_CONFIG_HOME relative, so ignored
    const char* expected;  // under the home folder, or absolute
  };
  const Case cases[] = {
      {"no file", nullptr, false, "Pictures"},
      {"under home", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", false, "Bilder"},
      {"absolute", "XDG_PICTURES_DIR=\"/srv/pics\"", false, "/srv/pics"},
      {"relative is no value", "XDG_PICTURES_DIR=\"pics\"", false, "Pictures"},
      {"a comment", "# XDG_PICTURES_DIR=\"$HOME/Old\"", false, "Pictures"},
      {"another key", "XDG_MUSIC_DIR=\"$HOME/Music\"", false, "Pictures"},
      {"relative config home", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", true, "Bilder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tv::testing::TempDir home;
    ScopedEnv h("HOME", home.path().string());
    ScopedEnv x("XDG_CONFIG_HOME", c.relativeConfig ? std::optional<std::string>("config")
                                                    : (home.path() / "cfg").string());
    const fs::path config = c.relativeConfig ? home.path() / ".config" : home.path() / "cfg";
    if (c.line) writeFile(config / "user-dirs.dirs", std::string("# made by a test\n") + c.line);
    const fs::path want = c.expected[0] == '/' ? fs::path(c.expected) : home.path() / c.expected;
    EXPECT_EQ(picturesDirectory(), want);
  }
}

TEST(ShareFolder, NewPicturesNeverReplaceAFile) {
  tv::testing::TempDir dir;
  Image image(4, 3, Color(0.2f, 0.4f, 0.6f, 1.0f));
  writeFile(dir.path() / "goal.png", "someone else's picture");
  std::string error;
  const fs::path first = writeNewPng(image, dir.path(), "goal", &error);
  const fs::path second = writeNewPng(image, dir.path(), "goal", &error);
  EXPECT_EQ(first, dir.path() / "goal-2.png") << error;
  EXPECT_EQ(second, dir.path() / "goal-3.png") << error;
  EXPECT_EQ(readFile(dir.path() / "goal.png"), "someone else's picture");
  EXPECT_EQ(readFile(first), encodePng(image));
  EXPECT_EQ(readFile(first).substr(1, 3), "PNG");

  // A folder that cannot be made: a reason, no file.
  writeFile(dir.path() / "plain", "a file where the folder should be");
  EXPECT_TRUE(writeNewPng(image, dir.path() / "plain" / "sub", "goal", &error).empty());
  EXPECT_NE(error.find("cannot make the folder"), std::string::npos) << error;
}

// A decided one-player match with the pictures folder in a fresh home.
class ShareTest : public tv::testing::GameFixture {
 protected:
  void SetUp() override {
    launch();
    launchMatch(*main, MatchMode::OnePlayer);
    engine.runSeconds(2.0);
    tv::testing::MenuPlayer player{engine, built, *main};
    player.decide(true);
    ASSERT_TRUE(main->gameEndFlag);
    engine.runSeconds(1.0);  // the end panel's buttons slide in
    share = &obj("GoalReplay").require<GoalShare>();
    replay = &obj("GoalReplay").require<GoalReplay>();
  }

  std::string label() { return obj("shareLabel").require<Label>().text; }
  fs::path pictures() { return home.path() / "Pictures"; }

  tv::testing::TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv configEnv{"XDG_CONFIG_HOME", (home.path() / ".config").string()};
  GoalShare* share = nullptr;
  GoalReplay* replay = nullptr;
};

TEST_F(ShareTest, WithoutAScreenTheButtonSaysNoPictureCanBeTaken) {
  ASSERT_TRUE(pressButton(engine.scene(), "fbShareButtonEndGame"));
  EXPECT_EQ(label(), GoalShare::kNoScreen);
  EXPECT_TRUE(filesIn(pictures()).empty());
  engine.runSeconds(0.5);
  EXPECT_TRUE(main->gameEndFlag) << "the end panel stays";
}

// The scene is drawn with the deciding goal's poses: a stand-in for the graphics device records
// where the ball is drawn and hands back a small picture.
TEST_F(ShareTest, SavesTheDecidingMomentAndASecondShareMakesANewFile) {
  std::vector<Vec3> drawnBall;
  Rigidbody& ball = built.ball->require<Rigidbody>();
  engine.drawPicture = [&](int width, int height, Image* out) {
    EXPECT_TRUE(ball.showPose);
    drawnBall.push_back(ball.shownPosition);
    *out = Image(width / 64, height / 64, Color(0.1f, 0.6f, 0.2f, 1.0f));
    return true;
  };
  ASSERT_TRUE(replay->hasDecidingMoment());
  ASSERT_TRUE(pressButton(engine.scene(), "fbShareButtonEndGame"));
  const fs::path first = share->lastPicture();
  ASSERT_FALSE(first.empty()) << label();
  EXPECT_EQ(first.parent_path(), pictures());
  EXPECT_EQ(label(), std::string(GoalShare::kSavedTo) + first.string());
  const std::string firstBytes = readFile(first);

  ASSERT_TRUE(pressButton(engine.scene(), "fbShareButtonEndGame"));
  const fs::path second = share->lastPicture();
  EXPECT_NE(second, first);
  EXPECT_EQ(filesIn(pictures()).size(), 2u);
  EXPECT_EQ(readFile(first), firstBytes) << "the first picture is untouched";

  // Both drew the moment the ball was in the net, not where it lies now.
  ASSERT_EQ(drawnBall.size(), 2u);
  const Vec3 moment = replay->decidingMoment()[0].position;
  EXPECT_EQ(drawnBall[0], moment);
  EXPECT_GT(moment.z, 9.0f);
  EXPECT_FALSE(ball.showPose) << "the live ball is drawn again";
}

TEST_F(ShareTest, AFolderThatCannotBeWrittenIsSaidNotSaved) {
  engine.drawPicture = [](int, int, Image* out) {
    *out = Image(8, 8);
    return true;
  };
  writeFile(pictures(), "a file where the folder should be");
  ASSERT_TRUE(pressButton(engine.scene(), "fbShareButtonEndGame"));
  EXPECT_EQ(label().rfind(GoalShare::kNotSaved, 0), 0u) << label();
  EXPECT_TRUE(share->lastPicture().empty());
}

}  // namespace
