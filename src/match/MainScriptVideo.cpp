// The watch-video confirmation and the gold a watched video pays.
#include "ads/AdManager_RewardedVideo.h"
#include "match/MainScript.h"
#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "presentation/effectController.h"

namespace tv {

void MainScript::areYouSureWatchVideoOpen() {
  if (dailyRewardOpenFlag) return;  // it would open under the daily-reward panel
  areYouSureWatchAds = true;
  if (!areYouSureWatchAdsPanel) return;
  stopRoutine("areYouSureWatchAdsDeaktif");  // reopened within the fade of a close
  areYouSureWatchAdsPanel->setActive(true);
  engine().tweens().uiAlpha(*areYouSureWatchAdsPanel, 1.0f, 0.3f);
}

void MainScript::areYouSureWatchVideoClose() {
  if (areYouSureWatchAdsPanel)
    startRoutine("areYouSureWatchAdsDeaktif", panelDeaktif(areYouSureWatchAdsPanel));
  areYouSureWatchAds = false;
  if (areYouSureWatchAdsPanel) engine().tweens().uiAlpha(*areYouSureWatchAdsPanel, 0.0f, 0.3f);
}

// The confirmation's yes: the player asked for this video, so it plays as a rewarded one, also
// where the adverts between matches are turned off.
void MainScript::video_reklam_izle() {
  areYouSureWatchVideoClose();
  gameObject().require<AdManager_RewardedVideo>().ShowRewardedAd("");
}

void MainScript::admVidShow() {
  gameObject().require<AdManager_RewardedVideo>().ShowInterstitialAd();
}

void MainScript::scclaimgold() {
  startRoutine("SuccessVideo_ClaimGold", SuccessVideo_ClaimGold());
  insuffGold_formClose();
  insuffGoldClose();
  inGoldPanelClose();
}

Routine MainScript::SuccessVideo_ClaimGold() {
  co_await WaitSeconds{0.1};
  effects().bigwingold();
  Prefs& prefs = engine().prefs();
  for (int step = 0; step < 10; ++step) {
    prefs.set(keys::currentGold_, prefs.get(keys::currentGold_) + 12);
    co_await WaitSeconds{0.2};
    refreshGoldLabels();
    if (goldBarLabels.size() > 5) effects().bigwingold();
  }
}

Routine MainScript::requestVideoAds() {
  gameObject().require<AdManager_RewardedVideo>().LoadRewardedAd();
  co_return;
}

}  // namespace tv
