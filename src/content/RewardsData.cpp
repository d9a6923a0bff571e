#include "content/RewardsData.h"

#include <string>

#include "content/DataFile.h"

namespace tv {

using datafile::Entry;
using datafile::within;

RewardsData readRewardsData(const Entry& root) {
  RewardsData d;
  const Entry list = root["daily"];
  // A week or so fits the panel's row of days; more would not.
  const size_t n = list.count(1);
  if (n > 10) list.fail("holds " + std::to_string(n) + " days; the panel shows at most 10");
  // More than a million gold a day is a typo, not a prize.
  d.daily = datafile::numberedAmounts(list, n, "day", 1, within(1.0, 1e6), "prize");
  // At least a minute, so it is a wait; at most a day, the daily prize's own rhythm.
  d.timedSeconds = root.value("timedSeconds").number(within(60.0, 86400.0));
  d.timedPrize = root.value("timedPrize").integer(within(1.0, 1e6));
  return d;
}

RewardsData loadRewardsData(const std::filesystem::path& dir) {
  RewardsData d;
  datafile::readFile(dir / "rewards.json", [&](const Entry& root) { d = readRewardsData(root); });
  return d;
}

}  // namespace tv
