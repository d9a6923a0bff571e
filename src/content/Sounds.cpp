#include "content/Sounds.h"

#include <cmath>
#include <cstdint>

#include "platform/math.h"

namespace tv {

namespace {

constexpr int kRate = 44100;

// Attack-sustain-release envelope, times in seconds.
float envelope(float t, float length, float attack, float release) {
  if (t < attack) return t / attack;
  if (t > length - release) return std::max(0.0f, (length - t) / release);
  return 1.0f;
}

}  // namespace

std::shared_ptr<const AudioClip> makeWhistleShort(const char* name, float length) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = kRate;
  const int n = static_cast<int>(length * kRate);
  clip->samples.resize(static_cast<size_t>(n));
  float phase = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // The pea rattles the pitch about 28 times a second around 2.9 kHz.
    const float freq = 2900.0f + 180.0f * std::sin(2.0f * kPi * 28.0f * t);
    phase += 2.0f * kPi * freq / kRate;
    const float tone = std::sin(phase) + 0.25f * std::sin(2.0f * phase);
    const float flutter = 0.8f + 0.2f * std::sin(2.0f * kPi * 28.0f * t + 1.0f);
    clip->samples[static_cast<size_t>(i)] = 0.45f * tone * flutter * envelope(t, length, 0.01f, 0.06f);
  }
  return clip;
}

std::shared_ptr<const AudioClip> makeClick() {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "Click";
  clip->sampleRate = kRate;
  const float length = 0.03f;
  const int n = static_cast<int>(length * kRate);
  clip->samples.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    clip->samples[static_cast<size_t>(i)] =
        0.5f * std::sin(2.0f * kPi * 1800.0f * t) * std::exp(-t * 180.0f);
  }
  return clip;
}

std::shared_ptr<const AudioClip> makeHit(const char* name, float freq, float length, float decayPerSecond,
                                         float noise, float gain) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = kRate;
  const int n = static_cast<int>(length * kRate);
  clip->samples.resize(static_cast<size_t>(n));
  uint32_t seed = 0x9e3779b9u;  // fixed noise: the same clip on every launch
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    seed = seed * 1664525u + 1013904223u;
    const float white = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    const float tone = std::sin(2.0f * kPi * freq * t);
    const float env = std::exp(-t * decayPerSecond) * envelope(t, length, 0.002f, 0.01f);
    clip->samples[static_cast<size_t>(i)] = gain * env * ((1.0f - noise) * tone + noise * white);
  }
  return clip;
}

std::shared_ptr<const AudioClip> makeSweep(const char* name, float f0, float f1, float length, float gain) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = kRate;
  const int n = static_cast<int>(length * kRate);
  clip->samples.resize(static_cast<size_t>(n));
  float phase = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float f = f0 + (f1 - f0) * (t / length);
    phase += 2.0f * kPi * f / kRate;
    clip->samples[static_cast<size_t>(i)] = gain * std::sin(phase) * envelope(t, length, 0.005f, length * 0.4f);
  }
  return clip;
}

}  // namespace tv
