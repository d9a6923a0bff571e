#pragma once
// A small kit for making sound clips by code: noise, oscillators, envelopes, filters and mixing.
// Its rules: every buffer is mono float samples at kRate (44100 Hz), nominally within -1..1 until
// finish() or finishLoop() scales it to the clip's peak; times and lengths are in seconds; writers
// that add into a buffer stop at its end (addWrapped wraps round instead, for loops); noise comes
// from fixed seeds, so the same recipe makes the same samples on every run. The per-sample pieces
// are inline here, the whole-buffer ones in synth.cpp.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/math.h"

namespace tv::synth {

inline constexpr int kRate = 44100;
inline constexpr float kDt = 1.0f / kRate;
inline constexpr float kTwoPi = 2.0f * kPi;

using Samples = std::vector<float>;

// Samples in that many seconds (none for a negative length).
inline size_t frames(float seconds) { return static_cast<size_t>(std::max(seconds, 0.0f) * kRate); }

// White noise in -1..1 (xorshift); a zero seed counts as 1.
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed ? seed : 1u) {}
  float operator()() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state >> 8) * (1.0f / 8388608.0f) - 1.0f;
  }
  float uniform(float lo, float hi) { return lo + (hi - lo) * 0.5f * ((*this)() + 1.0f); }
};

// Second-order filter (the audio-cookbook forms); cheap enough to retune every sample for sweeps.
// The frequency is kept within 10 Hz .. 0.45 of the rate, the quality at 0.05 or more.
struct Biquad {
  enum class Kind { LowPass, HighPass, BandPass };  // band pass: 0 dB at the centre
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;

  Biquad() = default;
  Biquad(Kind kind, float freq, float q) { set(kind, freq, q); }
  // Retunes without clearing the filter's state.
  void set(Kind kind, float freq, float q);
  float operator()(float x) {
    const float y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// exp(-t / tau).
inline float decay(float t, float tau) { return std::exp(-t / tau); }
// A linear rise from 0 to 1 over `attack` seconds, then 1.
inline float ramp(float t, float attack) { return t < attack ? t / attack : 1.0f; }
// 0 below a, 1 above b, a smooth S between.
inline float smoothstep(float a, float b, float x) {
  const float u = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return u * u * (3 - 2 * u);
}
// The frequency of a MIDI note number (69: A at 440 Hz).
float midiHz(float note);

// A steady sine by rotation instead of a sine call per sample; the long tonal parts lean on it.
struct Phasor {
  double c = 1.0, s = 0.0, dc = 1.0, ds = 0.0;
  explicit Phasor(float hz)
      : dc(std::cos(2.0 * kPi * hz / kRate)), ds(std::sin(2.0 * kPi * hz / kRate)) {}
  // sin of the current phase, then one sample on.
  float next() {
    const float out = static_cast<float>(s);
    const double c2 = c * dc - s * ds;
    s = s * dc + c * ds;
    c = c2;
    return out;
  }
  float cosNow() const { return static_cast<float>(c); }
};

// exp(-t / tau) sample by sample, by one multiplication.
struct Decay {
  double v = 1.0, k;
  explicit Decay(float tau) : k(std::exp(-1.0 / (std::max(tau, 1e-4f) * kRate))) {}
  float next() {
    const float out = static_cast<float>(v);
    v *= k;
    return out;
  }
};

// sin(w), sin(2w), sin(3w) from sin(w) and cos(w).
struct Harmonics {
  float h1, h2, h3;
};
// The phasor's first three harmonics now; the phasor moves one sample on.
inline Harmonics harmonics(Phasor& p) {
  const float c = p.cosNow(), s = p.next();
  return {s, 2.0f * s * c, s * (3.0f - 4.0f * s * s)};
}

// Band-limited sawtooth step correction at phase t (0..1) for a phase step dt, so voices do not
// alias: subtract it from a naive 2t - 1 saw.
inline float polyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

// The largest magnitude; 0 for an empty buffer.
float peakOf(const Samples& s);
// Root mean square; 0 for an empty buffer.
float rmsOf(const Samples& s);
// Scales the buffer so its peak is `peak`; silence stays silence.
void scaleTo(Samples& s, float peak);
// Adds `src` times `gain` into `dst` from `at`; what falls past the end is dropped.
void addAt(Samples& dst, const Samples& src, size_t at, float gain = 1.0f);
// The same, wrapping past the end: loops carry their tails into the start.
void addWrapped(Samples& dst, const Samples& src, size_t at, float gain = 1.0f);

// A one-shot clip at its peak level; the last few milliseconds fade so it never ends on a step.
std::shared_ptr<const AudioClip> finish(const char* name, Samples s, float peak);
// A loop at its peak level, left as it is at the seam.
std::shared_ptr<const AudioClip> finishLoop(const char* name, Samples s, float peak);

// Runs a filter chain round a loop twice and keeps the second lap: its state at the start is the
// state at the end, so the filtered loop still joins without a step.
template <typename Fn>
Samples filterLoop(const Samples& in, Fn&& chain) {
  Samples out(in.size());
  for (int lap = 0; lap < 2; ++lap)
    for (size_t i = 0; i < in.size(); ++i) out[i] = chain(in[i]);
  return out;
}

}  // namespace tv::synth
