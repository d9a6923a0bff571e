/*
 * Helpers for building sounds as sample buffers: filter coefficients, level measures, mixing one
 * buffer into another, and wrapping the result in an AudioClip. finish fades out the tail and
 * passes the samples to finishLoop, which leaves the ends alone and only scales to the wanted
 * peak.
 */
#include "platform/synth.h"

#include <utility>

namespace tv::synth {

void Biquad::set(Kind kind, float freq, float q) {
  // The limits on freq and q keep alpha above zero and finite, so a0 stays above 1 and can be
  // divided by.
  const float w = kTwoPi * std::clamp(freq, 10.0f, 0.45f * kRate) / kRate;
  const float cs = std::cos(w), alpha = std::sin(w) / (2.0f * std::max(q, 0.05f));
  const float a0 = 1.0f + alpha;
  switch (kind) {
    case Kind::LowPass:
      b0 = (1 - cs) / 2, b1 = 1 - cs, b2 = (1 - cs) / 2;
      break;
    case Kind::HighPass:
      b0 = (1 + cs) / 2, b1 = -(1 + cs), b2 = (1 + cs) / 2;
      break;
    case Kind::BandPass:
      b0 = alpha, b1 = 0, b2 = -alpha;
      break;
  }
  b0 /= a0, b1 /= a0, b2 /= a0;
  a1 = -2 * cs / a0, a2 = (1 - alpha) / a0;
}

// Note 69 gives 440 Hz and each 12 notes double it, so 81 gives 880.
float midiHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

float peakOf(const Samples& s) {
  float p = 0.0f;
  for (float v : s) p = std::max(p, std::abs(v));
  return p;
}

float rmsOf(const Samples& s) {
  double sum = 0.0;
  for (float v : s) sum += double(v) * v;
  return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / s.size()));
}

void scaleTo(Samples& s, float peak) {
  const float p = peakOf(s);
  // Silence stays as it is; scaling it would divide by zero.
  if (p > 0.0f)
    for (float& v : s) v *= peak / p;
}

void addAt(Samples& dst, const Samples& src, size_t at, float gain) {
  for (size_t i = 0; i < src.size() && at + i < dst.size(); ++i) dst[at + i] += gain * src[i];
}

void addWrapped(Samples& dst, const Samples& src, size_t at, float gain) {
  const size_t n = dst.size();
  if (n == 0) return;
  size_t j = at % n;
  for (float v : src) {
    dst[j] += gain * v;
    if (++j == n) j = 0;
  }
}

std::shared_ptr<const AudioClip> finishLoop(const char* name, Samples s, float peak) {
  scaleTo(s, peak);
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = kRate;
  clip->samples = std::move(s);
  return clip;
}

std::shared_ptr<const AudioClip> finish(const char* name, Samples s, float peak) {
  const size_t fade = std::min(s.size(), frames(0.004f));
  // Runs backwards from the last sample, which becomes exactly 0. Fading comes before scaling, so
  // the peak is measured on the faded sound.
  for (size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / fade;
  return finishLoop(name, std::move(s), peak);
}

}  // namespace tv::synth
