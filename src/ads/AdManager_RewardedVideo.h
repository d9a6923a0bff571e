#pragma once
// Interstitial and rewarded adverts, on "MainObj".
#include "platform/component.h"

namespace tv {

class AdManager_RewardedVideo : public ComponentT<AdManager_RewardedVideo> {
 public:
  int interstitialsShown = 0;
  int interstitialsRequested = 0;

  bool invoke(std::string_view operation) override;
  void ShowInterstitialAd();
  void requestIntAd();
};

}  // namespace tv
