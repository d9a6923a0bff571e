// The share button with the real renderer: the deciding goal's moment drawn offscreen through
// SDL's offscreen driver and saved as a PNG of the picture's size; a second share is a second file.
// Skipped where no GL context can be made.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/app_game.h"
#include "match/MainScript.h"
#include "platform/engine.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "presentation/GoalShare.h"
#include "support/TempDir.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Width and height from a PNG's header chunk.
uint32_t bigEndian(const std::string& b, size_t at) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

TEST(SharePicture, TheRealRendererSavesTheDecidingMomentTwiceWithoutOverwriting) {
  tv::testing::TempDir home;
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home.path() / ".config").c_str(), 1);
  AppOptions o;
  o.width = 640;
  o.height = 360;
  o.offscreen = true;
  o.match = AppMatch::OnePlayer;
  GameApp app(o, std::make_unique<MemoryPrefs>());
  std::string why;
  if (!app.open(&why)) GTEST_SKIP() << "no GL context here: " << why;
  auto runFor = [&](int frames) {
    for (int i = 0; i < frames; ++i) app.frame(1.0 / 60.0);
  };
  for (int i = 0; i < 2000 && !app.matchStarted(); ++i) app.frame(1.0 / 60.0);
  ASSERT_TRUE(app.matchStarted());
  runFor(120);
  Scene& scene = app.gameEngine()->scene();
  auto& main = scene.require("MainObj").require<MainScript>();
  main.blueTeamScore = 2;
  GameObject* ball = scene.find("SoccerBall");
  ball->transform().setPosition(scene.findWithTag("redGoalTrigger")->transform().position());
  ball->require<Rigidbody>().setVelocity(Vec3(0.0f));
  runFor(400);  // the goal sequence, then the end panel
  ASSERT_TRUE(main.gameEndFlag);

  auto& share = scene.require("GoalReplay").require<GoalShare>();
  ASSERT_TRUE(pressButton(scene, "fbShareButtonEndGame"));
  const fs::path first = share.lastPicture();
  ASSERT_FALSE(first.empty()) << scene.require("shareLabel").require<Label>().text;
  EXPECT_EQ(first.parent_path(), home.path() / "Pictures");
  const std::string bytes = readFile(first);
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  EXPECT_EQ(bigEndian(bytes, 16), static_cast<uint32_t>(share.pictureWidth));
  EXPECT_EQ(bigEndian(bytes, 20), static_cast<uint32_t>(share.pictureHeight));

  runFor(2);  // the window goes on drawing after the picture
  ASSERT_TRUE(pressButton(scene, "fbShareButtonEndGame"));
  EXPECT_NE(share.lastPicture(), first);
  EXPECT_EQ(readFile(first), bytes);
  EXPECT_TRUE(fs::exists(share.lastPicture()));
}

}  // namespace
