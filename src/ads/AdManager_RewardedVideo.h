#pragma once
// The adverts on "MainObj": initialises the ads library, keeps one rewarded video loaded, shows it
// on request and pays 120 gold when one has been watched to the end, with a marker for the daily
// or timed reward panels when it was watched for them. Adverts between matches play the same
// rewarded placement, so they pay the same way.
#include <string>
#include <string_view>

#include "platform/ads.h"
#include "platform/component.h"

namespace tv {

class AdManager_RewardedVideo : public ComponentT<AdManager_RewardedVideo>, public AdsListener {
 public:
  std::string gameID;
  bool testMode = false;
  std::string Video_ad = "video";  // not used
  std::string RewardedVideo_ad = "Android_Rewarded";
  std::string Banner_ad = "banner";  // not used
  std::string Interstitial_ad = "Android_Interstitial";
  bool canWatchRematchVideo = false;  // set once the rematch video has been shown
  bool canWatch_Daily_2x = true;
  bool canWatch_Timed_2x = true;
  bool canGain_50Xp = true;

  // ---- Set by the scene ----
  std::string androidGameId;  // also used on desktop and in development runs
  std::string iosGameId;
  // Adverts the game shows by itself (after a match, every seventh endless goal, leaving a
  // match); off leaves only the videos the player asks for.
  bool interstitials = true;
  // The scene whose rewards are paid: the game scene, which carries the menu and every offer.
  int rewardSceneIndex = 1;

  void start() override;
  void onDestroy() override;
  bool invoke(std::string_view operation) override;

  // An advert the game shows by itself: at most one per match (or endless interval), never over
  // another, and only while `interstitials` is on.
  void ShowInterstitialAd();
  // A match (or an endless interval) begins: it may end with one advert of its own.
  void allowNextInterstitial() { interstitialSpent_ = false; }
  void ShowRewardedAd(const std::string& placementId);
  void ShowRewardedAdRematch(const std::string& placementId);
  void ShowDailyReward_2xAd(const std::string& placementId);
  void ShowTimedReward_2xAd(const std::string& placementId);
  void WatchVideoXpReward_2Plus50(const std::string& placementId);
  void LoadRewardedAd();
  void LoadInterstitialAd();
  void hideBanner();

  // ---- What the library reports ----
  void onInitializationComplete() override;
  void onInitializationFailed(const std::string& message) override;
  void onAdFailedToLoad(const std::string& placementId, const std::string& message) override;
  void onShowFailure(const std::string& placementId, const std::string& message) override;
  void onShowComplete(const std::string& placementId, ShowCompletionState state) override;

 private:
  // Shows the rewarded placement where the library runs.
  void showRewardedPlacement();
  void payCompletedVideo();
  // The advert of this match has played; a second unasked one waits for the next match.
  bool interstitialSpent_ = false;
};

}  // namespace tv
