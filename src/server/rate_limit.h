#pragma once
// Requests per device: a bucket of `burst` requests that refills at `perMinute` a minute. Kept in
// the process; behind a load balancer each process keeps its own.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tv::server {

// The key a client address is counted under: an IPv4 address as it is, an IPv6 one by its /64
// network (one subscriber holds a whole /64 and can change address within it at will).
std::string clientKey(std::string_view address);

class RateLimiter {
 public:
  RateLimiter(int perMinute, int burst) : perSecond_(perMinute / 60.0), burst_(burst) {}

  // Takes one request from the device's bucket; false when it is empty.
  bool allow(const std::string& device, double nowSeconds);

 private:
  struct Bucket {
    double tokens = 0;
    double at = 0;
  };
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
  };
  static constexpr std::size_t kShards = 16;
  // Beyond this many devices in a shard, the full buckets are forgotten (they hold nothing).
  static constexpr std::size_t kPruneAbove = 50000;

  double perSecond_;
  double burst_;
  std::array<Shard, kShards> shards_;
};

// Failed identity checks, counted per player and per client address. Each may fail `burst` times
// at once and `perMinute` a minute after that; past that it is locked, first for `firstLock`
// seconds, twice as long at each lock that follows (up to `longestLock`). While a player or an
// address is locked its checks are refused unmade, so a guess learns nothing, except from an
// address where that player's own device has passed a check: the real device plays on through a
// lock that guesses from elsewhere have set. Kept in the process, like the request buckets.
class GuessThrottle {
 public:
  struct Limits {
    double burst = 5;
    double perMinute = 3;
    double addressBurst = 20;
    double addressPerMinute = 10;
    double firstLock = 60;
    double longestLock = 3600;
  };
  // `log` hears one line per lock as it starts.
  GuessThrottle(Limits limits, std::function<void(const std::string&)> log);

  // Whether the check of player `userId` from `address` may be made now.
  bool mayCheck(int64_t userId, std::string_view address, double nowSeconds);
  // The outcome of a check that was made.
  void passed(int64_t userId, std::string_view address);
  void failed(int64_t userId, std::string_view address, double nowSeconds);
  // Whether the address is free of a lock (a check that names no player yet).
  bool mayCheckAddress(std::string_view address, double nowSeconds);
  // A failed check that names no player: counted for the address only.
  void failedAddress(std::string_view address, double nowSeconds);

 private:
  struct Counter {
    double tokens = 0;
    double at = 0;
    double lockedUntil = 0;
    double nextLock = 0;  // the length of the next lock; 0 before the first
    bool full(double now, double perSecond, double burst) const {
      return now >= lockedUntil && tokens + (now - at) * perSecond >= burst;
    }
  };
  // Sharded by key, so checks on many threads seldom wait for one another.
  static constexpr std::size_t kShards = 16;
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Counter> counters;
  };
  using Table = std::array<Shard, kShards>;
  struct TrustShard {
    std::mutex mutex;
    std::unordered_set<std::string> pairs;  // "<user id>@<address>" that passed a check
  };
  bool locked(Table& table, const std::string& key, double now);
  void fail(Table& table, const std::string& key, double now, double burst, double perMinute,
            const std::string& what);
  bool isTrusted(const std::string& pair);

  static constexpr std::size_t kPruneAbove = 10000;      // counters a shard keeps before pruning
  static constexpr std::size_t kTrustedAtMost = 100000;  // pairs a shard keeps

  Limits limits_;
  std::function<void(const std::string&)> log_;
  Table players_;
  Table addresses_;
  std::array<TrustShard, kShards> trusted_;
  // The end of the latest lock: before it nothing is locked, and a check takes no lock at all.
  std::atomic<double> locksEnd_{0};
};

}  // namespace tv::server
