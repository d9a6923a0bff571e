#pragma once
// The adverts' settings from assets/ads.json: the ad network's game identifiers and test mode,
// whether adverts come between matches, and the length of a locally drawn advert.
#include <filesystem>
#include <string>

namespace tv {

namespace datafile {
class Entry;
}

struct AdsData {
  std::string androidGameId;  // seven decimal digits
  std::string iosGameId;      // seven decimal digits
  bool testMode = false;
  bool interstitials = true;
  double advertSeconds = 15.0;
  double skipAfterSeconds = 5.0;
};

AdsData loadAdsData(const std::filesystem::path& dir);
AdsData readAdsData(const datafile::Entry& root);

}  // namespace tv
