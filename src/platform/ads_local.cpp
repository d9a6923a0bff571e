/*
 * Runs one advert at a time on a clock fed by update, with no network behind it. A placement has
 * to be loaded after initialize and again before each show, since show uses the load up. From then
 * on update, skip or close ends the advert through finish, which stops the presenter and tells the
 * listener given to show.
 */
#include "platform/ads_local.h"

#include "platform/log.h"

namespace tv {

void LocalAds::setPresenter(AdPresenter* presenter) {
  // A swap in mid-advert leaves elapsed_ running, so the new presenter begins the same placement
  // and learns the current time at the next update.
  if (showing_ && presenter_) presenter_->end();
  presenter_ = presenter;
  if (showing_ && presenter_) presenter_->begin(placement_);
}

void LocalAds::setMetaData(const std::string& category, const std::string& key,
                           const std::string& value) {
  logLine("ads: metadata " + category + "." + key + " = " + value);
}

void LocalAds::initialize(const std::string& gameId, bool testMode, AdsListener* listener) {
  initialized_ = true;
  logLine("ads: local adverts for game " + gameId + (testMode ? " (test mode)" : ""));
  if (listener) listener->onInitializationComplete();
}

void LocalAds::load(const std::string& placementId, AdsListener* listener) {
  if (!initialized_) {
    if (listener) listener->onAdFailedToLoad(placementId, "not initialised");
    return;
  }
  // The advert is drawn by the game: nothing to fetch, so it is ready at once.
  loaded_[placementId] = true;
  if (listener) listener->onAdLoaded(placementId);
}

void LocalAds::show(const std::string& placementId, AdsListener* listener) {
  // The first reason that holds is reported, and a refused show leaves a running advert, its
  // listener and its clock as they were.
  const char* refusal = !initialized_          ? "not initialised"
                        : showing_             ? "another advert is on screen"
                        : !loaded(placementId) ? "nothing loaded"
                                               : nullptr;
  if (refusal) {
    logLine("ads: cannot show " + placementId + ": " + refusal);
    if (listener) listener->onShowFailure(placementId, refusal);
    return;
  }
  loaded_[placementId] = false;  // a shown advert is used up; the game loads the next one
  logLine("ads: showing " + placementId);
  showing_ = true;
  placement_ = placementId;
  listener_ = listener;
  elapsed_ = 0.0;
  if (presenter_) {
    presenter_->begin(placementId);
    presenter_->advance(0.0, settings_.lengthSeconds, false);
  }
  if (listener_) listener_->onShowStart(placementId);
}

void LocalAds::showBanner(const std::string& placementId) {
  banner_ = true;
  logLine("ads: banner " + placementId + " has no local design; none is drawn");
}

void LocalAds::hideBanner() { banner_ = false; }

void LocalAds::close() {
  if (showing_) finish(ShowCompletionState::Skipped);
}

bool LocalAds::skip() {
  if (!skippable()) return false;
  finish(ShowCompletionState::Skipped);
  return true;
}

void LocalAds::click() {
  if (showing_ && listener_) listener_->onShowClick(placement_);
}

void LocalAds::forget(AdsListener* listener) {
  // The advert plays on, and finish then reports to nobody.
  if (listener_ == listener) listener_ = nullptr;
}

void LocalAds::update(double realDt) {
  if (!showing_) return;
  elapsed_ += realDt;
  // With the default 15 seconds, 14.9 elapsed plus a frame of 0.2 gives 15.1: the advert completes
  // and the presenter is never advanced past its length.
  if (elapsed_ >= settings_.lengthSeconds) {
    finish(ShowCompletionState::Completed);
    return;
  }
  if (presenter_) presenter_->advance(elapsed_, settings_.lengthSeconds, skippable());
}

bool LocalAds::loaded(const std::string& placementId) const {
  auto it = loaded_.find(placementId);
  return it != loaded_.end() && it->second;
}

void LocalAds::finish(ShowCompletionState state) {
  showing_ = false;
  if (presenter_) presenter_->end();
  // Taken out before the callback: a show started inside onShowComplete sets listener_ anew, and
  // clearing it afterwards would lose that one.
  AdsListener* listener = listener_;
  listener_ = nullptr;
  if (listener) listener->onShowComplete(placement_, state);
}

}  // namespace tv
