/*
 * Serves board pages from a map each thread keeps for itself, so no lock guards the entries.
 * Threads share the generation counter, and an entry whose number differs from it is read again.
 * Rows are stored as finished JSON text, so a reply only has to join strings.
 */
#include "server/board_cache.h"

#include <unordered_map>

#include <nlohmann/json.hpp>

namespace tv::server {

namespace {

struct Entry {
  BoardCache::Page page;
  uint64_t generation = 0;
  std::chrono::steady_clock::time_point readAt;
  const BoardCache* owner = nullptr;
};

}  // namespace

const BoardCache::Page& BoardCache::page(int64_t page, int64_t pageSize) {
  auto read = [&] {
    Page p{store_.board((page - 1) * pageSize, pageSize), store_.playerCount(), {}, {}};
    for (const Player& player : p.players) {
      nlohmann::json row = {{"username", player.name},
                            {"score", player.score},
                            {"win", player.wins},
                            {"loss", player.losses},
                            {"is_me", 0}};
      p.rows.push_back(row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
      row["is_me"] = 1;
      p.ownRows.push_back(row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    return p;
  };
  thread_local std::unordered_map<int64_t, Entry> entries;
  thread_local Page uncached;
  // These pages share one slot that the next such read overwrites, which keeps the map at ten
  // entries per thread.
  if (page < 1 || page > kCachedPages) {
    uncached = read();
    return uncached;
  }
  const auto now = std::chrono::steady_clock::now();
  // Taken before the read: a change made meanwhile leaves the entry with an older number, so the
  // next call reads again.
  const uint64_t generation = generation_.load(std::memory_order_relaxed);
  Entry& e = entries[page];
  if (e.owner != this || e.generation != generation || now - e.readAt >= kLifetime) {
    e.page = read();
    e.generation = generation;
    e.readAt = now;
    e.owner = this;
  }
  return e.page;
}

}  // namespace tv::server
