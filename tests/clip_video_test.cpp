// A saved goal exported as a video with the real renderer: drawn offscreen through SDL's offscreen
// driver a picture a frame, encoded on the worker, and read back by FFmpeg's own ffprobe for its
// size, rate, length and sound. Skipped where no GL context can be made.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "app/app_game.h"
#include "match/MainScript.h"
#include "platform/engine.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/wallclock.h"
#include "presentation/GoalReplay.h"
#include "presentation/MyReplays.h"
#include "support/TempDir.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

TEST(ClipVideo, ASavedGoalExportsAsA720p60VideoWithSoundNeverOverAFile) {
  if (run("command -v ffprobe").empty()) GTEST_SKIP() << "no ffprobe here";
  tv::testing::TempDir home;
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home.path() / ".config").c_str(), 1);
  setenv("TRELVADO_DATA_DIR", (home.path() / "data").c_str(), 1);
  AppOptions o;
  o.width = 640;
  o.height = 360;
  o.offscreen = true;
  o.match = AppMatch::OnePlayer;
  GameApp app(o, std::make_unique<MemoryPrefs>());
  std::string why;
  if (!app.open(&why)) GTEST_SKIP() << "no GL context here: " << why;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) app.frame(1.0 / 60.0);
  };
  for (int i = 0; i < 2000 && !app.matchStarted(); ++i) frames(1);
  ASSERT_TRUE(app.matchStarted());
  Scene& scene = app.gameEngine()->scene();
  auto& main = scene.require("MainObj").require<MainScript>();
  if (!main.replayMode) main.replaysToggleFunction();
  frames(120);
  GameObject* ball = scene.find("SoccerBall");
  ball->transform().setPosition({0.3f, 1.0f, 8.4f});
  ball->require<Rigidbody>().setVelocity({0.0f, 0.0f, 6.0f});
  auto pressable = [&](const char* name) {
    GameObject* b = scene.find(name);
    return b && b->getComponent<Button>() && b->getComponent<Button>()->canPress();
  };
  for (int i = 0; i < 600 && !pressable("replayButton"); ++i) frames(1);
  frames(70);
  ASSERT_TRUE(pressButton(scene, "replayButton"));
  frames(15);
  ASSERT_TRUE(pressButton(scene, "replaySaveButton"));
  ASSERT_TRUE(pressButton(scene, "replaySkipButton"));
  auto& my = scene.require("GoalReplay").require<MyReplays>();
  my.openList();
  frames(2);
  const GoalClip clip = *my.entries().at(0).clip;

  // A file of the name the video would take is there already: it stays as it is.
  const fs::path pictures = home.path() / "Pictures";
  fs::create_directories(pictures);
  ASSERT_TRUE(pressButton(scene, "myReplaysExport0"));
  ASSERT_TRUE(my.exporting()) << my.message();
  my.closeList();  // stops it and removes what it wrote
  EXPECT_FALSE(my.exporting());
  EXPECT_TRUE(fs::is_empty(pictures));
  my.openList();
  frames(2);
  // The name the video takes: the clip's date, as the share picture names its file.
  const std::string t = formatRoundTrip(clip.savedAt);
  std::string stem = "trelvado-goal-" + t.substr(0, 10) + "-";
  for (char c : t.substr(11, 8))
    if (c != ':') stem += c;
  const fs::path taken = pictures / (stem + ".mp4");
  std::ofstream(taken) << "the player's own file";
  ASSERT_TRUE(pressButton(scene, "myReplaysExport0"));
  bool sawProgress = false;
  // Ends on the writer's state alone; a picture waits a little while the encoder is full.
  for (int i = 0; i < 400000 && my.exporting(); ++i) {
    frames(1);
    const float p = my.exportProgress();
    sawProgress |= p > 0.2f && p < 0.8f && scene.find("myReplaysExportBar") != nullptr;
    if (my.exporting()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(my.exporting());
  EXPECT_TRUE(sawProgress);
  const fs::path video = my.lastVideo();
  ASSERT_FALSE(video.empty()) << my.message();
  EXPECT_EQ(video.parent_path(), pictures);
  EXPECT_EQ(my.message(), std::string(MyReplays::kVideoSaved) + video.string());

  const std::string probe =
      run("ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,r_frame_rate"
          ":format=duration,format_name -of default=nw=1 '" +
          video.string() + "'");
  EXPECT_NE(probe.find("codec_name=h264"), std::string::npos) << probe;
  EXPECT_NE(probe.find("width=1280"), std::string::npos) << probe;
  EXPECT_NE(probe.find("height=720"), std::string::npos) << probe;
  EXPECT_NE(probe.find("r_frame_rate=60/1"), std::string::npos) << probe;
  EXPECT_NE(probe.find("codec_type=audio"), std::string::npos) << probe;
  const auto at = probe.find("duration=");
  ASSERT_NE(at, std::string::npos) << probe;
  const double seconds = std::stod(probe.substr(at + 9));
  EXPECT_NEAR(seconds, clip.lengthSeconds() / my.exportSpeed, 0.1) << probe;
  const std::string frameCount = run(
      "ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of "
      "csv=p=0 '" +
      video.string() + "'");
  EXPECT_NEAR(std::stoi(frameCount), clip.lengthSeconds() / my.exportSpeed * 60.0, 2.0);

  EXPECT_EQ(video, pictures / (stem + "-2.mp4"));
  std::ifstream kept(taken);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the player's own file");
  unsetenv("TRELVADO_DATA_DIR");
}

}  // namespace
