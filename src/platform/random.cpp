#include "platform/random.h"

namespace tv {

namespace {

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

Random::Random(uint64_t seed) { this->seed(seed); }

void Random::seed(uint64_t seed) {
  // splitmix64 never yields four zero words, the one state xoshiro cannot leave.
  uint64_t x = seed;
  for (auto& word : state_) word = splitmix64(x);
}

uint64_t Random::nextU64() {
  const uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

float Random::value() {
  // 24 bits fit a float's mantissa exactly, and dividing by 2^24 - 1 makes both 0 and 1 reachable.
  constexpr uint32_t top = (1u << 24) - 1;
  const auto bits = static_cast<uint32_t>(nextU64() >> 40);
  return static_cast<float>(static_cast<double>(bits) / top);
}

float Random::range(float min, float max) {
  const float lo = min < max ? min : max;
  const float hi = min < max ? max : min;
  const float r = min + (max - min) * value();
  // Rounding in the blend may step a hair past an end; the ends are promised.
  return r < lo ? lo : (r > hi ? hi : r);
}

uint64_t Random::below(uint64_t span) {
  // Reject the lowest (2^64 mod span) draws so every residue is equally likely.
  const uint64_t threshold = (0 - span) % span;
  for (;;) {
    const uint64_t x = nextU64();
    if (x >= threshold) return x % span;
  }
}

int Random::rangeExclusive(int min, int max) {
  if (max <= min) return min;
  const auto span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(below(span)));
}

int Random::rangeInclusive(int min, int max) {
  if (max <= min) return min;
  const auto span = static_cast<uint64_t>(static_cast<int64_t>(max) - min + 1);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(below(span)));
}

}  // namespace tv
