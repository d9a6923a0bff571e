/*
 * Pins down the random generator through its public draws: equal seeds give equal sequences, fixed
 * seeds give known values, and integer and float ranges keep to their bounds. Each test seeds its
 * own generator, so no state passes between tests and a failure repeats on every run. The
 * statistical checks therefore pass or fail the same way each time, with limits wide enough for
 * ordinary scatter.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <vector>

namespace {

using tv::Random;

TEST(RandomTest, SameSeedGivesSameSequence) {
  Random a(20240601);
  Random b(20240601);
  for (int i = 0; i < 1000; ++i) {
    // The kinds of draw are interleaved on purpose: if one left the two generators in different
    // states, the draws after it would disagree too.
    ASSERT_EQ(a.nextU64(), b.nextU64());
    ASSERT_EQ(a.value(), b.value());
    ASSERT_EQ(a.range(-3.f, 7.f), b.range(-3.f, 7.f));
    ASSERT_EQ(a.rangeExclusive(0, 10), b.rangeExclusive(0, 10));
    ASSERT_EQ(a.rangeInclusive(-5, 5), b.rangeInclusive(-5, 5));
  }
}

TEST(RandomTest, ReseedingRestartsTheSequence) {
  Random r(7);
  std::vector<uint64_t> first;
  first.reserve(16);
  for (int i = 0; i < 16; ++i) first.push_back(r.nextU64());
  r.seed(8);
  // Drawing under another seed first shows that seed(7) discards the current state and starts
  // again from the first value.
  const uint64_t otherSeed = r.nextU64();
  r.seed(7);
  for (uint64_t expected : first) EXPECT_EQ(r.nextU64(), expected);
  EXPECT_NE(otherSeed, first[0]);
}

// Recorded replays depend on these draws; they were computed by a separate implementation of
// xoshiro256** with splitmix64 seeding, so a change of generator or of platform shows here.
TEST(RandomTest, DrawsMatchTheReferenceGenerator) {
  Random r(1);
  EXPECT_EQ(r.nextU64(), 0xb3f2af6d0fc710c5ull);
  EXPECT_EQ(r.nextU64(), 0x853b559647364ceaull);
  EXPECT_EQ(r.nextU64(), 0x92f89756082a4514ull);
  EXPECT_EQ(r.nextU64(), 0x642e1c7bc266a3a7ull);

  Random v(20240601);  // value() takes the top 24 bits over 2^24 - 1
  EXPECT_EQ(v.value(), static_cast<float>(5862928.0 / 16777215.0));
  EXPECT_EQ(v.value(), static_cast<float>(8274784.0 / 16777215.0));
  EXPECT_EQ(v.value(), static_cast<float>(15115551.0 / 16777215.0));
}

struct IntRange {
  int min;
  int max;
};

class RandomIntRangeTest : public ::testing::TestWithParam<IntRange> {};

TEST_P(RandomIntRangeTest, InclusiveReachesBothEnds) {
  const auto [min, max] = GetParam();
  Random r(99);
  // Starting from the opposite extremes makes the first draw set both.
  int lowest = INT_MAX, highest = INT_MIN;
  for (int i = 0; i < 5000; ++i) {
    const int x = r.rangeInclusive(min, max);
    ASSERT_GE(x, min);
    ASSERT_LE(x, max);
    lowest = std::min(lowest, x);
    highest = std::max(highest, x);
  }
  EXPECT_EQ(lowest, min);
  EXPECT_EQ(highest, max);
}

TEST_P(RandomIntRangeTest, ExclusiveNeverReachesMax) {
  const auto [min, max] = GetParam();
  Random r(99);
  int lowest = INT_MAX, highest = INT_MIN;
  for (int i = 0; i < 5000; ++i) {
    const int x = r.rangeExclusive(min, max);
    ASSERT_GE(x, min);
    ASSERT_LT(x, max);
    lowest = std::min(lowest, x);
    highest = std::max(highest, x);
  }
  EXPECT_EQ(lowest, min);
  EXPECT_EQ(highest, max - 1);
}

// Each span needs min < max, since an exclusive draw from an empty one returns min and would fail
// the strict bound. Spans must also stay small enough for 5000 draws to hit both ends. The last
// two sit at the limits of int, where max + 1 or min - 1 would overflow.
INSTANTIATE_TEST_SUITE_P(Spans, RandomIntRangeTest,
                         ::testing::Values(IntRange{0, 1}, IntRange{0, 2}, IntRange{-3, 3},
                                           IntRange{1, 40}, IntRange{INT_MIN, INT_MIN + 3},
                                           IntRange{INT_MAX - 3, INT_MAX}));

TEST(RandomTest, FullIntRangeCoversBothSigns) {
  Random r(3);
  bool negative = false, positive = false;
  for (int i = 0; i < 64; ++i) {
    // This span holds 2^32 values, one more than a 32-bit unsigned count can hold.
    const int x = r.rangeInclusive(INT_MIN, INT_MAX);
    negative |= x < 0;
    positive |= x > 0;
    const int y = r.rangeExclusive(INT_MIN, INT_MAX);
    ASSERT_LT(y, INT_MAX);
  }
  EXPECT_TRUE(negative);
  EXPECT_TRUE(positive);
}

TEST(RandomTest, EveryFaceComesUpAboutEquallyOften) {
  Random r(12345);
  const int faces = 6, draws = 60000;
  // 10000 expected per face, give or take 1000; the standard deviation is about 91.
  const int expected = draws / faces, tolerance = expected / 10;
  std::map<int, int> counts;
  for (int i = 0; i < draws; ++i) ++counts[r.rangeExclusive(1, faces + 1)];
  // The map holds only faces that were drawn, so the loop below cannot notice a missing one.
  ASSERT_EQ(counts.size(), static_cast<std::size_t>(faces));
  for (const auto& [face, n] : counts) {
    EXPECT_NEAR(n, expected, tolerance) << "face " << face;
  }
}

TEST(RandomTest, FloatsStayInsideTheirRange) {
  Random r(5);
  double sum = 0;
  const int draws = 100000;
  for (int i = 0; i < draws; ++i) {
    const float v = r.value();
    ASSERT_GE(v, 0.f);
    // 1 itself is allowed: 24 set bits give 16777215 / 16777215.
    ASSERT_LE(v, 1.f);
    sum += v;
    const float x = r.range(-0.1f, 0.3f);
    ASSERT_GE(x, -0.1f);
    ASSERT_LE(x, 0.3f);
  }
  EXPECT_NEAR(sum / draws, 0.5, 0.01);
}

TEST(RandomTest, DegenerateRanges) {
  Random r(11);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(r.rangeExclusive(5, 5), 5);
    EXPECT_EQ(r.rangeExclusive(5, 4), 5);
    // Here max - min does not fit in an int.
    EXPECT_EQ(r.rangeExclusive(INT_MAX, INT_MIN), INT_MAX);
    EXPECT_EQ(r.rangeInclusive(5, 5), 5);
    EXPECT_EQ(r.rangeInclusive(5, -5), 5);
    EXPECT_EQ(r.range(2.5f, 2.5f), 2.5f);
    // Reversed float ends still give a value between them, whereas reversed integer ends return
    // min.
    const float reversed = r.range(3.f, 1.f);
    EXPECT_GE(reversed, 1.f);
    EXPECT_LE(reversed, 3.f);
  }
}

}  // namespace
