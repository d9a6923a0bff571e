#pragma once

#include <array>
#include <cstdint>

namespace tv {

// The game's one seeded random source. The generator (xoshiro256**, seeded through splitmix64)
// and every mapping to floats and integers are our own code, so a seed gives the same draws
// with any compiler and standard library: a headless match replays exactly from its seed.
class Random {
 public:
  explicit Random(uint64_t seed = 1);

  void seed(uint64_t seed);

  // Uniform in [0, 1], both ends included.
  float value();
  // Uniform in [min, max], both ends included; the ends may come in either order.
  float range(float min, float max);
  // Uniform integer in [min, max); returns min when max <= min.
  int rangeExclusive(int min, int max);
  // Uniform integer in [min, max]; returns min when max <= min.
  int rangeInclusive(int min, int max);

  // The raw 64-bit draw the others are built on.
  uint64_t nextU64();

 private:
  // Uniform in [0, span) without modulo bias; span >= 1.
  uint64_t below(uint64_t span);

  std::array<uint64_t, 4> state_{};
};

}  // namespace tv
