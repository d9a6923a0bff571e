#pragma once
// The local advert provider: the ads library of a build that no ad network reaches. Adverts are
// drawn by the game through a presenter; one loads at once, can be skipped once skipAfterSeconds
// have passed (skipped: reported so, no reward) and completes after lengthSeconds.
#include <map>
#include <string>

#include "platform/ads.h"

namespace tv {

// Draws the advert on screen; the provider tells it when to start, how far it is and when to stop.
class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  virtual void begin(const std::string& placementId) = 0;
  // elapsed and length in real seconds; skippable once the skip button may be used.
  virtual void advance(double elapsed, double length, bool skippable) = 0;
  virtual void end() = 0;
};

class LocalAds : public Ads {
 public:
  struct Settings {
    double lengthSeconds = 15.0;
    double skipAfterSeconds = 5.0;
  };
  explicit LocalAds(Settings settings) : settings_(settings) {}

  // The presenter that draws the adverts; null to draw none (the advert still runs its time).
  void setPresenter(AdPresenter* presenter);
  AdPresenter* presenter() const { return presenter_; }
  const Settings& settings() const { return settings_; }

  bool isSupported() const override { return true; }
  void setMetaData(const std::string& category, const std::string& key,
                   const std::string& value) override;
  void initialize(const std::string& gameId, bool testMode, AdsListener* listener) override;
  void load(const std::string& placementId, AdsListener* listener) override;
  void show(const std::string& placementId, AdsListener* listener) override;
  void showBanner(const std::string& placementId) override;
  void hideBanner() override;
  bool isShowing() const override { return showing_; }
  void close() override;
  void forget(AdsListener* listener) override;
  void update(double realDt) override;

  // The skip button: ends the advert as skipped once it may be skipped; false before that.
  bool skip();
  // A tap on the advert itself.
  void click();
  bool skippable() const { return showing_ && elapsed_ >= settings_.skipAfterSeconds; }
  double elapsed() const { return elapsed_; }
  bool loaded(const std::string& placementId) const;
  bool bannerShown() const { return banner_; }

 private:
  void finish(ShowCompletionState state);

  Settings settings_;
  AdPresenter* presenter_ = nullptr;
  bool initialized_ = false;
  std::map<std::string, bool> loaded_;  // placement: one advert ready to show
  bool showing_ = false;
  std::string placement_;
  AdsListener* listener_ = nullptr;
  double elapsed_ = 0.0;
  bool banner_ = false;
};

}  // namespace tv
