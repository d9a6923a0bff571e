#include "content/AdsData.h"

#include <algorithm>
#include <cctype>

#include "content/DataFile.h"

namespace tv {

using datafile::Entry;
using datafile::within;

namespace {

// The network's identifiers are seven decimal digits.
std::string gameId(const Entry& e) {
  std::string id = e.text();
  if (id.size() != 7 ||
      !std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
    e.fail("= " + e.shown() + " is not seven decimal digits");
  return id;
}

}  // namespace

AdsData readAdsData(const Entry& root) {
  AdsData d;
  d.androidGameId = gameId(root.value("androidGameId"));
  d.iosGameId = gameId(root.value("iosGameId"));
  d.testMode = root.value("testMode").flag();
  d.interstitials = root.value("interstitials").flag();
  // A few seconds at least, so there is something to watch; at most a minute and a half.
  d.advertSeconds = root.value("advertSeconds").number(within(3.0, 90.0));
  d.skipAfterSeconds = root.value("skipAfterSeconds").number(within(0.0, 90.0));
  if (d.skipAfterSeconds >= d.advertSeconds)
    root.value("skipAfterSeconds").fail("must be below advertSeconds, or no advert can be skipped");
  return d;
}

AdsData loadAdsData(const std::filesystem::path& dir) {
  AdsData d;
  datafile::readFile(dir / "ads.json", [&](const Entry& root) { d = readAdsData(root); });
  return d;
}

}  // namespace tv
