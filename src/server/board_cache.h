#pragma once
// Board pages kept for a moment per thread: every player asks for page 1 at each login and after
// each match, and the page is the same for all of them. A page is read again after a second, or
// at once after this process changed a score or added a player; another process's change shows
// within the second.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "server/Store.h"

namespace tv::server {

class BoardCache {
 public:
  static constexpr auto kLifetime = std::chrono::seconds(1);
  static constexpr int64_t kCachedPages = 10;  // later pages are read each time

  explicit BoardCache(Store& store) : store_(store) {}

  struct Page {
    std::vector<Player> players;
    int64_t playerCount = 0;
    // Each row as the board reply writes it, for another player and for the player itself.
    std::vector<std::string> rows;
    std::vector<std::string> ownRows;
  };
  // Valid until this thread's next call.
  const Page& page(int64_t page, int64_t pageSize);
  // After any change to scores or players made through this process.
  void changed() { generation_.fetch_add(1, std::memory_order_relaxed); }

 private:
  Store& store_;
  std::atomic<uint64_t> generation_{0};
};

}  // namespace tv::server
