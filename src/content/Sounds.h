#pragma once
// Sound clips made at start-up from simple synthesis: nothing is sampled from elsewhere.
#include <memory>

#include "platform/audio.h"

namespace tv {

// A pea whistle: a bright tone warbled by the pea, about a third of a second.
std::shared_ptr<const AudioClip> makeWhistleShort(const char* name = "hakemDudukKisa", float length = 0.34f);
// A soft UI tick.
std::shared_ptr<const AudioClip> makeClick();
// A short percussive clip: a tone of freq Hz mixed with noise, decaying at decayPerSecond.
std::shared_ptr<const AudioClip> makeHit(const char* name, float freq, float length, float decayPerSecond,
                                         float noise, float gain = 0.5f);
// A pitch sweep from f0 to f1 Hz (whooshes, pops, coins).
std::shared_ptr<const AudioClip> makeSweep(const char* name, float f0, float f1, float length, float gain = 0.4f);

}  // namespace tv
