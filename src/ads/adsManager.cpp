/*
 * Passes advert requests from named operations to the rewarded video component on another object,
 * keeping no state of its own.
 */
#include "ads/adsManager.h"

#include "ads/AdManager_RewardedVideo.h"
#include "platform/scene.h"

namespace tv {

// Looked up afresh on each call, inactive objects included, so no pointer is held between calls.
AdManager_RewardedVideo& adsManager::ads() const {
  return scene().requireIncludingInactive("MainObj").require<AdManager_RewardedVideo>();
}

bool adsManager::invoke(std::string_view op) {
  return invokeFrom<adsManager>(*this, op,
                                {{"requestIntAd", &adsManager::requestIntAd},
                                 {"showIntAd", &adsManager::showIntAd},
                                 {"ShowRewardedAdRematch", &adsManager::ShowRewardedAdRematch}});
}

void adsManager::requestIntAd() { ads().LoadRewardedAd(); }
void adsManager::showIntAd() { ads().ShowInterstitialAd(); }
void adsManager::ShowRewardedAdRematch() { ads().ShowRewardedAdRematch(""); }

}  // namespace tv
