#include "server/identity.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <charconv>

#include "platform/device_hash.h"

namespace tv::server {

std::string Identity::hashOf(const std::string& id) const { return identityHash(id, offset_); }

bool Identity::matches(const std::string& id, const std::string& hash) const {
  const std::string expected = identityHash(id, offset_);
  return hash.size() == expected.size() &&
         CRYPTO_memcmp(hash.data(), expected.data(), expected.size()) == 0;
}

bool Identity::phoneHash(const std::string& phoneId, const std::string& hash) const {
  return isPhoneId(phoneId) && matches(phoneId, hash);
}

std::optional<Player> Identity::registered(int64_t userId, const std::string& phoneId,
                                           const std::string& hash) const {
  if (!isPhoneId(phoneId)) return std::nullopt;
  std::optional<Player> p = store_.player(userId);
  if (!p || p->phoneId != phoneId) return std::nullopt;
  if (!matches(std::to_string(userId) + "_" + phoneId, hash)) return std::nullopt;
  return p;
}

std::optional<Player> Identity::registered(int64_t userId, const std::string& hash) const {
  std::optional<Player> p = store_.player(userId);
  if (!p || p->phoneId.empty()) return std::nullopt;
  if (!matches(std::to_string(userId) + "_" + p->phoneId, hash)) return std::nullopt;
  return p;
}

bool Identity::device(const std::string& phoneId, const std::string& hash) const {
  if (phoneHash(phoneId, hash)) return true;
  if (!isPhoneId(phoneId)) return false;
  for (const Player& p : store_.playersOfPhone(phoneId))
    if (matches(std::to_string(p.id) + "_" + phoneId, hash)) return true;
  return false;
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
