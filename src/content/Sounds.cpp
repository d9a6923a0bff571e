#include "content/Sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/synth.h"

namespace tv {

namespace {

using namespace synth;
using K = Biquad::Kind;

// ---- pieces --------------------------------------------------------------------------------

// One whistle blast: the pea interrupts the air about 40 times a second, which trills both the
// loudness and the pitch; breath noise sits around the tone.
void whistleBlast(Samples& out, size_t at, float length, float base, uint32_t seed) {
  Noise noise(seed);
  Biquad breath(K::BandPass, base, 6.0f);
  const size_t n = frames(length);
  float phase = 0.0f;
  for (size_t i = 0; i < n && at + i < out.size(); ++i) {
    const float t = i * kDt;
    const float glide = 1.0f - 0.06f * decay(t, 0.02f);
    const float sag = t > length - 0.06f ? 1.0f - 0.05f * (t - (length - 0.06f)) / 0.06f : 1.0f;
    const float trill = std::sin(kTwoPi * 41.0f * t + 0.35f * std::sin(kTwoPi * 3.1f * t));
    const float f = base * glide * sag * (1.0f + 0.022f * trill);
    phase = std::fmod(phase + kTwoPi * f * kDt, kTwoPi);
    const float tone = std::sin(phase) + 0.12f * std::sin(2 * phase) + 0.04f * std::sin(3 * phase);
    const float env = ramp(t, 0.012f) * std::clamp((length - t) / 0.04f, 0.0f, 1.0f);
    out[at + i] += env * (0.72f + 0.28f * trill) * (tone + 0.9f * breath(noise()));
  }
}

// A coin: a thin disc rings at inharmonic partials, high ones dying first.
void coin(Samples& out, size_t at, float f, float level, float tau, uint32_t seed) {
  constexpr std::array<float, 4> ratio = {1.0f, 2.32f, 3.74f, 5.12f};
  constexpr std::array<float, 4> amp = {1.0f, 0.6f, 0.35f, 0.2f};
  constexpr std::array<float, 4> life = {1.0f, 0.7f, 0.5f, 0.35f};
  Noise noise(seed);
  Biquad tick(K::HighPass, 5000.0f, 0.7f);
  std::vector<Phasor> partial;
  std::vector<Decay> dying;
  for (size_t k = 0; k < ratio.size(); ++k)
    if (f * ratio[k] < 0.45f * kRate)
      partial.emplace_back(f * ratio[k]), dying.emplace_back(tau * life[k]);
  Decay tickDecay(0.002f);
  const size_t n = frames(6.0f * tau);
  for (size_t i = 0; i < n && at + i < out.size(); ++i) {
    const float t = i * kDt;
    float v = 0.3f * tick(noise()) * tickDecay.next();
    for (size_t k = 0; k < partial.size(); ++k) v += amp[k] * partial[k].next() * dying[k].next();
    out[at + i] += level * ramp(t, 0.0005f) * v;
  }
}

// A falling-pitch sine thump, the body of kicks, thuds and drums.
void thump(Samples& out, size_t at, float fEnd, float fDrop, float dropTau, float tau, float level,
           float length) {
  const size_t n = frames(length);
  float phase = 0.0f;
  Decay drop(dropTau), fade(tau);
  for (size_t i = 0; i < n && at + i < out.size(); ++i) {
    const float t = i * kDt;
    phase = std::fmod(phase + kTwoPi * (fEnd + fDrop * drop.next()) * kDt, kTwoPi);
    out[at + i] += level * ramp(t, 0.0015f) * fade.next() * std::sin(phase);
  }
}

// Filtered noise with an exponential decay.
void burst(Samples& out, size_t at, Biquad filter, float tau, float level, float length,
           uint32_t seed) {
  Noise noise(seed);
  Decay fade(tau);
  const size_t n = frames(length);
  for (size_t i = 0; i < n && at + i < out.size(); ++i)
    out[at + i] += level * ramp(i * kDt, 0.0005f) * fade.next() * filter(noise());
}

// A sung "aah/ooh" voice: a band-limited sawtooth through two vowel formants.
Samples voice(float length, float pitch, float rise, float vibRate, float f1, float f2,
              float attack, float release, uint32_t seed) {
  Noise noise(seed);
  Samples out(frames(length));
  Biquad form1(K::BandPass, f1, 5.0f), form2(K::BandPass, f2, 6.0f);
  float phase = noise.uniform(0.0f, 1.0f);
  const float vibPhase = noise.uniform(0.0f, kTwoPi);
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = i * kDt;
    const float f = pitch * (1.0f + rise * smoothstep(0.0f, 0.35f, t)) *
                    (1.0f + 0.025f * std::sin(kTwoPi * vibRate * t + vibPhase));
    const float dt = f * kDt;
    phase += dt;
    if (phase >= 1.0f) phase -= 1.0f;
    const float saw = 2.0f * phase - 1.0f - polyBlep(phase, dt);
    const float env =
        smoothstep(0.0f, attack, t) * (1.0f - smoothstep(length - release, length, t));
    out[i] = env * (form1(saw) + 0.6f * form2(saw));
  }
  return out;
}

// A soft pluck: a near-triangle tone that dies away.
Samples pluck(float f, float tau, float length) {
  Samples out(frames(length));
  Phasor p(f);
  Decay body(tau), bright(0.05f);
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = i * kDt;
    const Harmonics h = harmonics(p);
    const float tone = h.h1 + h.h3 / 9.0f + 0.25f * h.h2 * bright.next();
    out[i] = ramp(t, 0.003f) * body.next() * (1.0f - smoothstep(length - 0.03f, length, t)) * tone;
  }
  return out;
}

}  // namespace

// ---- whistles and clicks ---------------------------------------------------------------------

std::shared_ptr<const AudioClip> makeWhistleShort(const char* name, float length) {
  length = std::clamp(length, 0.1f, 5.0f);
  Samples s(frames(length + 0.01f));
  whistleBlast(s, 0, length, 2950.0f, 0x1234u);
  return finish(name, std::move(s), 0.35f);
}

std::shared_ptr<const AudioClip> makeWhistleFinal(const char* name) {
  Samples s(frames(1.62f));
  whistleBlast(s, 0, 0.2f, 2880.0f, 0x2345u);
  whistleBlast(s, frames(0.3f), 0.2f, 2880.0f, 0x3456u);
  whistleBlast(s, frames(0.6f), 1.0f, 2880.0f, 0x4567u);
  return finish(name, std::move(s), 0.17f);  // twice at once, over the five goal cheers
}

std::shared_ptr<const AudioClip> makeClick() {
  Samples s(frames(0.045f));
  burst(s, 0, Biquad(K::HighPass, 3000.0f, 0.7f), 0.0015f, 0.8f, 0.045f, 0x5678u);
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = i * kDt;
    s[i] += ramp(t, 0.0005f) * (0.6f * std::sin(kTwoPi * 2200.0f * t) * decay(t, 0.006f) +
                                0.2f * std::sin(kTwoPi * 4100.0f * t) * decay(t, 0.004f));
  }
  return finish("Click", std::move(s), 0.3f);
}

std::shared_ptr<const AudioClip> makeMultiClick() {
  Samples s(frames(0.07f));
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = i * kDt;
    s[i] = ramp(t, 0.0005f) * (std::sin(kTwoPi * 1100.0f * t) * decay(t, 0.018f) +
                               0.5f * std::sin(kTwoPi * 2650.0f * t) * decay(t, 0.01f) +
                               0.25f * std::sin(kTwoPi * 4300.0f * t) * decay(t, 0.006f));
  }
  burst(s, 0, Biquad(K::HighPass, 4000.0f, 0.7f), 0.001f, 0.3f, 0.01f, 0x6789u);
  return finish("multiClick", std::move(s), 0.16f);  // started three at once
}

// ---- ball ---------------------------------------------------------------------------------

std::shared_ptr<const AudioClip> makeKick() {
  Samples s(frames(0.32f));
  thump(s, 0, 55.0f, 110.0f, 0.025f, 0.09f, 1.0f, 0.32f);
  thump(s, 0, 420.0f, 0.0f, 1.0f, 0.035f, 0.25f, 0.2f);                          // the ball's shell
  burst(s, 0, Biquad(K::BandPass, 1900.0f, 0.9f), 0.014f, 5.0f, 0.1f, 0x789au);  // leather slap
  burst(s, 0, Biquad(K::HighPass, 4000.0f, 0.7f), 0.003f, 1.5f, 0.03f, 0x89abu);
  return finish("ballShootSound", std::move(s), 0.4f);
}

std::shared_ptr<const AudioClip> makeBallBounce() {
  Samples s(frames(0.26f));
  thump(s, 0, 60.0f, 60.0f, 0.03f, 0.055f, 1.0f, 0.26f);
  burst(s, 0, Biquad(K::LowPass, 700.0f, 0.7f), 0.04f, 1.0f, 0.2f, 0x9abcu);     // turf
  burst(s, 0, Biquad(K::BandPass, 2600.0f, 0.8f), 0.03f, 1.0f, 0.15f, 0xabcdu);  // blades of grass
  return finish("topYereCarma", std::move(s), 0.28f);
}

std::shared_ptr<const AudioClip> makeBallTap(const char* name, int variant) {
  const float v = static_cast<float>(std::clamp(variant, 0, 2));
  Samples s(frames(0.16f));
  thump(s, 0, 0.7f * (180.0f + 35.0f * v), 0.3f * (180.0f + 35.0f * v), 0.02f, 0.04f, 1.0f, 0.16f);
  burst(s, 0, Biquad(K::BandPass, 1400.0f + 300.0f * v, 1.0f), 0.006f, 1.2f, 0.05f,
        0xbcdeu + variant);
  return finish(name, std::move(s), 0.22f);
}

static std::shared_ptr<const AudioClip> synthCrossbarClang() {
  // A metal tube's bending modes: far from harmonic, which is what makes it sound like metal.
  constexpr std::array<float, 5> ratio = {1.0f, 2.756f, 5.404f, 8.933f, 13.345f};
  constexpr std::array<float, 5> tau = {1.1f, 0.75f, 0.45f, 0.28f, 0.16f};
  constexpr std::array<float, 5> amp = {1.0f, 0.8f, 0.55f, 0.35f, 0.2f};
  const float length = 2.2f, f1 = 415.0f;
  Samples s(frames(length));
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = i * kDt;
    float v = 0.0f;
    for (size_t k = 0; k < ratio.size(); ++k) {
      const float f = f1 * ratio[k];
      // Two slightly split modes beat slowly, as a real bar's do.
      v += amp[k] * decay(t, tau[k]) * 0.5f *
           (std::sin(kTwoPi * f * 0.9985f * t) + std::sin(kTwoPi * f * 1.0015f * t));
    }
    const float tail =
        t > length - 0.25f ? 0.5f * (1.0f + std::cos(kPi * (t - (length - 0.25f)) / 0.25f)) : 1.0f;
    s[i] = ramp(t, 0.0005f) * tail * v;
  }
  burst(s, 0, Biquad(K::HighPass, 2500.0f, 0.7f), 0.004f, 1.2f, 0.04f, 0xcdefu);
  thump(s, 0, 140.0f, 0.0f, 1.0f, 0.03f, 0.4f, 0.15f);
  return finish("topDirek1", std::move(s), 0.22f);  // started twice at once
}

// ---- players ------------------------------------------------------------------------------

std::shared_ptr<const AudioClip> makeJump() {
  const float length = 0.16f;
  Samples s(frames(length));
  float phase = 0.0f;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = i * kDt;
    phase +=
        kTwoPi * 190.0f * std::exp(std::log(650.0f / 190.0f) * std::min(t / 0.13f, 1.0f)) * kDt;
    s[i] = ramp(t, 0.006f) * (1.0f - smoothstep(0.06f, length, t)) *
           (std::sin(phase) + 0.15f * std::sin(2 * phase));
  }
  burst(s, 0, Biquad(K::LowPass, 1200.0f, 0.7f), 0.03f, 0.5f, 0.1f, 0xdef0u);
  return finish("Jump", std::move(s), 0.22f);
}

std::shared_ptr<const AudioClip> makeLegSwoosh() {
  const float length = 0.26f;
  Samples s(frames(length));
  Noise noise(0xef01u);
  Biquad body, edge;
  for (size_t i = 0; i < s.size(); ++i) {
    const float x = i * kDt / length;
    const float shape = std::sin(kPi * x);
    const float centre = 450.0f + 1900.0f * shape;  // the air's pitch rises with the leg's speed
    body.set(K::BandPass, centre, 1.8f);
    edge.set(K::BandPass, 1.6f * centre, 3.0f);
    const float n = noise();
    const float env = std::pow(std::sin(kPi * std::pow(x, 0.7f)), 2.0f);
    s[i] = env * (body(n) + 0.4f * edge(n));
  }
  return finish("swooshBacak1", std::move(s), 0.25f);
}

std::shared_ptr<const AudioClip> makeLandingThud() {
  Samples s(frames(0.24f));
  thump(s, 0, 42.0f, 55.0f, 0.035f, 0.07f, 1.0f, 0.24f);
  burst(s, 0, Biquad(K::LowPass, 350.0f, 0.8f), 0.03f, 1.6f, 0.2f, 0xf012u);
  burst(s, 0, Biquad(K::BandPass, 1800.0f, 1.0f), 0.012f, 0.15f, 0.05f,
        0x0123u);  // a scuff of the boots
  // Four bodies often land in the same instant (every kick-off): four at once stay below 0.7.
  return finish("jumpDownSound", std::move(s), 0.15f);
}

std::vector<std::shared_ptr<const AudioClip>> makePunches(int count) {
  constexpr std::array<float, 3> low = {115.0f, 135.0f, 100.0f};
  constexpr std::array<float, 3> mid = {850.0f, 1000.0f, 700.0f};
  std::vector<std::shared_ptr<const AudioClip>> out;
  for (int k = 0; k < std::max(count, 0); ++k) {
    const size_t v = static_cast<size_t>(k) % 3;
    const int round = k / 3;  // each further round of three sits a little higher
    const float lift = 1.0f + 0.1f * static_cast<float>(round);
    Samples s(frames(0.22f));
    thump(s, 0, 0.6f * low[v] * lift, 0.4f * low[v] * lift, 0.03f, 0.05f, 1.0f, 0.22f);
    burst(s, 0, Biquad(K::LowPass, 2800.0f, 0.7f), 0.016f, 3.0f, 0.1f,
          0x1111u * (k + 1));  // the smack
    burst(s, 0, Biquad(K::BandPass, mid[v] * lift, 1.4f), 0.025f, 4.0f, 0.12f, 0x2222u * (k + 1));
    const std::string name = "punch" + std::to_string(k + 1);
    out.push_back(finish(name.c_str(), std::move(s), 0.18f));  // started three at once
  }
  return out;
}

std::shared_ptr<const AudioClip> makeHeadPunch() {
  constexpr std::array<float, 3> ratio = {1.0f, 2.2f, 3.6f};
  constexpr std::array<float, 3> tau = {0.12f, 0.06f, 0.03f};
  constexpr std::array<float, 3> amp = {1.0f, 0.5f, 0.25f};
  Samples s(frames(0.4f));
  std::array<float, 3> phase{};
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = i * kDt;
    const float f = 400.0f + 80.0f * decay(t, 0.05f);  // a hollow skull-knock that sags in pitch
    float v = 0.0f;
    for (size_t k = 0; k < ratio.size(); ++k) {
      phase[k] += kTwoPi * f * ratio[k] * kDt;
      v += amp[k] * decay(t, tau[k]) * std::sin(phase[k]);
    }
    s[i] = ramp(t, 0.0008f) * v;
  }
  burst(s, 0, Biquad(K::LowPass, 3000.0f, 0.7f), 0.008f, 0.8f, 0.05f, 0x3333u);
  thump(s, 0, 160.0f, 0.0f, 1.0f, 0.04f, 0.5f, 0.2f);
  return finish("kafaPunch", std::move(s), 0.25f);  // started twice
}

std::shared_ptr<const AudioClip> makeBumper() {
  const float length = 0.4f;
  Samples s(frames(length));
  float phase = 0.0f;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = i * kDt;
    const float f = 260.0f * (1.0f + 0.18f * decay(t, 0.09f) *
                                         std::sin(kTwoPi * 24.0f * t));  // the spring wobbles
    phase += kTwoPi * f * kDt;
    s[i] = ramp(t, 0.002f) * decay(t, 0.12f) * (std::sin(phase) + 0.3f * std::sin(2 * phase));
  }
  burst(s, 0, Biquad(K::BandPass, 1200.0f, 1.0f), 0.008f, 1.4f, 0.05f, 0x4444u);
  return finish("potayaCarpma", std::move(s), 0.14f);  // soft enough to start four at once
}

// ---- coins and pick-ups ---------------------------------------------------------------------

static std::shared_ptr<const AudioClip> synthBigWin() {
  const float length = 1.5f;
  Samples s(frames(length));
  const std::array<float, 5> arpeggio = {84, 88, 91, 96, 100};  // C6 E6 G6 C7 E7
  for (size_t k = 0; k < arpeggio.size(); ++k)
    coin(s, frames(0.07f * k), midiHz(arpeggio[k]), 1.0f, 0.25f,
         0x5000u + static_cast<uint32_t>(k));
  Noise pick(0x5555u);
  const std::array<float, 5> shower = {84, 88, 91, 86, 93};
  for (int k = 0; k < 14; ++k) {
    const float at = pick.uniform(0.3f, 1.0f);
    const float note = shower[static_cast<size_t>(pick.uniform(0.0f, 4.99f))] +
                       12.0f * (pick() > 0.3f ? 1.0f : 0.0f);
    coin(s, frames(at), midiHz(note), pick.uniform(0.3f, 0.7f), 0.12f,
         0x5100u + static_cast<uint32_t>(k));
  }
  // A warm C major chord under the coins, and a shimmer of high noise.
  Noise air(0x5656u);
  Biquad sparkle(K::BandPass, 7000.0f, 2.0f);
  std::array<Phasor, 3> triad = {Phasor(midiHz(72)), Phasor(midiHz(76)), Phasor(midiHz(79))};
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = i * kDt;
    float chord = 0.0f;
    for (Phasor& p : triad) {
      const Harmonics h = harmonics(p);
      chord += h.h1 + 0.2f * h.h2;
    }
    const float chordEnv =
        smoothstep(0.0f, 0.05f, t) * decay(t, 0.5f) * (1.0f - smoothstep(1.3f, length, t));
    const float shimmerEnv = smoothstep(0.3f, 0.5f, t) * (1.0f - smoothstep(0.9f, 1.3f, t));
    s[i] += 0.35f * chordEnv * chord + 0.6f * shimmerEnv * sparkle(air());
  }
  return finish("bigwin", std::move(s), 0.4f);
}

std::shared_ptr<const AudioClip> makeCoinSpend() {
  Samples s(frames(0.35f));
  coin(s, 0, 2350.0f, 1.0f, 0.07f, 0x6000u);
  coin(s, frames(0.075f), 2350.0f * 1.03f, 0.45f, 0.05f, 0x6001u);  // it bounces once
  return finish("cspend", std::move(s), 0.07f);                     // started nine at once
}

std::shared_ptr<const AudioClip> makePopSpawn() {
  Samples s(frames(0.12f));
  float phase = 0.0f;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = i * kDt;
    phase += kTwoPi * 260.0f * std::exp(std::log(4.5f) * std::min(t / 0.045f, 1.0f)) * kDt;
    s[i] = ramp(t, 0.002f) * decay(t, 0.03f) * std::sin(phase);
  }
  burst(s, 0, Biquad(K::HighPass, 3000.0f, 0.7f), 0.0015f, 0.2f, 0.01f, 0x7000u);
  return finish("popInst", std::move(s), 0.16f);  // started three at once
}

std::shared_ptr<const AudioClip> makePopTake() {
  Samples s(frames(0.38f));
  float phase = 0.0f;
  for (size_t i = 0; i < frames(0.1f); ++i) {
    const float t = i * kDt;
    phase += kTwoPi * 380.0f * std::exp(std::log(4.0f) * std::min(t / 0.035f, 1.0f)) * kDt;
    s[i] = ramp(t, 0.002f) * decay(t, 0.025f) * std::sin(phase);
  }
  // A rising fifth rings after the pop: something was gained.
  addAt(s, pluck(midiHz(88), 0.12f, 0.3f), frames(0.04f), 0.5f);
  addAt(s, pluck(midiHz(95), 0.12f, 0.28f), frames(0.09f), 0.5f);
  return finish("popTake", std::move(s), 0.16f);  // started three at once
}

// ---- crowd and music ------------------------------------------------------------------------

static std::shared_ptr<const AudioClip> synthGoalCheer() {
  const float length = 1.7f;
  const size_t n = frames(length);
  auto swell = [length](float t) {
    const float rise = smoothstep(0.0f, 0.4f, t);
    const float fall =
        t < 0.75f ? 1.0f
                  : 0.5f * (1.0f + std::cos(kPi * std::min((t - 0.75f) / (length - 0.75f), 1.0f)));
    return rise * fall;
  };

  // The roar: many throats at once are noise shaped by vowel formants, breathing slowly.
  Samples roar(n);
  Noise noise(0x8000u);
  Biquad f1(K::BandPass, 520.0f, 1.2f), f2(K::BandPass, 1100.0f, 1.5f),
      f3(K::BandPass, 2400.0f, 2.0f);
  float breathe = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const float w = noise();
    breathe += (noise() - breathe) * (kTwoPi * 4.0f * kDt);  // a 4 Hz wander
    roar[i] = swell(i * kDt) * std::max(0.0f, 1.0f + 12.0f * breathe) *
              (f1(w) + 0.7f * f2(w) + 0.35f * f3(w));
  }

  // Voices on top: each starts at its own moment and pitches up as the cheer peaks.
  Samples voices(n);
  Noise pick(0x8100u);
  const std::array<std::array<float, 2>, 3> vowels = {
      {{750.0f, 1150.0f}, {520.0f, 880.0f}, {500.0f, 1800.0f}}};
  for (int k = 0; k < 28; ++k) {
    const float onset = pick.uniform(0.0f, 0.3f);
    const float len = std::min(pick.uniform(0.9f, 1.5f), length - onset);
    const auto& vowel = vowels[static_cast<size_t>(pick.uniform(0.0f, 2.99f))];
    const Samples v = voice(len, pick.uniform(150.0f, 420.0f), pick.uniform(0.08f, 0.2f),
                            pick.uniform(5.0f, 7.0f), vowel[0], vowel[1], pick.uniform(0.08f, 0.2f),
                            0.3f, 0x8200u + static_cast<uint32_t>(k));
    addAt(voices, v, frames(onset), pick.uniform(0.5f, 1.0f));
  }
  for (size_t i = 0; i < n; ++i) voices[i] *= 0.3f + 0.7f * swell(i * kDt);

  const float roarRms = rmsOf(roar), voiceRms = rmsOf(voices);
  Samples s(n);
  Biquad lowCut(K::HighPass, 120.0f, 0.7f), highCut(K::LowPass, 6000.0f, 0.7f);
  for (size_t i = 0; i < n; ++i)
    s[i] = highCut(lowCut(roar[i] / roarRms + 0.6f * voices[i] / voiceRms));
  return finish("basket_", std::move(s),
                0.1f);  // five at once, with the final whistle, stay below full scale
}

static std::shared_ptr<const AudioClip> synthCrowdBed() {
  const float length = 6.0f;
  const size_t n = frames(length);
  Samples white(n);
  Noise noise(0x9000u);
  for (float& v : white) v = noise();
  Biquad f1(K::BandPass, 450.0f, 1.0f), f2(K::BandPass, 1000.0f, 1.3f),
      f3(K::BandPass, 2100.0f, 2.0f);
  Samples murmur = filterLoop(white, [&](float x) { return f1(x) + 0.6f * f2(x) + 0.25f * f3(x); });
  // Slow swells with whole cycles per loop, so they too join at the seam.
  for (size_t i = 0; i < n; ++i) {
    const float t = i * kDt;
    murmur[i] *= 1.0f + 0.18f * std::sin(kTwoPi * t / length) +
                 0.12f * std::sin(kTwoPi * 2.0f * t / length + 1.3f) +
                 0.08f * std::sin(kTwoPi * 5.0f * t / length + 0.4f);
  }
  // Scattered distant voices, wrapped round the loop.
  Samples chatter(n);
  Noise pick(0x9100u);
  for (int k = 0; k < 40; ++k) {
    const float len = pick.uniform(0.2f, 0.6f);
    const Samples v =
        voice(len, pick.uniform(120.0f, 300.0f), pick.uniform(-0.05f, 0.1f),
              pick.uniform(4.0f, 7.0f), pick.uniform(450.0f, 800.0f), pick.uniform(900.0f, 1900.0f),
              0.06f, 0.1f, 0x9200u + static_cast<uint32_t>(k));
    addWrapped(chatter, v, frames(pick.uniform(0.0f, length)), pick.uniform(0.3f, 1.0f));
  }
  const float murmurRms = rmsOf(murmur), chatterRms = rmsOf(chatter);
  Samples mix(n);
  for (size_t i = 0; i < n; ++i) mix[i] = murmur[i] / murmurRms + 0.35f * chatter[i] / chatterRms;
  Biquad lowCut(K::HighPass, 150.0f, 0.7f), distance(K::LowPass, 3500.0f, 0.7f);
  return finishLoop("crowdBed", filterLoop(mix, [&](float x) { return distance(lowCut(x)); }),
                    0.05f);
}

static std::shared_ptr<const AudioClip> synthMusicLoop() {
  // Eight bars at 150 beats a minute: 17640 samples a beat, so the loop is a whole number of beats.
  constexpr size_t kBeat = kRate * 60 / 150;
  constexpr int kBars = 8;
  const size_t n = kBeat * 4 * kBars;
  const float beat = static_cast<float>(kBeat) / kRate;

  struct Chord {
    std::array<float, 3> voicing;
    float root;
  };
  // C G Am F | C G F G: the last G leans back into the first C.
  const std::array<Chord, kBars> chords = {{{{60, 64, 67}, 36},
                                            {{59, 62, 67}, 43},
                                            {{60, 64, 69}, 45},
                                            {{60, 65, 69}, 41},
                                            {{60, 64, 67}, 36},
                                            {{59, 62, 67}, 43},
                                            {{60, 65, 69}, 41},
                                            {{59, 62, 67}, 43}}};

  // Pad: two slightly detuned voices per note, fading in and out across the bar line.
  auto padBar = [&](Samples& pad, int, const Chord& c, size_t barStart) {
    const float padLen = 4 * beat + 0.25f;
    for (float note : c.voicing) {
      Samples v(frames(padLen));
      Phasor low(midiHz(note) * 0.9977f), high(midiHz(note) * 1.0023f);
      for (size_t i = 0; i < v.size(); ++i) {
        const float t = i * kDt;
        const Harmonics a = harmonics(low), b = harmonics(high);
        const float tone = a.h1 + b.h1 + 0.3f * (a.h2 + b.h2) + 0.12f * (a.h3 + b.h3);
        v[i] = smoothstep(0.0f, 0.08f, t) * (1.0f - smoothstep(padLen - 0.3f, padLen, t)) * tone;
      }
      addWrapped(pad, v, barStart);
    }
  };

  // Bass in eighths: root, root on the and of two, fifth, octave, root.
  auto bassBar = [&](Samples& bass, int, const Chord& c, size_t barStart) {
    const std::array<std::array<float, 3>, 5> bassLine = {
        {{0, 0, 2}, {3, 0, 1}, {4, 7, 2}, {6, 12, 1}, {7, 0, 1}}};
    for (const auto& [slot, interval, eighths] : bassLine) {
      const float len = eighths * beat / 2.0f;
      const float f = midiHz(c.root + interval);
      Samples v(frames(len));
      Phasor p(f);
      Decay fade(0.35f);
      for (size_t i = 0; i < v.size(); ++i) {
        const float t = i * kDt;
        const Harmonics h = harmonics(p);
        v[i] = ramp(t, 0.004f) * fade.next() * (1.0f - smoothstep(len - 0.02f, len, t)) *
               (h.h1 + 0.35f * h.h2 + 0.1f * h.h3);
      }
      addWrapped(bass, v, barStart + static_cast<size_t>(slot * kBeat / 2));
    }
  };

  // Arpeggio an octave above the pad, up and down the chord in eighths.
  auto arpBar = [&](Samples& arp, int, const Chord& c, size_t barStart) {
    const std::array<float, 4> tones = {c.voicing[0] + 12, c.voicing[1] + 12, c.voicing[2] + 12,
                                        c.voicing[0] + 24};
    const std::array<size_t, 8> pattern = {0, 1, 2, 3, 2, 1, 0, 1};
    for (size_t e = 0; e < pattern.size(); ++e)
      addWrapped(arp, pluck(midiHz(tones[pattern[e]]), 0.16f, 0.45f), barStart + e * kBeat / 2,
                 e % 2 == 0 ? 1.0f : 0.75f);
  };

  // Drums: kick on one and three, a soft clap on two and four, hats on every eighth.
  auto drumBar = [&](Samples& drums, int bar, const Chord&, size_t barStart) {
    for (int b = 0; b < 4; ++b) {
      const size_t at = barStart + static_cast<size_t>(b) * kBeat;
      Samples hit(frames(0.3f));
      if (b % 2 == 0) {
        thump(hit, 0, 48.0f, 90.0f, 0.03f, 0.14f, 0.6f, 0.3f);
      } else {
        burst(hit, 0, Biquad(K::BandPass, 1800.0f, 0.8f), 0.05f, 0.5f, 0.2f,
              0xa000u + static_cast<uint32_t>(bar * 4 + b));
        thump(hit, 0, 190.0f, 0.0f, 1.0f, 0.03f, 0.08f, 0.1f);
      }
      addWrapped(drums, hit, at);
    }
    for (int e = 0; e < 8; ++e) {
      Samples hat(frames(0.08f));
      burst(hat, 0, Biquad(K::HighPass, 7000.0f, 0.7f), 0.018f, 1.0f, 0.08f,
            0xb000u + static_cast<uint32_t>(bar * 8 + e));
      addWrapped(drums, hat, barStart + static_cast<size_t>(e) * kBeat / 2,
                 e % 2 == 1 ? 0.12f : 0.07f);
    }
  };

  // One part at a time, folded into the mix as soon as it is whole: two loop-long buffers at
  // once instead of five. Each part still sums its bars in order and the mix adds the parts in
  // the same order, so the samples are the same as mixing four finished parts.
  Samples mix(n), part(n);
  auto makePart = [&](auto&& paintBar) {
    std::fill(part.begin(), part.end(), 0.0f);
    for (int bar = 0; bar < kBars; ++bar)
      paintBar(part, bar, chords[static_cast<size_t>(bar)], static_cast<size_t>(bar) * 4 * kBeat);
  };
  makePart(padBar);
  for (size_t i = 0; i < n; ++i) mix[i] = 0.25f * part[i];
  makePart(bassBar);
  for (size_t i = 0; i < n; ++i) mix[i] = mix[i] + 0.45f * part[i];
  makePart(arpBar);
  for (size_t i = 0; i < n; ++i) mix[i] = mix[i] + 0.32f * part[i];
  makePart(drumBar);
  for (size_t i = 0; i < n; ++i) mix[i] = mix[i] + part[i];
  part = Samples();
  return finishLoop("musicLoop", std::move(mix), 0.12f);
}

// The long clips are made once per process and shared: clips never change once made, and every
// scene built (one per test, too) would otherwise synthesise them again.
std::shared_ptr<const AudioClip> makeGoalCheer() {
  static const std::shared_ptr<const AudioClip> clip = synthGoalCheer();
  return clip;
}
std::shared_ptr<const AudioClip> makeCrowdBed() {
  static const std::shared_ptr<const AudioClip> clip = synthCrowdBed();
  return clip;
}
std::shared_ptr<const AudioClip> makeMusicLoop() {
  static const std::shared_ptr<const AudioClip> clip = synthMusicLoop();
  return clip;
}
std::shared_ptr<const AudioClip> makeCrossbarClang() {
  static const std::shared_ptr<const AudioClip> clip = synthCrossbarClang();
  return clip;
}
std::shared_ptr<const AudioClip> makeBigWin() {
  static const std::shared_ptr<const AudioClip> clip = synthBigWin();
  return clip;
}

}  // namespace tv
