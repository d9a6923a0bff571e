#pragma once
// The game server's request layer on "Online Root" (kept across scene reloads).
#include <string>
#include <vector>

#include "platform/component.h"

namespace tv {

class ApiClass_ : public ComponentT<ApiClass_> {
 public:
  static constexpr int kOpponentSlots = 50;
  // Found opponents, written by index.
  std::vector<std::string> opponentName = std::vector<std::string>(kOpponentSlots);
  std::vector<std::string> opponentId = std::vector<std::string>(kOpponentSlots);
  std::vector<std::string> opponentScores = std::vector<std::string>(kOpponentSlots);
};

}  // namespace tv
