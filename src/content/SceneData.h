#pragma once
// The values the game scene sets, read from assets/scene.json, and where the data files are.
#include <filesystem>

#include "platform/math.h"
#include "platform/physics3d.h"

namespace tv {

namespace datafile {
class Entry;
}

struct SceneData {
  float timeScale = 1.0f;
  float pitchHalfWidth = 3.0f;
  float pitchHalfLength = 11.0f;
  float pitchThickness = 1.0f;
  float pitchFriction = 0.6f;
  float pitchBounciness = 0.0f;
  CombineMode pitchBounceCombine = CombineMode::Average;
  // Blue's computer player in computer-against-computer matches (Player_AI2's kick cycle).
  Vec2 blueCpuPressSeconds{0.1f, 0.4f};
  Vec2 blueCpuRestSeconds{1.0f, 2.5f};
  Vec2 blueCpuRearmSeconds{0.4f, 1.0f};
  float blueCpuOtherKickOffWait = 3.0f;
  float blueCpuOwnKickOffWait = 2.2f;
  float blueCpuNormalPlayAfter = 2.5f;
  // The goal replay: seconds of play kept, shown before and after the goal, and its speed.
  float replayRecordSeconds = 6.0f;
  float replayLeadSeconds = 2.0f;
  float replayTailSeconds = 1.0f;
  float replaySpeed = 0.5f;
  // MY REPLAYS: goals kept, and the exported video's speed and crowd.
  int replayKeptClips = 12;
  int replayClipEvery = 2;
  float replayExportSpeed = 0.5f;
  float replayExportCrowdVolume = 0.3f;
  // Real seconds a notice about the store of the player's progress stays on screen.
  float storeNoticeSeconds = 10.0f;
};

// The directory of the data files: $TRELVADO_ASSETS_DIR when set; else share/trelvado/assets
// beside the program's bin/ directory (an installed game; the build tree links it to the source
// tree's assets/); else the source tree's assets/ the program was built from.
std::filesystem::path assetsDir();

// Reads scene.json from the directory. Throws std::runtime_error naming the file, the entry and
// the rule it breaks when the data is missing, malformed or out of range.
SceneData loadSceneData(const std::filesystem::path& dir);
// The same over the file's parsed root.
SceneData readSceneData(const datafile::Entry& root);

}  // namespace tv
