/*
 * Turns named requests into plays of one rewarded placement and settles the reward when the ads
 * library reports back. The show methods differ in their guards and in the marker they leave in
 * the prefs, then all go through showRewardedPlacement. The library's answer arrives later in
 * onShowComplete, which knows only the placement, so payCompletedVideo reads the markers to learn
 * what the video was for. A marker must therefore be stored before the show begins. start has to
 * run first, because it picks the game id, resets the guards and registers this object as the
 * listener.
 */
#include "ads/AdManager_RewardedVideo.h"

#include <utility>

#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "rules/Match.h"

namespace tv {

namespace {

using Op = std::pair<std::string_view, void (*)(AdManager_RewardedVideo&)>;

// The placement argument of the Show operations is not used: buttons pass none.
const Op kOperations[] = {
    {"ShowInterstitialAd", [](AdManager_RewardedVideo& a) { a.ShowInterstitialAd(); }},
    {"ShowRewardedAd", [](AdManager_RewardedVideo& a) { a.ShowRewardedAd(""); }},
    {"ShowRewardedAdRematch", [](AdManager_RewardedVideo& a) { a.ShowRewardedAdRematch(""); }},
    {"ShowDailyReward_2xAd", [](AdManager_RewardedVideo& a) { a.ShowDailyReward_2xAd(""); }},
    {"ShowTimedReward_2xAd", [](AdManager_RewardedVideo& a) { a.ShowTimedReward_2xAd(""); }},
    {"WatchVideoXpReward_2Plus50",
     [](AdManager_RewardedVideo& a) { a.WatchVideoXpReward_2Plus50(""); }},
    {"LoadRewardedAd", [](AdManager_RewardedVideo& a) { a.LoadRewardedAd(); }},
    {"hideBanner", [](AdManager_RewardedVideo& a) { a.hideBanner(); }},
};

}  // namespace

// Finds the operation by exact, case-sensitive name in kOperations; an unknown name runs nothing
// and returns false.
bool AdManager_RewardedVideo::invoke(std::string_view op) {
  for (const auto& [name, fn] : kOperations)
    if (name == op) {
      fn(*this);
      return true;
    }
  return false;
}

// The scene sets the identifiers after creation, so the library starts before the first frame.
void AdManager_RewardedVideo::start() {
  Ads& ads = engine().ads();
  ads.setMetaData("privacy", "mode", "mixed");
  gameID = engine().platform == RuntimePlatform::IPhone ? iosGameId : androidGameId;
  // The guards are reset before initialize, which receives this object as its listener.
  canWatch_Daily_2x = canWatch_Timed_2x = canGain_50Xp = true;
  canWatchRematchVideo = false;
  interstitialSpent_ = false;
  if (ads.isSupported()) ads.initialize(gameID, testMode, this);
}

// The ads service was given this object's pointer in initialize, load and show, so it is told to
// drop it before the object goes away.
void AdManager_RewardedVideo::onDestroy() { engine().ads().forget(this); }

void AdManager_RewardedVideo::showRewardedPlacement() {
  Ads& ads = engine().ads();
  if (ads.isSupported()) ads.show(RewardedVideo_ad, this);
}

// A decided match has several roads to the menu that each asked for an advert (the end of the
// match, then the cup's end or the leave after it), and each played a full one back to back:
// one per match is the rule, whichever road asks.
void AdManager_RewardedVideo::ShowInterstitialAd() {
  if (!interstitials) return;
  Ads& ads = engine().ads();
  if (!ads.isSupported() || ads.isShowing()) return;
  if (interstitialSpent_) {
    logLine("ads: this match has had its advert");
    return;
  }
  // Marked only after the checks above, so a request turned away because another advert is showing
  // does not use up the match's one advert. allowNextInterstitial clears it again.
  interstitialSpent_ = true;
  showRewardedPlacement();
}

// Clears all three markers, so a completed video brings the plain gold claim and no panel trigger
// or lock.
void AdManager_RewardedVideo::ShowRewardedAd(const std::string& /*placementId*/) {
  Prefs& prefs = engine().prefs();
  prefs.set(keys::isThisDailyReward2xGainer, 0);
  prefs.set(keys::isThisTimedReward2xGainer, 0);
  prefs.set(keys::isThisReward_50PlusGold, 0);
  showRewardedPlacement();
}

void AdManager_RewardedVideo::ShowRewardedAdRematch(const std::string& /*placementId*/) {
  // This flag reads the other way round from the canWatch and canGain flags below: true blocks the
  // video here, while there false does.
  if (canWatchRematchVideo) return;  // once per launch
  canWatchRematchVideo = true;
  showRewardedPlacement();
}

void AdManager_RewardedVideo::ShowDailyReward_2xAd(const std::string& /*placementId*/) {
  if (!canWatch_Daily_2x) return;
  // The marker stays in the prefs until payCompletedVideo consumes it.
  engine().prefs().set(keys::isThisDailyReward2xGainer, 1);
  showRewardedPlacement();
}

void AdManager_RewardedVideo::ShowTimedReward_2xAd(const std::string& /*placementId*/) {
  if (!canWatch_Timed_2x) return;
  engine().prefs().set(keys::isThisTimedReward2xGainer, 1);
  showRewardedPlacement();
}

void AdManager_RewardedVideo::WatchVideoXpReward_2Plus50(const std::string& /*placementId*/) {
  if (!canGain_50Xp) return;
  engine().prefs().set(keys::isThisReward_50PlusGold, 1);
  showRewardedPlacement();
}

void AdManager_RewardedVideo::LoadRewardedAd() {
  Ads& ads = engine().ads();
  if (ads.isSupported()) ads.load(RewardedVideo_ad, this);
}

// Nothing calls it: every advert plays the rewarded placement.
void AdManager_RewardedVideo::LoadInterstitialAd() {
  Ads& ads = engine().ads();
  if (ads.isSupported()) ads.load(Interstitial_ad, this);
}

void AdManager_RewardedVideo::hideBanner() {
  Ads& ads = engine().ads();
  if (ads.isSupported()) ads.hideBanner();
}

// The first load waits for this report; later ones follow a completed or skipped show.
void AdManager_RewardedVideo::onInitializationComplete() { LoadRewardedAd(); }

// The library's failures change nothing; the log keeps them for whoever looks.
void AdManager_RewardedVideo::onInitializationFailed(const std::string& message) {
  logLine("ads: initialisation failed: " + message);
}
void AdManager_RewardedVideo::onAdFailedToLoad(const std::string& placementId,
                                               const std::string& message) {
  logLine("ads: " + placementId + " did not load: " + message);
}
void AdManager_RewardedVideo::onShowFailure(const std::string& placementId,
                                            const std::string& message) {
  logLine("ads: " + placementId + " did not show: " + message);
}

void AdManager_RewardedVideo::onShowComplete(const std::string& placementId,
                                             ShowCompletionState state) {
  // Reports for other placements neither pay nor reload.
  if (placementId != RewardedVideo_ad) return;
  switch (state) {
    case ShowCompletionState::Completed:
      // The scene is checked when the video ends, not when it was asked for; in another scene the
      // claim is skipped but the next video is still loaded.
      if (scene().buildIndex == rewardSceneIndex) payCompletedVideo();
      LoadRewardedAd();
      break;
    case ShowCompletionState::Skipped:
      LoadRewardedAd();  // no reward
      break;
    case ShowCompletionState::Unknown:
      break;
  }
}

// The gold claim comes first and does not depend on a marker. Then at most one marker is handled,
// in the order daily, timed, 50: with daily at 1, the other two are not even read.
void AdManager_RewardedVideo::payCompletedVideo() {
  matchOf(scene()).scclaimgold();
  Prefs& prefs = engine().prefs();
  if (prefs.get(keys::isThisDailyReward2xGainer) == 1) {
    prefs.set(keys::dailyRewInPanelCloseTrigger, "1");
    startRoutine("canWatch_Daily_2xNumChanger", flagLock(canWatch_Daily_2x, 5.0));
    // Cleared once handled, so that the next plain video is not taken for a daily one.
    prefs.set(keys::isThisDailyReward2xGainer, 0);
  } else if (prefs.get(keys::isThisTimedReward2xGainer) == 1) {
    prefs.set(keys::timedRewInPanelCloseTrigger, "1");
    startRoutine("canWatch_Timed_2xNumChanger", flagLock(canWatch_Timed_2x, 5.0));
    prefs.set(keys::isThisTimedReward2xGainer, 0);
  } else if (prefs.get(keys::isThisReward_50PlusGold) == 1) {
    // Unlike the two branches above, this one sets no panel trigger, and its lock is given 1.0
    // instead of 5.0.
    startRoutine("canGain_50XpNumChanger", flagLock(canGain_50Xp, 1.0));
    prefs.set(keys::isThisReward_50PlusGold, 0);
  }
}

}  // namespace tv
