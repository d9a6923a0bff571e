/*
 * Hashes text with MD5 through OpenSSL and writes the digest as hex, then cuts one window out of
 * two such digests joined together.
 */
#include "platform/device_hash.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace tv {

std::string ComputeHash(std::string_view s) {
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  // The checks run left to right and stop at the first failure, so a null context never reaches
  // OpenSSL.
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), s.data(), s.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1) {
    throw std::runtime_error("md5: the digest could not be computed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * static_cast<std::size_t>(length));
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0f];
  }
  return hex;
}

std::string identityHash(std::string_view id, int offset) {
  const std::string reversed(id.rbegin(), id.rend());
  const std::string both = ComputeHash(id) + ComputeHash(reversed);
  // Offset 11 takes the last 21 characters of the first digest and the first 11 of the second; 32
  // takes the whole second digest.
  const auto start = static_cast<std::size_t>(std::clamp(offset, 0, kMaxHashOffset));
  return both.substr(start, 32);
}

}  // namespace tv
