#include "content/SceneData.h"

#include <cstdlib>
#include <system_error>

#include "content/BallTuning.h"
#include "content/DataFile.h"

namespace tv {

namespace {

// The running program's own file, or empty where the system does not say.
std::filesystem::path executablePath() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p;
}

}  // namespace

std::filesystem::path assetsDir() {
  if (const char* dir = std::getenv("TRELVADO_ASSETS_DIR"); dir && *dir) return dir;
  const std::filesystem::path exe = executablePath();
  if (!exe.empty()) {
    std::filesystem::path beside =
        (exe.parent_path() / TRELVADO_ASSETS_FROM_BIN).lexically_normal();
    std::error_code ec;
    if (std::filesystem::is_directory(beside, ec)) return beside;
  }
  return TRELVADO_ASSETS_DIR;
}

SceneData readSceneData(const datafile::Entry& root) {
  using datafile::above;
  using datafile::within;
  SceneData d;
  const datafile::Entry time = root["time"];
  // 0 stops the clock before the first round; past 4.8 a 30 Hz frame needs more than the
  // engine's 8 physics steps and the bodies fall behind the game's clock.
  d.timeScale = time.value("timeScale").number(above(0.0, 4.0));
  const datafile::Entry pitch = root["pitch"];
  // The floor must reach the side walls at x = +-1.6 or the ball drops past its edge; 20 is a
  // typo guard, far wider than the stadium.
  d.pitchHalfWidth = pitch.value("halfWidth").number(within(1.6, 20.0));
  // As far as the end walls at z = +-10.8 behind the goals; 60 is a typo guard.
  d.pitchHalfLength = pitch.value("halfLength").number(within(10.8, 60.0));
  // The ball at its 12.5 speed cap moves 0.25 a step: a thinner slab could let it tunnel.
  d.pitchThickness = pitch.value("thickness").number(within(0.25, 20.0));
  // Grip for the feet to push off; Bullet's friction is a 0..2 scale like the ball's.
  d.pitchFriction = pitch.value("friction").number(within(0.0, 2.0));
  // Above 1 every bounce would gain energy.
  d.pitchBounciness = pitch.value("bounciness").number(within(0.0, 1.0));
  d.pitchBounceCombine = readCombineMode(pitch.value("bounceCombine"));
  const datafile::Entry blue = root["blueComputer"];
  // Each a low..high window of game seconds: a press shorter than a frame never reaches the
  // bodies, and past 10 s the computer stands still for most of a match.
  d.blueCpuPressSeconds = blue.value("pressSeconds").window(within(0.02, 10.0));
  d.blueCpuRestSeconds = blue.value("restSeconds").window(within(0.02, 10.0));
  d.blueCpuRearmSeconds = blue.value("rearmSeconds").window(within(0.02, 10.0));
  // The kick-off waits, up to the 10 s a kick-off could sensibly stand still.
  d.blueCpuOtherKickOffWait = blue.value("otherKickOffWait").number(within(0.0, 10.0));
  d.blueCpuOwnKickOffWait = blue.value("ownKickOffWait").number(within(0.0, 10.0));
  d.blueCpuNormalPlayAfter = blue.value("normalPlayAfter").number(within(0.0, 10.0));
  const datafile::Entry replay = root["replay"];
  // The kept play costs memory by the second (about 40 KB each); a minute is a typo guard.
  d.replayRecordSeconds = replay.value("recordSeconds").number(within(1.0, 60.0));
  // Lead and tail must fit in what is kept, or the goal itself would fall out of the replay.
  d.replayLeadSeconds = replay.value("leadSeconds").number(within(0.1, d.replayRecordSeconds));
  d.replayTailSeconds =
      replay.value("tailSeconds").number(within(0.0, d.replayRecordSeconds - d.replayLeadSeconds));
  // Slower than a tenth is a still picture; faster than real time is no replay.
  d.replaySpeed = replay.value("speed").number(within(0.1, 1.0));
  // At least one goal kept; past a hundred the list is no longer a list.
  d.replayKeptClips = static_cast<int>(replay.value("keptClips").number(within(1.0, 100.0)));
  // Every step up to one in five (10 a second): fewer shows the bodies' swings cut short.
  d.replayClipEvery = static_cast<int>(replay.value("clipEvery").number(within(1.0, 5.0)));
  d.replayExportSpeed = replay.value("exportSpeed").number(within(0.1, 1.0));
  d.replayExportCrowdVolume = replay.value("exportCrowdVolume").number(within(0.0, 1.0));
  // Long enough to read at all; past a minute it covers the top of the screen for a match.
  d.storeNoticeSeconds = root["notices"].value("storeSeconds").number(within(2.0, 60.0));
  return d;
}

SceneData loadSceneData(const std::filesystem::path& dir) {
  SceneData d;
  datafile::readFile(dir / "scene.json",
                     [&](const datafile::Entry& root) { d = readSceneData(root); });
  return d;
}

}  // namespace tv
