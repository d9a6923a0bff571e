#pragma once
// Nickname rules: 1 to 16 characters of valid UTF-8 (counted as code points), no control
// characters, not blank. Names are unique regardless of ASCII letter case.
#include <string>
#include <string_view>

namespace tv::server {

inline constexpr int kMaxNicknameLength = 16;

bool isValidNickname(std::string_view name);

// The form under which a name is unique: ASCII letters lowered, everything else as it is.
std::string nameKey(std::string_view name);

}  // namespace tv::server
