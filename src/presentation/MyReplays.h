#pragma once
// MY REPLAYS: goals kept from their replay panel and the list of them. SAVE on a goal's replay
// keeps its seconds as a clip in the data folder (a bounded number, the oldest going first); the
// list shows them newest first with a side-on thumbnail drawn from the clip at the goal's step,
// plays one from the touchline at full or half speed, deletes one, or exports one as an MP4
// video under the pictures folder. The export draws one picture a frame and a worker thread
// encodes it, so the game never waits for the encoder.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/ui.h"
#include "presentation/GoalClip.h"

namespace tv {

class GameObject;
class GoalReplay;
class VideoWriter;

class MyReplays : public ComponentT<MyReplays> {
 public:
  struct Row {
    GameObject* root = nullptr;
    GameObject* title = nullptr;       // the score and who scored
    GameObject* detail = nullptr;      // the date, or why the clip is refused
    std::vector<GameObject*> dots;     // the thumbnail: one per recorded body
    std::vector<GameObject*> buttons;  // full speed, half speed, export, delete
  };

  // Set by the scene.
  GoalReplay* replay = nullptr;
  GameObject* listPanel = nullptr;
  GameObject* listMessage = nullptr;  // how many are kept, and what the last press did
  GameObject* pageLabel = nullptr;
  GameObject* saveLabel = nullptr;    // on the replay panel, under SAVE
  GameObject* exportBar = nullptr;    // grows with the export
  GameObject* exportTrack = nullptr;  // the bar's groove, shown while exporting
  float exportBarWidth = 600.0f;
  std::vector<Row> rows;          // one page
  std::vector<Color> bodyColors;  // per recorded body: the thumbnail's dots
  // The thumbnail: pitch z and height y mapped on a plate of this size, centred.
  Vec2 thumbSize{200.0f, 96.0f};
  float thumbPitchHalfLength = 11.0f;
  float thumbPitchHeight = 3.4f;
  std::filesystem::path folder;  // the clips; empty: the data folder's "clips"
  std::size_t kept = 12;
  // The export: size, rate, the clip's speed in it, the sounds by name and the crowd under them.
  int videoWidth = 1280;
  int videoHeight = 720;
  int videoFramesPerSecond = 60;
  float exportSpeed = 0.5f;
  std::map<std::string, AudioClipPtr, std::less<>> sounds;
  AudioClipPtr crowd;
  float crowdVolume = 0.3f;
  // The score and the sides of the goal being saved.
  std::function<void(GoalClip&)> describeGoal;

  // The texts the player reads.
  static constexpr std::string_view kNoScreen =
      "NO VIDEO CAN BE MADE HERE: THE GAME RUNS WITHOUT A SCREEN";
  static constexpr std::string_view kVideoSaved = "VIDEO SAVED TO ";
  static constexpr std::string_view kEmpty =
      "NO GOALS SAVED YET: PRESS SAVE DURING A GOAL'S REPLAY";

  void start() override;
  void update() override;
  void onDestroy() override;
  bool invoke(std::string_view operation) override;

  void openList();
  // The list or one of its clips is on screen: the back key is theirs.
  bool holdsBackKey() const;
  void backKey();
  void closeList();
  void saveGoal();
  void nextPage();
  void previousPage();
  // Entries are counted over the whole list, newest first.
  bool playEntry(std::size_t entry, float speed);
  bool deleteEntry(std::size_t entry);
  bool exportEntry(std::size_t entry);

  const std::vector<ShelfEntry>& entries() const { return entries_; }
  std::size_t page() const { return page_; }
  bool exporting() const { return writer_ != nullptr; }
  float exportProgress() const;
  const std::filesystem::path& lastVideo() const { return lastVideo_; }
  const std::filesystem::path& lastSaved() const { return lastSaved_; }
  std::string message() const;
  ClipShelf shelf() const;
  // The sound of a clip as the export mixes it: stereo at `rate`, `seconds` long.
  std::vector<float> mixSound(const GoalClip& clip, double seconds, int rate) const;

 private:
  void reload();
  void showPage();
  void say(const std::string& text);
  void finishExport(bool cancelled);
  std::vector<ShelfEntry> entries_;
  std::size_t page_ = 0;
  std::filesystem::path lastVideo_;
  std::filesystem::path lastSaved_;
  double savedGoal_ = -1.0;
  double labelGoal_ = -1.0;              // the goal time of the last saved match goal
  bool reopen_ = false;                  // the list comes back when a clip's replay ends
  std::shared_ptr<VideoWriter> writer_;  // shared: components copy
  GoalClip exported_;
  std::filesystem::path exportedFile_;
  int drawn_ = 0;
};

}  // namespace tv
