#include "server/rate_limit.h"

#include <algorithm>
#include <functional>

namespace tv::server {

bool RateLimiter::allow(const std::string& device, double nowSeconds) {
  Shard& shard = shards_[std::hash<std::string>{}(device) % kShards];
  std::lock_guard lock(shard.mutex);
  if (shard.buckets.size() > kPruneAbove) {
    std::erase_if(shard.buckets, [&](const auto& entry) {
      return entry.second.tokens + (nowSeconds - entry.second.at) * perSecond_ >= burst_;
    });
  }
  auto [it, fresh] = shard.buckets.try_emplace(device, Bucket{burst_, nowSeconds});
  Bucket& b = it->second;
  if (!fresh) {
    b.tokens = std::min(burst_, b.tokens + std::max(0.0, nowSeconds - b.at) * perSecond_);
    b.at = nowSeconds;
  }
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

}  // namespace tv::server
