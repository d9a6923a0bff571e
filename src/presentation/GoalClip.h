#pragma once
// A saved goal: the poses of its seconds, the sounds heard in them, the score, the sides and the
// date, as a small versioned file (docs/CLIP_FORMAT.md). Poses are kept in steps of 2 mm and the
// rotations of 1/4096 of a unit, predicted from the two steps before and packed, so a 3 s goal
// of 37 bodies takes a few kilobytes. A file that is not a clip, is damaged or was written by a
// newer game is refused with the reason; nothing is ever read past its end.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wallclock.h"
#include "presentation/ReplayBuffer.h"

namespace tv {

struct ClipSound {
  float time = 0.0f;  // seconds from the clip's first step
  std::string clip;   // the game's clip name
  float volume = 1.0f;
  bool operator==(const ClipSound&) const = default;
};

struct GoalClip {
  // Version 1 is the first; a later game reads every version up to its own.
  static constexpr uint16_t kVersion = 1;
  static constexpr std::size_t kMaxBodies = 512;
  static constexpr std::size_t kMaxSteps = 6000;
  static constexpr std::size_t kMaxSounds = 4096;

  DateTime savedAt;
  int blueScore = 0;  // the score after the goal
  int redScore = 0;
  bool redScored = false;
  std::string blueName = "BLUE";
  std::string redName = "RED";
  float stepSeconds = 0.02f;        // between two steps
  float goalAt = 0.0f;              // seconds from the first step to the goal's step
  std::size_t bodies = 0;           // poses a step: the ball first, then the bodies' parts
  std::vector<RecordedPose> poses;  // steps() * bodies, step by step
  std::vector<ClipSound> sounds;

  std::size_t steps() const { return bodies ? poses.size() / bodies : 0; }
  const RecordedPose* step(std::size_t i) const { return &poses[i * bodies]; }
  float lengthSeconds() const {
    return steps() > 1 ? static_cast<float>(steps() - 1) * stepSeconds : 0.0f;
  }
};

// The file's bytes.
std::string encodeClip(const GoalClip& clip);

struct ClipRead {
  std::optional<GoalClip> clip;
  std::string why;  // on a refusal, what the player is told
};

// The refusals' texts.
inline constexpr std::string_view kClipNotAClip = "NOT A GOAL CLIP";
inline constexpr std::string_view kClipDamaged = "THE CLIP IS DAMAGED";
inline constexpr std::string_view kClipNewer = "SAVED BY A NEWER VERSION OF THE GAME";

ClipRead decodeClip(std::string_view bytes);

// The clips in a folder, one file each ("*.tvclip"), newest first.
struct ShelfEntry {
  std::filesystem::path file;
  std::optional<GoalClip> clip;  // empty when refused
  std::string why;
};

class ClipShelf {
 public:
  static constexpr std::string_view kExtension = ".tvclip";

  explicit ClipShelf(std::filesystem::path folder, std::size_t kept)
      : folder_(std::move(folder)), kept_(kept) {}
  const std::filesystem::path& folder() const { return folder_; }
  std::size_t kept() const { return kept_; }

  // Every clip file, readable ones newest first, then the refused ones by name.
  std::vector<ShelfEntry> list() const;
  // Writes the clip under a name of its own (never over a file), then removes the oldest
  // readable clips past the kept number; refused files are left alone. The file written, or
  // empty with the reason in *error.
  std::filesystem::path save(const GoalClip& clip, std::string* error) const;
  // Removes one clip file of this folder; false when it is not one or cannot be removed.
  bool remove(const std::filesystem::path& file) const;

 private:
  std::filesystem::path folder_;
  std::size_t kept_;
};

}  // namespace tv
