#pragma once
// The game's sound clips as one set, made once per process: read from the cache when a run of
// this build has made them before, else synthesised (Sounds.h) and kept there for the next start.
#include <vector>

#include "platform/asset_cache.h"
#include "platform/audio.h"

namespace tv {

struct GameClips {
  AudioClipPtr whistleShort, whistleFinal, click, multiClick;
  AudioClipPtr jump, legSwoosh, landingThud, headPunch, bumper;
  std::vector<AudioClipPtr> punches;
  AudioClipPtr bigWin, coinSpend, popSpawn, popTake;
  AudioClipPtr kick, ballBounce, crossbarClang, goalCheer;
  std::vector<AudioClipPtr> ballTaps;
  AudioClipPtr crowdBed, music;

  // Every clip, in the order above.
  std::vector<AudioClipPtr> all() const;
};

// Synthesises every clip now.
GameClips synthesiseGameClips();

// The set from the cache, or synthesised and written to it; a cache that keeps nothing, or an
// entry that is missing, damaged or of another build, costs only the synthesis.
GameClips loadGameClips(const AssetCache& cache);

// The process's one set, loaded through AssetCache::forProcess() at the first call.
const GameClips& gameClips();

}  // namespace tv
