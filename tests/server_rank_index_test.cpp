// The board kept in memory against the plain answer (sort every player, count): places, pages,
// score spans and opponents after thousands of random changes that split and empty its blocks;
// changes arriving out of order by version; the rooms' presence window.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "server/presence.h"
#include "server/rank_index.h"

namespace tv::server {
namespace {

struct Model {
  std::map<int64_t, int64_t> scores;  // id -> score

  std::vector<RankIndex::Key> ordered() const {
    std::vector<RankIndex::Key> keys;
    for (auto [id, score] : scores) keys.push_back({score, id});
    std::sort(keys.begin(), keys.end(), [](const RankIndex::Key& a, const RankIndex::Key& b) {
      return a.score > b.score || (a.score == b.score && a.id < b.id);
    });
    return keys;
  }
};

void expectSame(const RankIndex& index, const Model& model, std::mt19937& random) {
  const std::vector<RankIndex::Key> keys = model.ordered();
  ASSERT_EQ(index.size(), static_cast<int64_t>(keys.size()));
  for (int probe = 0; probe < 50; ++probe) {
    const auto at = std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(random);
    ASSERT_EQ(index.place(keys[at].id), static_cast<int64_t>(at) + 1);
    const std::vector<RankIndex::Key> page = index.range(static_cast<int64_t>(at), 10);
    ASSERT_EQ(page.size(), std::min<std::size_t>(10, keys.size() - at));
    for (std::size_t i = 0; i < page.size(); ++i) ASSERT_EQ(page[i].id, keys[at + i].id);
  }
  const int64_t low = std::uniform_int_distribution<int64_t>(0, 2000)(random);
  const int64_t high = low + std::uniform_int_distribution<int64_t>(0, 400)(random);
  const auto [first, last] = index.scoreSpan(low, high);
  int64_t expectFirst = 0;
  int64_t expectLast = 0;
  for (const RankIndex::Key& k : keys) {
    if (k.score > high) ++expectFirst;
    if (k.score >= low) ++expectLast;
  }
  EXPECT_EQ(first, expectFirst);
  EXPECT_EQ(last, expectLast);
}

TEST(ServerRankIndex, PlacesPagesAndSpansMatchASortedBoardThroughThousandsOfChanges) {
  std::mt19937 random(20270104);
  RankIndex index;
  Model model;
  // Many equal scores, as at the start of a season: ties are ordered by id.
  std::vector<RankIndex::Entry> start;
  for (int64_t id = 1; id <= 5000; ++id) {
    const int64_t score = 1000 + 25 * std::uniform_int_distribution<int>(-8, 8)(random);
    start.push_back({id, score, 0});
    model.scores[id] = score;
  }
  std::shuffle(start.begin(), start.end(), random);
  index.rebuild(start);
  expectSame(index, model, random);
  int64_t nextId = 5001;
  for (int round = 0; round < 20; ++round) {
    for (int change = 0; change < 1000; ++change) {
      if (change % 4 == 0) {
        // New players join at one score: they pile into one block until it splits.
        index.set(nextId, 1000);
        model.scores[nextId++] = 1000;
      } else {
        const int64_t id = std::uniform_int_distribution<int64_t>(1, nextId - 1)(random);
        const int64_t score = std::max<int64_t>(
            0, model.scores[id] + int64_t{25} * std::uniform_int_distribution<int>(-3, 3)(random));
        index.set(id, score);
        model.scores[id] = score;
      }
    }
    expectSame(index, model, random);
  }
  EXPECT_FALSE(index.place(nextId).has_value());
  EXPECT_TRUE(index.range(index.size(), 10).empty());
}

TEST(ServerRankIndex, AChangeIsTakenOnlyWhenNewerThanTheOneHeld) {
  RankIndex index;
  index.rebuild({{1, 1000, 3}, {2, 1000, 0}});
  EXPECT_FALSE(index.offer(1, 1200, 2));  // older than the row read
  EXPECT_EQ(index.score(1), 1000);
  EXPECT_TRUE(index.offer(1, 1200, 4));
  EXPECT_FALSE(index.offer(1, 900, 4));  // the same change heard twice
  EXPECT_EQ(index.place(1), 1);
  EXPECT_TRUE(index.offer(3, 1500, 0));  // a new player
  EXPECT_EQ(index.place(3), 1);

  // Changes heard while the board is read again are laid over what was read.
  index.beginRebuild();
  index.offer(2, 2000, 7);
  index.finishRebuild({{1, 1200, 4}, {2, 1000, 6}, {3, 1500, 0}});
  EXPECT_EQ(index.score(2), 2000);
  EXPECT_EQ(index.place(2), 1);
}

TEST(ServerRankIndex, OpponentsAreTheNearOnesInAnyOrderThenTheNearestBeyondByDistanceAndId) {
  RankIndex index;
  // Player 1 at 1000; four near (within 50); beyond: 1100 (ids 10, 11, 12), 900 (ids 20, 21).
  index.rebuild({{1, 1000, 0},
                 {2, 1050, 0},
                 {3, 1000, 0},
                 {4, 975, 0},
                 {5, 950, 0},
                 {12, 1100, 0},
                 {10, 1100, 0},
                 {11, 1100, 0},
                 {21, 900, 0},
                 {20, 900, 0},
                 {30, 2000, 0}});
  std::set<std::vector<int64_t>> orders;
  for (uint64_t seed = 0; seed < 20; ++seed) {
    const std::vector<int64_t> picked = index.opponents(1, 50, 8, seed);
    ASSERT_EQ(picked.size(), 8u);
    const std::set<int64_t> near(picked.begin(), picked.begin() + 4);
    EXPECT_EQ(near, (std::set<int64_t>{2, 3, 4, 5}));
    // 100 away on both sides: ties by id, the lowest ids of the farthest score taken.
    EXPECT_EQ(std::vector<int64_t>(picked.begin() + 4, picked.end()),
              (std::vector<int64_t>{10, 11, 12, 20}));
    orders.insert(picked);
  }
  EXPECT_GT(orders.size(), 1u);  // the near ones come in a drawn order
  // Part of a score beyond: its lowest ids, though they lie farthest in board order.
  const std::vector<int64_t> six = index.opponents(1, 50, 6, 3);
  EXPECT_EQ(std::vector<int64_t>(six.begin() + 4, six.end()), (std::vector<int64_t>{10, 11}));
  // More near players than asked for: a sample of them, never the player itself.
  for (uint64_t seed = 0; seed < 20; ++seed) {
    const std::vector<int64_t> picked = index.opponents(1, 50, 2, seed);
    ASSERT_EQ(picked.size(), 2u);
    for (int64_t id : picked) EXPECT_TRUE(id >= 2 && id <= 5) << id;
    EXPECT_NE(picked[0], picked[1]);
  }
  EXPECT_TRUE(index.opponents(99, 50, 8, 1).empty());
}

TEST(ServerPresence, ADeviceCountsOnceInItsRoomUntilTheWindowPassesIt) {
  Presence presence(3);
  EXPECT_EQ(presence.note("100", 1, 1000, 1000 - 3600), 1);
  EXPECT_EQ(presence.note("100", 1, 1010, 1010 - 3600), 1);  // the same device again
  EXPECT_EQ(presence.note("200", 2, 1020, 1020 - 3600), 1);  // another room
  EXPECT_EQ(presence.note("300", 1, 3000, 3000 - 3600), 2);
  // An hour after its last request the first device no longer counts; the later one does.
  EXPECT_EQ(presence.note("300", 1, 4650, 4650 - 3600), 1);
  EXPECT_EQ(presence.note("100", 1, 4700, 4700 - 3600), 2);
  EXPECT_EQ(presence.note("100", 4, 4700, 4700 - 3600), 0);
}

}  // namespace
}  // namespace tv::server
