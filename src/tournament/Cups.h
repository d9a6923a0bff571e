#pragma once
// The three cups of the offline tournament: what each costs, what it needs, the colour of its
// cup on the fixture and the amounts its outcomes pay. One place for every number of a cup.
#include <optional>
#include <string>
#include <string_view>

#include "platform/math.h"

namespace tv::cups {

struct Cup {
  int fee;
  Vec4 colour;        // of the cup sprite on the fixture, alpha 1
  Vec4 buttonColour;  // of the cup's button on the tournament screen; its alpha is set on use
  // The fixture's prize labels, which are also what its reward button pays.
  const char* champion;
  const char* runnerUp;
  const char* semiFinalLost;
  // What the buttons shown right after a tournament match pay.
  const char* afterSemiFinalLost;
  const char* afterFinalWon;
  const char* afterFinalLost;
};

inline constexpr int kCupCount = 3;

// Cup n for n = 1, 2, 3; nullptr for any other number, which a stored key may hold.
inline const Cup* cup(int n) {
  static const Cup kCups[kCupCount] = {
      {100,
       {0.7294118f, 0.49019608f, 0.07058824f, 1.0f},
       {0.80784315f, 0.80784315f, 0.80784315f, 1.0f},
       "250",
       "100",
       "25",
       "20",
       "150",
       "100"},
      {300,
       {0.9843137f, 0.9843137f, 0.9843137f, 1.0f},
       {0.8980392f, 0.17254902f, 0.17254902f, 1.0f},
       "600",
       "300",
       "60",
       "50",
       "500",
       "300"},
      {800,
       {0.8627451f, 1.0f, 0.0f, 1.0f},
       {1.0f, 0.80784315f, 0.0f, 1.0f},
       "1500",
       "800",
       "200",
       "100",
       "1400",
       "800"},
  };
  return n >= 1 && n <= kCupCount ? &kCups[n - 1] : nullptr;
}

// A prize label's amount: decimal digits only, no sign, no spaces, and small enough that a wallet
// cannot overflow on it; nothing for anything else.
std::optional<int> prizeAmount(std::string_view label);

}  // namespace tv::cups
