#include "server/rate_limit.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <cmath>
#include <functional>

namespace tv::server {

std::string clientKey(std::string_view address) {
  boost::system::error_code bad;
  const auto parsed = boost::asio::ip::make_address(std::string(address), bad);
  if (bad || !parsed.is_v6()) return std::string(address);
  const boost::asio::ip::address_v6 v6 = parsed.to_v6();
  if (v6.is_v4_mapped())
    return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
  boost::asio::ip::address_v6::bytes_type bytes = v6.to_bytes();
  for (std::size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
  return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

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

namespace {

std::string trustKey(int64_t userId, std::string_view address) {
  return std::to_string(userId) + "@" + std::string(address);
}

template <typename Shards>
auto& shardOf(Shards& shards, const std::string& key) {
  return shards[std::hash<std::string>{}(key) % shards.size()];
}

}  // namespace

GuessThrottle::GuessThrottle(Limits limits, std::function<void(const std::string&)> log)
    : limits_(limits), log_(std::move(log)) {}

bool GuessThrottle::locked(Table& table, const std::string& key, double now) {
  Shard& shard = shardOf(table, key);
  std::lock_guard lock(shard.mutex);
  const auto it = shard.counters.find(key);
  return it != shard.counters.end() && now < it->second.lockedUntil;
}

bool GuessThrottle::isTrusted(const std::string& pair) {
  TrustShard& shard = shardOf(trusted_, pair);
  std::lock_guard lock(shard.mutex);
  return shard.pairs.contains(pair);
}

void GuessThrottle::fail(Table& table, const std::string& key, double now, double burst,
                         double perMinute, const std::string& what) {
  const double perSecond = perMinute / 60.0;
  std::string line;
  Shard& shard = shardOf(table, key);
  {
    std::lock_guard lock(shard.mutex);
    if (shard.counters.size() > kPruneAbove) {
      // A counter that is full again and unlocked holds nothing but its lock length: after a
      // quiet longest lock that is forgotten too.
      std::erase_if(shard.counters, [&](const auto& entry) {
        const Counter& c = entry.second;
        return c.full(now, perSecond, burst) && now - c.at > limits_.longestLock;
      });
    }
    auto [it, fresh] = shard.counters.try_emplace(key, Counter{burst, now, 0, 0});
    Counter& c = it->second;
    if (now < c.lockedUntil) return;
    // A quiet longest lock's time forgives the earlier locks.
    if (!fresh && now - c.at > limits_.longestLock) c.nextLock = 0;
    c.tokens = std::min(burst, c.tokens + std::max(0.0, now - c.at) * perSecond);
    c.at = now;
    c.tokens -= 1;
    if (c.tokens >= 0) return;
    const double length = c.nextLock > 0 ? c.nextLock : limits_.firstLock;
    c.lockedUntil = now + length;
    c.nextLock = std::min(limits_.longestLock, length * 2);
    // Nothing refills during the lock: the first failure after it locks again, for longer.
    c.tokens = 0;
    c.at = c.lockedUntil;
    for (double end = locksEnd_.load(); end < c.lockedUntil;)
      if (locksEnd_.compare_exchange_weak(end, c.lockedUntil)) break;
    line = "identity checks for " + what + " locked for " +
           std::to_string(static_cast<int64_t>(std::lround(length))) + " s after failed checks";
  }
  if (log_) log_(line);
}

bool GuessThrottle::mayCheck(int64_t userId, std::string_view address, double nowSeconds) {
  if (nowSeconds >= locksEnd_.load(std::memory_order_relaxed)) return true;
  const bool playerLocked = locked(players_, std::to_string(userId), nowSeconds);
  const bool addressLocked = locked(addresses_, std::string(address), nowSeconds);
  if (!playerLocked && !addressLocked) return true;
  if (isTrusted(trustKey(userId, address))) return true;
  // Knocking on a locked player counts as a failure of the address: it will be locked too.
  if (!addressLocked) failedAddress(address, nowSeconds);
  return false;
}

void GuessThrottle::passed(int64_t userId, std::string_view address) {
  std::string pair = trustKey(userId, address);
  TrustShard& shard = shardOf(trusted_, pair);
  std::lock_guard lock(shard.mutex);
  // Bounded: past the limit the shard's pairs are forgotten and earn their trust at their next
  // check.
  if (shard.pairs.size() >= kTrustedAtMost) shard.pairs.clear();
  shard.pairs.insert(std::move(pair));
}

void GuessThrottle::failed(int64_t userId, std::string_view address, double nowSeconds) {
  {
    // A failure where the player's device has played is someone else there: no more trust.
    const std::string pair = trustKey(userId, address);
    TrustShard& shard = shardOf(trusted_, pair);
    std::lock_guard lock(shard.mutex);
    shard.pairs.erase(pair);
  }
  fail(players_, std::to_string(userId), nowSeconds, limits_.burst, limits_.perMinute,
       "player " + std::to_string(userId));
  failedAddress(address, nowSeconds);
}

bool GuessThrottle::mayCheckAddress(std::string_view address, double nowSeconds) {
  if (nowSeconds >= locksEnd_.load(std::memory_order_relaxed)) return true;
  return !locked(addresses_, std::string(address), nowSeconds);
}

void GuessThrottle::failedAddress(std::string_view address, double nowSeconds) {
  fail(addresses_, std::string(address), nowSeconds, limits_.addressBurst, limits_.addressPerMinute,
       "address " + std::string(address));
}

}  // namespace tv::server
