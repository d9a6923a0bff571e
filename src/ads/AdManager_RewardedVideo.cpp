#include "ads/AdManager_RewardedVideo.h"

namespace tv {

bool AdManager_RewardedVideo::invoke(std::string_view op) {
  return invokeFrom<AdManager_RewardedVideo>(
      *this, op,
      {{"ShowInterstitialAd", &AdManager_RewardedVideo::ShowInterstitialAd},
       {"requestIntAd", &AdManager_RewardedVideo::requestIntAd}});
}

// The ad network comes with its own integration; until then a shown advert is only counted.
void AdManager_RewardedVideo::ShowInterstitialAd() { ++interstitialsShown; }

void AdManager_RewardedVideo::requestIntAd() { ++interstitialsRequested; }

}  // namespace tv
