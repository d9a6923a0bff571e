#pragma once
// An ads library for tests: it records every call and shows nothing. A test ends a show the way
// the network would, with finishShow, and decides whether loads and shows fail.
#include <string>
#include <utility>
#include <vector>

#include "platform/ads.h"

namespace tv {

class RecordingAds : public Ads {
 public:
  struct Init {
    std::string gameId;
    bool testMode = false;
  };
  bool supported = true;
  bool failLoads = false;
  bool failShows = false;
  // A shown advert covers the screen (isShowing) until it is finished or closed; off, the game
  // carries on as if each were over at once, while finishShow still reports its end.
  bool showsTakeScreen = false;
  std::vector<std::pair<std::string, std::string>> metaData;  // "category.key", value
  std::vector<Init> initializations;
  std::vector<std::string> loads;
  std::vector<std::string> shows;
  std::vector<std::string> bannerShows;
  int bannerHides = 0;

  bool isSupported() const override { return supported; }
  void setMetaData(const std::string& category, const std::string& key,
                   const std::string& value) override;
  void initialize(const std::string& gameId, bool testMode, AdsListener* listener) override;
  void load(const std::string& placementId, AdsListener* listener) override;
  void show(const std::string& placementId, AdsListener* listener) override;
  void showBanner(const std::string& placementId) override { bannerShows.push_back(placementId); }
  void hideBanner() override { ++bannerHides; }
  bool isShowing() const override { return showing_ && showsTakeScreen; }
  void close() override { finishShow(ShowCompletionState::Skipped); }
  void forget(AdsListener* listener) override;

  // The advert last shown ends in that state; false when none is on screen.
  bool finishShow(ShowCompletionState state);
  // The same for a placement other than the one shown, as the network may report.
  void reportComplete(const std::string& placementId, ShowCompletionState state);

 private:
  AdsListener* listener_ = nullptr;
  bool showing_ = false;
  std::string shownPlacement_;
};

}  // namespace tv
