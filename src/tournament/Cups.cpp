#include "tournament/Cups.h"

#include <charconv>

namespace tv::cups {

std::optional<int> prizeAmount(std::string_view label) {
  constexpr int kMaxPrize = 1000000;  // far above any cup's prize, far below the int32 wallet
  if (label.empty() || label.size() > 7) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(label.data(), label.data() + label.size(), value);
  if (error != std::errc() || end != label.data() + label.size() || value < 0 || value > kMaxPrize)
    return std::nullopt;
  return value;
}

}  // namespace tv::cups
