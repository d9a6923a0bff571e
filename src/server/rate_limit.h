#pragma once
// Requests per device: a bucket of `burst` requests that refills at `perMinute` a minute. Kept in
// the process; behind a load balancer each process keeps its own.
#include <array>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tv::server {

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

}  // namespace tv::server
