#pragma once
// Every player's place on the board, kept in memory: the (score, id) keys in board order (score
// highest first, ties by id) in sorted blocks of a few hundred, with a Fenwick tree over the block
// sizes, so a place, the key at a place and a score's span cost a few microseconds at a million
// players as at ten thousand. One per process; the store feeds it every score it commits.
//
// Each entry carries the version of the row it came from: a change is taken only when its version
// is newer than the one held, so changes that arrive out of order (another server's, a re-read
// row) never put an older score over a newer one. A store that applies its own commits in order
// uses set(), which always takes the change. Safe from any thread.
#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace tv::server {

class RankIndex {
 public:
  struct Key {
    int64_t score = 0;
    int64_t id = 0;
  };
  struct Entry {
    int64_t id = 0;
    int64_t score = 0;
    int64_t version = 0;
  };

  // Replaces everything with these rows (any order).
  void rebuild(const std::vector<Entry>& entries);
  // A rebuild read from the store while changes keep arriving: changes offered between
  // beginRebuild() and finishRebuild() are applied again over the rows read, by version.
  void beginRebuild();
  void finishRebuild(const std::vector<Entry>& entries);

  // Takes the change unconditionally (adds the player when it is new).
  void set(int64_t id, int64_t score);
  // Takes the change when `version` is newer than the held one, or the player is new.
  bool offer(int64_t id, int64_t score, int64_t version);

  int64_t size() const;
  // 1-based place in board order; nothing for an unknown player.
  std::optional<int64_t> place(int64_t id) const;
  std::optional<int64_t> score(int64_t id) const;
  // The keys at places offset+1 .. offset+limit (fewer past the end).
  std::vector<Key> range(int64_t offset, int64_t limit) const;
  // Zero-based positions [first, last) of the players whose score lies in [low, high].
  std::pair<int64_t, int64_t> scoreSpan(int64_t low, int64_t high) const;
  // Keys at the given zero-based positions (each below size()).
  std::vector<Key> at(const std::vector<int64_t>& positions) const;
  // Up to `count` opponents for the player: those within `limit` of its score in an order drawn
  // from `seed`, then the nearest beyond it (nearer first, ties by id). Never the player itself;
  // nothing for an unknown player.
  std::vector<int64_t> opponents(int64_t id, int64_t limit, int count, uint64_t seed) const;

 private:
  struct Held {
    int64_t score;
    int64_t version;
  };

  void build(std::vector<Key> keys);
  void insert(Key k);
  void erase(Key k);
  bool change(int64_t id, int64_t score, int64_t version, bool always);
  // Number of keys before `k` in board order.
  int64_t countBefore(Key k) const;
  Key keyAt(int64_t position) const;
  std::size_t blockFor(Key k) const;
  void fenwickAdd(std::size_t block, int64_t delta);
  int64_t sizesBefore(std::size_t block) const;
  void rebuildFenwick();

  mutable std::shared_mutex mutex_;
  std::vector<std::vector<Key>> blocks_;
  std::vector<int64_t> fenwick_;  // 1-based over block sizes
  std::unordered_map<int64_t, Held> held_;
  struct Pending {
    Entry entry;
    bool always;
  };
  bool rebuilding_ = false;
  std::vector<Pending> pending_;
};

}  // namespace tv::server
