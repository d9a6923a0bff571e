#pragma once
// Every sound clip of the game, synthesised at start-up: nothing is sampled from elsewhere.
// Peaks are set per clip so that the sounds the game starts several times at once (nine coins,
// three punches, the goal cheer five times over) still sum below full scale. The long clips (clang,
// coin shower, cheer, crowd, music) are made once per process and shared; clips never change.
#include <memory>
#include <vector>

#include "platform/audio.h"

namespace tv {

// A pea whistle: a tone near 3 kHz trilled by the pea, about a third of a second.
std::shared_ptr<const AudioClip> makeWhistleShort(const char* name = "hakemDudukKisa",
                                                  float length = 0.38f);
// The final whistle: two short blasts and a long one.
std::shared_ptr<const AudioClip> makeWhistleFinal(const char* name = "hakemDudukMacSonu");
// A soft UI tick.
std::shared_ptr<const AudioClip> makeClick();
// The roulette's wood-block tick (started three at once).
std::shared_ptr<const AudioClip> makeMultiClick();

// A boot on the ball: a low thump with a leather slap on top.
std::shared_ptr<const AudioClip> makeKick();
// The ball dropping on grass: a soft thud and a brush of turf.
std::shared_ptr<const AudioClip> makeBallBounce();
// Light taps of the ball; variant 0..2 changes pitch and grain.
std::shared_ptr<const AudioClip> makeBallTap(const char* name, int variant);
// The ball on the top bar: a metal tube ringing with inharmonic partials and a long decay.
std::shared_ptr<const AudioClip> makeCrossbarClang();

// A hop: a quick rising tone with a puff of breath.
std::shared_ptr<const AudioClip> makeJump();
// The kicking leg cutting the air.
std::shared_ptr<const AudioClip> makeLegSwoosh();
// A body landing on the pitch.
std::shared_ptr<const AudioClip> makeLandingThud();
// Body blows, each a little different.
std::vector<std::shared_ptr<const AudioClip>> makePunches(int count = 3);
// A knock on the head: a hollow bonk.
std::shared_ptr<const AudioClip> makeHeadPunch();
// A springy boing for a bumper: the older bodies' pitch plays it; no shipped scene builds it.
std::shared_ptr<const AudioClip> makeBumper();

// A shower of coins over a bright chord.
std::shared_ptr<const AudioClip> makeBigWin();
// One coin clinking down (started nine at once for a purchase).
std::shared_ptr<const AudioClip> makeCoinSpend();
// A bubble pop as a pick-up appears.
std::shared_ptr<const AudioClip> makePopSpawn();
// A pop and a small chime as a pick-up is taken.
std::shared_ptr<const AudioClip> makePopTake();

// The goal cheer: a crowd roar swelling and fading, about 1.7 s.
std::shared_ptr<const AudioClip> makeGoalCheer();
// The stands' murmur, a seamless loop.
std::shared_ptr<const AudioClip> makeCrowdBed();
// The music: eight bars of chords, bass, arpeggio and light drums, a seamless loop.
std::shared_ptr<const AudioClip> makeMusicLoop();

}  // namespace tv
