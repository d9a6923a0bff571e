#pragma once
// The daily and timed prizes from assets/rewards.json: the gold of each day of the daily
// sequence, and the length and gold of the timed countdown.
#include <filesystem>
#include <vector>

namespace tv {

namespace datafile {
class Entry;
}

struct RewardsData {
  std::vector<int> daily;     // entry k is the gold of day k + 1
  float timedSeconds = 0.0f;  // one countdown
  int timedPrize = 0;         // gold of one timed prize
};

RewardsData loadRewardsData(const std::filesystem::path& dir);
RewardsData readRewardsData(const datafile::Entry& root);

}  // namespace tv
