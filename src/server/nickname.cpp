#include "server/nickname.h"

#include <cstdint>

namespace tv::server {

namespace {

// Decodes one UTF-8 sequence at `i`; false for a broken, overlong or surrogate sequence.
bool nextCodePoint(std::string_view s, std::size_t& i, uint32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int extra = 0;
  if (b0 < 0x80) {
    cp = b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    cp = b0 & 0x1F;
    extra = 1;
  } else if ((b0 & 0xF0) == 0xE0) {
    cp = b0 & 0x0F;
    extra = 2;
  } else if ((b0 & 0xF8) == 0xF0) {
    cp = b0 & 0x07;
    extra = 3;
  } else {
    return false;
  }
  if (i + extra >= s.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b & 0x3F);
  }
  static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += extra + 1;
  return true;
}

}  // namespace

bool isValidNickname(std::string_view name) {
  int count = 0;
  bool blank = true;
  for (std::size_t i = 0; i < name.size();) {
    uint32_t cp = 0;
    if (!nextCodePoint(name, i, cp)) return false;
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return false;
    if (cp != ' ' && cp != 0xA0 && cp != 0x3000) blank = false;
    if (++count > kMaxNicknameLength) return false;
  }
  return count >= 1 && !blank;
}

std::string nameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

}  // namespace tv::server
