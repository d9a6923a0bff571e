#pragma once
// The small front on "PluginDeposu" that the menu and the rematch use to load and show adverts
// through the ads component of "MainObj".
#include <string_view>

#include "platform/component.h"

namespace tv {

class AdManager_RewardedVideo;

class adsManager : public ComponentT<adsManager> {
 public:
  bool invoke(std::string_view operation) override;

  void requestIntAd();
  void showIntAd();
  // The rematch offer of the online end panel: the rematch video, once per launch.
  void ShowRewardedAdRematch();

 private:
  AdManager_RewardedVideo& ads() const;
};

}  // namespace tv
