#pragma once
// The game's music clips and their names, as the scene lists them. It plays nothing itself: the
// audio source on "musicSource" plays the music, and the music setting switches that source.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/component.h"

namespace tv {

class musicPlayerController : public ComponentT<musicPlayerController> {
 public:
  std::vector<std::shared_ptr<const AudioClip>> musicList;
  std::vector<std::string> musicNames;  // one per clip of musicList, in the same order
};

}  // namespace tv
