#pragma once
// Sound clips made at start-up from simple synthesis: nothing is sampled from elsewhere.
#include <memory>

#include "platform/audio.h"

namespace tv {

// A pea whistle: a bright tone warbled by the pea, about a third of a second.
std::shared_ptr<const AudioClip> makeWhistleShort();
// A soft UI tick.
std::shared_ptr<const AudioClip> makeClick();

}  // namespace tv
