#pragma once
// The computer players who live in the rooms, so the first player on a fresh server still finds
// opponents. Fixed names; records drawn once from a fixed seed, so every fresh store starts alike.
#include <vector>

#include "server/Store.h"

namespace tv::server {

// A new player's score, and the score every record is measured from.
inline constexpr int64_t kStartScore = 1000;
// What a result moves both scores by, and what a match left costs.
inline constexpr int64_t kResultPoints = 25;

std::vector<ResidentSeed> residentSeeds();

}  // namespace tv::server
