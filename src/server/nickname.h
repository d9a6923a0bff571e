#pragma once
// Nickname rules: 1 to 16 characters of valid UTF-8 (counted as code points), no control
// characters, no bidirectional controls (they turn the text around on the page), not blank once
// invisible and format characters are left out. Names are unique as people see them: under
// NFKC with case folded (so "Keeper\u200bKaan" is "keeperkaan"), and no name may be confusable
// with another device's (a Cyrillic "а" for a Latin "a"), by the skeletons of ICU's spoof checker.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/Store.h"

namespace tv::server {

inline constexpr int kMaxNicknameLength = 16;

bool isValidNickname(std::string_view name);

// The form under which a name is unique in the store: NFKC, case folded, default-ignorable
// characters removed. For ASCII names it is the name with its letters lowered, as it always was.
std::string nameKey(std::string_view name);

// Two names with one skeleton look alike (Unicode's confusable skeleton of the name's key).
std::string nameSkeleton(std::string_view name);

// Every taken name's skeleton and its device, read from the store once and then kept up by this
// process's registrations. Another server's new names arrive at the next read, at most
// `kFreshFor` later; an exact duplicate is refused by the store at once in any case.
class TakenNames {
 public:
  static constexpr auto kFreshFor = std::chrono::minutes(10);

  // Claims the look of `name` for the device `phoneId`: false when another device holds a name
  // confusable with it. Checked and noted at once, so two look-alikes registering at the same
  // moment through this process cannot both pass.
  enum class Claim { Taken, AlreadyHeld, Added };
  Claim claim(std::string_view name, const std::string& phoneId, Store& store);
  // Gives an `Added` claim back (the store refused the name after all, or failed).
  void release(std::string_view name, const std::string& phoneId);

 private:
  void load(Store& store);

  std::mutex mutex_;
  std::unordered_map<std::string, std::vector<std::string>> holders_;  // skeleton: phone ids
  std::chrono::steady_clock::time_point loadedAt_{};
  bool loaded_ = false;
};

}  // namespace tv::server
