#include "server/identity.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <unordered_map>

#include "platform/device_hash.h"

namespace tv::server {

namespace {

// The steady clock: a shifted or stepped wall clock must neither lift nor stretch a lock.
double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void logLock(const std::string& what) {
  const std::string line = "trelvado-server: " + what + "\n";
  // One write, so lines from several threads never interleave.
  const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
  (void)written;
}

}  // namespace

Identity::Identity(Store& store, int hashOffset, GuessThrottle::Limits limits)
    : store_(store), offset_(hashOffset), throttle_(limits, logLock) {}

std::string Identity::hashOf(const std::string& id) const { return identityHash(id, offset_); }

bool Identity::matches(const std::string& id, const std::string& hash) const {
  // Two MD5 digests a request: kept per thread for the identities seen last.
  constexpr std::size_t kRemembered = 100000;
  thread_local std::unordered_map<std::string, std::string> known;
  thread_local int knownOffset = -1;
  if (knownOffset != offset_) {
    known.clear();
    knownOffset = offset_;
  }
  auto it = known.find(id);
  if (it == known.end()) {
    if (known.size() >= kRemembered) known.clear();
    it = known.emplace(id, identityHash(id, offset_)).first;
  }
  const std::string& expected = it->second;
  return hash.size() == expected.size() &&
         CRYPTO_memcmp(hash.data(), expected.data(), expected.size()) == 0;
}

bool Identity::phoneHash(const std::string& phoneId, const std::string& hash) const {
  return isPhoneId(phoneId) && matches(phoneId, hash);
}

std::optional<std::string> Identity::phoneOf(int64_t userId) const {
  // Bounded: a thread forgets every id once it knows this many.
  constexpr std::size_t kRemembered = 100000;
  thread_local std::unordered_map<int64_t, std::string> known;
  thread_local const Store* knownFor = nullptr;
  if (knownFor != &store_) {
    known.clear();
    knownFor = &store_;
  }
  if (auto it = known.find(userId); it != known.end()) return it->second;
  std::optional<Player> p = store_.player(userId);
  if (!p) return std::nullopt;
  if (known.size() >= kRemembered) known.clear();
  known.emplace(userId, p->phoneId);
  return p->phoneId;
}

Check Identity::registered(int64_t userId, const std::string& phoneId, const std::string& hash,
                           std::string_view address) {
  const double now = steadySeconds();
  if (!throttle_.mayCheck(userId, address, now)) return Check::Locked;
  const std::optional<std::string> phone = phoneOf(userId);
  // A player that does not exist has nothing to guess: only the address pays for it.
  if (!phone || phone->empty()) {
    throttle_.failedAddress(address, now);
    return Check::Failed;
  }
  if (isPhoneId(phoneId) && *phone == phoneId &&
      matches(std::to_string(userId) + "_" + phoneId, hash)) {
    throttle_.passed(userId, address);
    return Check::Passed;
  }
  throttle_.failed(userId, address, now);
  return Check::Failed;
}

PhoneCheck Identity::registeredPhone(int64_t userId, const std::string& hash,
                                     std::string_view address) {
  const double now = steadySeconds();
  if (!throttle_.mayCheck(userId, address, now)) return {Check::Locked, {}};
  std::optional<std::string> phone = phoneOf(userId);
  if (!phone || phone->empty()) {
    throttle_.failedAddress(address, now);
    return {Check::Failed, {}};
  }
  if (!matches(std::to_string(userId) + "_" + *phone, hash)) {
    throttle_.failed(userId, address, now);
    return {Check::Failed, {}};
  }
  throttle_.passed(userId, address);
  return {Check::Passed, std::move(*phone)};
}

Check Identity::device(const std::string& phoneId, const std::string& hash,
                       std::string_view address) {
  if (phoneHash(phoneId, hash)) return Check::Passed;
  if (!isPhoneId(phoneId)) return Check::Failed;
  const double now = steadySeconds();
  // Under a lock the answer is the same whether the hash matched or not: no guess is answered.
  const bool addressOpen = throttle_.mayCheckAddress(address, now);
  for (const Player& p : store_.playersOfPhone(phoneId)) {
    if (!matches(std::to_string(p.id) + "_" + phoneId, hash)) continue;
    // A locked player found from an open address answers as a wrong hash would (and counts as
    // one): "locked" here would tell the guess was right.
    if (!throttle_.mayCheck(p.id, address, now)) return addressOpen ? Check::Failed : Check::Locked;
    throttle_.passed(p.id, address);
    return Check::Passed;
  }
  if (!addressOpen) return Check::Locked;
  throttle_.failedAddress(address, now);
  return Check::Failed;
}

std::string Identity::hashKey(const std::string& hash) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(hash.data(), hash.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 15]);
  }
  return out;
}

bool isPhoneId(const std::string& text) {
  if (text.empty() || text.size() > 20) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<int64_t> parseId(const std::string& text) {
  if (text.empty() || text.size() > 18 || text[0] == '0') return std::nullopt;
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < 1) return std::nullopt;
  return v;
}

}  // namespace tv::server
