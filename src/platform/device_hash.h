#pragma once
// The device hash a client and its server both derive from an identity string: the 32-character
// window, at an offset both sides share, of MD5(id) followed by MD5(reverse(id)). MD5 comes from
// OpenSSL's EVP interface; it is weak, and used only because the peers' protocol names it.
#include <string>
#include <string_view>

namespace tv {

// The shared window offset unless a setting says otherwise (TRELVADO_HASH_OFFSET, --hash-offset).
inline constexpr int kDefaultHashOffset = 11;
inline constexpr int kMaxHashOffset = 32;  // the window must fit in the 64 characters

// MD5 of the bytes as 32 lowercase hex characters, most significant nibble first.
std::string ComputeHash(std::string_view s);

// `offset` is clamped into 0..32 so a bad setting can never read past the concatenation.
std::string identityHash(std::string_view id, int offset);

}  // namespace tv
