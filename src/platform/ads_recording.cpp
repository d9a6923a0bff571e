/*
 * Logs each ads call in public lists and answers the listener at once, with success or failure
 * according to the fail flags. After a show, the test ends it through finishShow(), which reports
 * to the listener remembered from the latest initialize() or show().
 */
#include "platform/ads_recording.h"

namespace tv {

void RecordingAds::setMetaData(const std::string& category, const std::string& key,
                               const std::string& value) {
  metaData.emplace_back(category + "." + key, value);
}

void RecordingAds::initialize(const std::string& gameId, bool testMode, AdsListener* listener) {
  initializations.push_back({gameId, testMode});
  listener_ = listener;
  if (listener) listener->onInitializationComplete();
}

void RecordingAds::load(const std::string& placementId, AdsListener* listener) {
  loads.push_back(placementId);
  if (!listener) return;
  if (failLoads)
    listener->onAdFailedToLoad(placementId, "load refused by the test");
  else
    listener->onAdLoaded(placementId);
}

void RecordingAds::show(const std::string& placementId, AdsListener* listener) {
  // Recorded before the failure check, so refused shows are counted too.
  shows.push_back(placementId);
  listener_ = listener;
  if (failShows) {
    if (listener) listener->onShowFailure(placementId, "show refused by the test");
    return;
  }
  showing_ = true;
  shownPlacement_ = placementId;
  if (listener) listener->onShowStart(placementId);
}

void RecordingAds::forget(AdsListener* listener) {
  if (listener_ == listener) listener_ = nullptr;
}

// A second call for the same show returns false and reports nothing. The listener is kept, so
// reportComplete() can still reach it afterwards.
bool RecordingAds::finishShow(ShowCompletionState state) {
  if (!showing_) return false;
  showing_ = false;
  if (listener_) listener_->onShowComplete(shownPlacement_, state);
  return true;
}

// Leaves the current show untouched: it still has to be ended through finishShow().
void RecordingAds::reportComplete(const std::string& placementId, ShowCompletionState state) {
  if (listener_) listener_->onShowComplete(placementId, state);
}

}  // namespace tv
