/*
 * Keeps players in board order and answers places, ranges and opponents without going to the
 * store. Keys lie in sorted blocks, a Fenwick tree over the block sizes turns a position into a
 * block and back, and a map by id holds each player's score and version. These three must change
 * together, under the exclusive lock; readers share the lock. The helpers that search, insert and
 * erase take no lock themselves and rely on their caller's.
 */
#include "server/rank_index.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <random>
#include <unordered_set>

namespace tv::server {

namespace {

// Blocks start half full and split when full: an insert moves at most a block's keys.
constexpr std::size_t kBuildBlock = 512;
constexpr std::size_t kMaxBlock = 1024;
// A key with this id sorts ahead of the others with its score, so counting the keys before it
// gives the number of players scoring strictly more.
constexpr int64_t kLowestId = std::numeric_limits<int64_t>::min();

// Board order: higher score first, and the lower id first among equals. Ids are unique, so no two
// held keys tie, and the binary searches rely on this one order.
bool before(const RankIndex::Key& a, const RankIndex::Key& b) {
  return a.score > b.score || (a.score == b.score && a.id < b.id);
}

bool same(const RankIndex::Key& a, const RankIndex::Key& b) {
  return a.score == b.score && a.id == b.id;
}

}  // namespace

void RankIndex::rebuild(const std::vector<Entry>& entries) {
  std::unique_lock lock(mutex_);
  held_.clear();
  held_.reserve(entries.size());
  std::vector<Key> keys;
  keys.reserve(entries.size());
  for (const Entry& e : entries) {
    auto [it, added] = held_.try_emplace(e.id, Held{e.score, e.version});
    if (!added) continue;  // a row read twice: the first one counts
    keys.push_back(Key{e.score, e.id});
  }
  build(std::move(keys));
}

// From here on changes are applied to the present index and also noted for replay. Begin before
// reading the rows meant for finishRebuild, so that changes made during the read are noted.
void RankIndex::beginRebuild() {
  std::unique_lock lock(mutex_);
  rebuilding_ = true;
  pending_.clear();
}

void RankIndex::finishRebuild(const std::vector<Entry>& entries) {
  std::vector<Pending> later;
  {
    std::unique_lock lock(mutex_);
    later.swap(pending_);
    rebuilding_ = false;
  }
  rebuild(entries);
  std::unique_lock lock(mutex_);
  // Replayed in their first order. An offer no newer than the row just loaded falls away by its
  // version, while a set is applied regardless.
  for (const Pending& p : later) change(p.entry.id, p.entry.score, p.entry.version, p.always);
}

// Carries no version of its own: a new player starts at version 0, a known one keeps the version
// held, so later offers are still judged against that.
void RankIndex::set(int64_t id, int64_t score) {
  std::unique_lock lock(mutex_);
  change(id, score, 0, true);
}

bool RankIndex::offer(int64_t id, int64_t score, int64_t version) {
  std::unique_lock lock(mutex_);
  return change(id, score, version, false);
}

bool RankIndex::change(int64_t id, int64_t score, int64_t version, bool always) {
  // Noted before the version check, because an offer refused now may be newer than the row the
  // rebuild brings.
  if (rebuilding_) pending_.push_back(Pending{Entry{id, score, version}, always});
  auto it = held_.find(id);
  if (it == held_.end()) {
    held_.emplace(id, Held{score, version});
    insert(Key{score, id});
    return true;
  }
  // With version 7 held, an offer of 7 is refused and one of 8 is taken, even if the score is the
  // same.
  if (!always && version <= it->second.version) return false;
  if (always) version = it->second.version;
  if (it->second.score != score) {
    // The key must be looked up by the old score, so it goes before the held entry is overwritten.
    erase(Key{it->second.score, id});
    insert(Key{score, id});
  }
  it->second = Held{score, version};
  return true;
}

int64_t RankIndex::size() const {
  std::shared_lock lock(mutex_);
  return static_cast<int64_t>(held_.size());
}

std::optional<int64_t> RankIndex::place(int64_t id) const {
  std::shared_lock lock(mutex_);
  auto it = held_.find(id);
  if (it == held_.end()) return std::nullopt;
  // Places count from 1 and are not shared: of two players with equal scores, the lower id stands
  // one place ahead.
  return countBefore(Key{it->second.score, id}) + 1;
}

std::optional<int64_t> RankIndex::score(int64_t id) const {
  std::shared_lock lock(mutex_);
  auto it = held_.find(id);
  if (it == held_.end()) return std::nullopt;
  return it->second.score;
}

std::vector<RankIndex::Key> RankIndex::range(int64_t offset, int64_t limit) const {
  std::shared_lock lock(mutex_);
  std::vector<Key> out;
  const auto total = static_cast<int64_t>(held_.size());
  if (offset < 0 || limit <= 0 || offset >= total) return out;
  const int64_t end = std::min(total, offset + limit);
  // The first key by the tree, the rest by walking the blocks.
  int64_t position = offset;
  std::size_t block = 0;
  int64_t inBlock = position;
  {
    int64_t passed = 0;
    // Steps down the tree by halving, skipping whole blocks while their sizes fit into the
    // position. With blocks of 512, 512 and 300 keys, position 600 skips one block and lands at 88
    // in the second. The size test comes first, so the large early steps never read past the tree.
    for (std::size_t step = std::size_t{1} << 30; step > 0; step >>= 1) {
      const std::size_t next = block + step;
      if (next <= blocks_.size() && passed + fenwick_[next] <= position) {
        block = next;
        passed += fenwick_[next];
      }
    }
    inBlock = position - passed;
  }
  while (position < end && block < blocks_.size()) {
    const std::vector<Key>& b = blocks_[block];
    for (auto i = static_cast<std::size_t>(inBlock); i < b.size() && position < end; ++i) {
      out.push_back(b[i]);
      ++position;
    }
    ++block;
    inBlock = 0;
  }
  return out;
}

// Gives the zero-based positions of the scores from low to high, the end exclusive. For scores 90,
// 80, 80, 70 a span of 75 to 85 gives 1 and 3.
std::pair<int64_t, int64_t> RankIndex::scoreSpan(int64_t low, int64_t high) const {
  std::shared_lock lock(mutex_);
  if (low > high) return {0, 0};
  constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
  const int64_t first = countBefore(Key{high, kLowestId});
  // Keys before (low - 1, lowest id) are those scoring low or more.
  const int64_t last =
      low == kLowest ? static_cast<int64_t>(held_.size()) : countBefore(Key{low - 1, kLowestId});
  return {first, last};
}

std::vector<RankIndex::Key> RankIndex::at(const std::vector<int64_t>& positions) const {
  std::shared_lock lock(mutex_);
  std::vector<Key> out;
  out.reserve(positions.size());
  for (int64_t p : positions) {
    // Positions off the board are skipped, so the result can be shorter than the request and need
    // not line up with it by index.
    if (p >= 0 && p < static_cast<int64_t>(held_.size())) out.push_back(keyAt(p));
  }
  return out;
}

std::vector<int64_t> RankIndex::opponents(int64_t id, int64_t limit, int count,
                                          uint64_t seed) const {
  std::shared_lock lock(mutex_);
  std::vector<int64_t> out;
  auto it = held_.find(id);
  if (it == held_.end() || count <= 0) return out;
  const int64_t score = it->second.score;
  const auto total = static_cast<int64_t>(held_.size());
  // The near span holds the scores within limit of the player's own: it starts after those scoring
  // more than score + limit and ends after those scoring at least score - limit. The player is
  // inside it, hence the 1 taken off for the others.
  const int64_t self = countBefore(Key{score, id});
  const int64_t first = countBefore(Key{score + limit, kLowestId});
  const int64_t last = countBefore(Key{score - limit - 1, kLowestId});
  // Near: `count` distinct places of the span drawn without the player's own (Floyd's sample).
  std::mt19937_64 random(seed);
  const int64_t others = last - first - 1;
  std::vector<int64_t> picked;
  if (others <= count) {
    for (int64_t i = 0; i < others; ++i) picked.push_back(i);
  } else {
    std::unordered_set<int64_t> chosen;
    for (int64_t j = others - count; j < others; ++j) {
      const int64_t t = std::uniform_int_distribution<int64_t>(0, j)(random);
      // If t is already chosen, j itself is free, since earlier rounds drew only from below j.
      // With 10 others and 3 wanted, j runs over 7, 8 and 9, so three draws give three distinct
      // places.
      const int64_t take = chosen.contains(t) ? j : t;
      chosen.insert(take);
      picked.push_back(take);
    }
  }
  // The sample is fair as a set but not in its order, so it is shuffled.
  std::shuffle(picked.begin(), picked.end(), random);
  for (int64_t i : picked) {
    // Steps over the player: with first 10 and self 12, i of 0, 1 and 2 gives positions 10, 11 and
    // 13.
    const int64_t position = first + i + (first + i >= self ? 1 : 0);
    out.push_back(keyAt(position).id);
  }
  const auto need = static_cast<int64_t>(count) - static_cast<int64_t>(out.size());
  if (need <= 0) return out;
  // Far: the nearest `need` above the span and below it, merged by distance, then id.
  std::vector<Key> far;
  const int64_t highFrom = std::max<int64_t>(0, first - need);
  if (highFrom < first) {
    // Above the span the nearest come last in board order, but within the farthest score taken
    // the lowest ids come first: take that score's keys from its start.
    const Key edge = keyAt(highFrom);
    // Say ids 1, 2 and 3 share the score just above the span, at positions 0 to 2, and one is
    // needed. Position 2 would give id 3; starting from the score's first key gives id 1, the
    // lowest id at that distance.
    const int64_t edgeStart = countBefore(Key{edge.score, kLowestId});
    const int64_t edgeCount = countBefore(Key{edge.score - 1, kLowestId}) - highFrom;
    for (int64_t p = first - 1; p >= highFrom + edgeCount; --p) far.push_back(keyAt(p));
    for (int64_t p = edgeStart; p < edgeStart + std::min(edgeCount, need); ++p)
      far.push_back(keyAt(p));
  }
  // Below the span board order already runs nearest first with the lowest id ahead, so the first
  // keys are the right ones.
  for (int64_t p = last; p < std::min(total, last + need); ++p) far.push_back(keyAt(p));
  auto distance = [score](const Key& k) {
    return k.score > score ? k.score - score : score - k.score;
  };
  std::sort(far.begin(), far.end(), [&](const Key& a, const Key& b) {
    const int64_t da = distance(a);
    const int64_t db = distance(b);
    return da < db || (da == db && a.id < b.id);
  });
  // Fewer than count come back when the board has too few other players.
  for (int64_t i = 0; i < std::min<int64_t>(need, static_cast<int64_t>(far.size())); ++i)
    out.push_back(far[static_cast<std::size_t>(i)].id);
  return out;
}

void RankIndex::build(std::vector<Key> keys) {
  std::sort(keys.begin(), keys.end(), before);
  blocks_.clear();
  // 1200 keys become blocks of 512, 512 and 176, leaving room for inserts before a split.
  for (std::size_t i = 0; i < keys.size(); i += kBuildBlock) {
    const std::size_t end = std::min(keys.size(), i + kBuildBlock);
    blocks_.emplace_back(keys.begin() + static_cast<std::ptrdiff_t>(i),
                         keys.begin() + static_cast<std::ptrdiff_t>(end));
  }
  rebuildFenwick();
}

std::size_t RankIndex::blockFor(Key k) const {
  // The first block whose last key is not before k; past every block, the last one.
  auto it = std::partition_point(blocks_.begin(), blocks_.end(),
                                 [&](const std::vector<Key>& b) { return before(b.back(), k); });
  // A key behind all others belongs to the last block, where an insert appends it and a count
  // takes the block whole.
  if (it == blocks_.end()) return blocks_.size() - 1;
  return static_cast<std::size_t>(it - blocks_.begin());
}

void RankIndex::insert(Key k) {
  if (blocks_.empty()) {
    blocks_.push_back({k});
    rebuildFenwick();
    return;
  }
  const std::size_t b = blockFor(k);
  std::vector<Key>& block = blocks_[b];
  block.insert(std::lower_bound(block.begin(), block.end(), k, before), k);
  if (block.size() <= kMaxBlock) {
    fenwickAdd(b, 1);
    return;
  }
  // At 1025 keys the block keeps 512 and the new one after it takes 513. Later blocks move up a
  // number, so the tree is rebuilt instead of adjusted.
  std::vector<Key> upper(block.begin() + static_cast<std::ptrdiff_t>(block.size() / 2),
                         block.end());
  block.resize(block.size() / 2);
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
  rebuildFenwick();
}

void RankIndex::erase(Key k) {
  if (blocks_.empty()) return;
  const std::size_t b = blockFor(k);
  std::vector<Key>& block = blocks_[b];
  auto it = std::lower_bound(block.begin(), block.end(), k, before);
  // A key that is not held changes nothing, neither block nor tree.
  if (it == block.end() || !same(*it, k)) return;
  block.erase(it);
  if (block.empty() && blocks_.size() > 1) {
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
    rebuildFenwick();
  } else {
    fenwickAdd(b, -1);
  }
}

// Adds the sizes of the blocks ahead to the place inside the block. The key need not be held,
// which is what lets callers probe with the lowest id.
int64_t RankIndex::countBefore(Key k) const {
  if (blocks_.empty()) return 0;
  const std::size_t b = blockFor(k);
  const std::vector<Key>& block = blocks_[b];
  return sizesBefore(b) + (std::lower_bound(block.begin(), block.end(), k, before) - block.begin());
}

// The position must be from 0 to the number of keys less one; it is not checked here. The walk is
// the one in range, and what is left after the skipped blocks is the index inside the block.
RankIndex::Key RankIndex::keyAt(int64_t position) const {
  std::size_t block = 0;
  int64_t passed = 0;
  for (std::size_t step = std::size_t{1} << 30; step > 0; step >>= 1) {
    const std::size_t next = block + step;
    if (next <= blocks_.size() && passed + fenwick_[next] <= position) {
      block = next;
      passed += fenwick_[next];
    }
  }
  return blocks_[block][static_cast<std::size_t>(position - passed)];
}

void RankIndex::fenwickAdd(std::size_t block, int64_t delta) {
  // The tree counts from 1, and i & (~i + 1) is the lowest set bit of i. A change to block 4
  // starts at entry 5 and goes on to 6, 8 and so on.
  for (std::size_t i = block + 1; i < fenwick_.size(); i += i & (~i + 1)) fenwick_[i] += delta;
}

int64_t RankIndex::sizesBefore(std::size_t block) const {
  int64_t sum = 0;
  // Goes the other way, clearing the lowest bit: for 6 blocks it adds entry 6, covering blocks 4
  // and 5, and entry 4, covering blocks 0 to 3.
  for (std::size_t i = block; i > 0; i -= i & (~i + 1)) sum += fenwick_[i];
  return sum;
}

void RankIndex::rebuildFenwick() {
  fenwick_.assign(blocks_.size() + 1, 0);
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    fenwick_[i + 1] += static_cast<int64_t>(blocks_[i].size());
    // Each entry is complete when reached, so handing its sum to its parent once builds the tree
    // in a single pass; entry 6 hands on to entry 8.
    const std::size_t parent = (i + 1) + ((i + 1) & (~(i + 1) + 1));
    if (parent < fenwick_.size()) fenwick_[parent] += fenwick_[i + 1];
  }
}

}  // namespace tv::server
