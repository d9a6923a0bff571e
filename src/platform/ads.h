#pragma once
// The ads interface: the ad network's client library as the game sees it. Initialise with a game
// identifier, load and show a placement, show and hide a banner; the library reports back through
// a listener. Two implementations: the local provider (ads_local.h), which plays adverts the game
// draws itself, and the recording one (ads_recording.h) for tests.
#include <string>

namespace tv {

enum class ShowCompletionState { Completed, Skipped, Unknown };

// What the library reports. Every call names the placement it is about.
class AdsListener {
 public:
  virtual ~AdsListener() = default;
  virtual void onInitializationComplete() {}
  virtual void onInitializationFailed(const std::string& /*message*/) {}
  virtual void onAdLoaded(const std::string& /*placementId*/) {}
  virtual void onAdFailedToLoad(const std::string& /*placementId*/,
                                const std::string& /*message*/) {}
  virtual void onShowFailure(const std::string& /*placementId*/, const std::string& /*message*/) {}
  virtual void onShowStart(const std::string& /*placementId*/) {}
  virtual void onShowClick(const std::string& /*placementId*/) {}
  virtual void onShowComplete(const std::string& /*placementId*/, ShowCompletionState /*state*/) {}
};

class Ads {
 public:
  virtual ~Ads() = default;

  // Whether the library runs on this platform at all; when not, nothing else is called.
  virtual bool isSupported() const = 0;
  // Privacy and other metadata, by category and entry.
  virtual void setMetaData(const std::string& category, const std::string& key,
                           const std::string& value) = 0;
  virtual void initialize(const std::string& gameId, bool testMode, AdsListener* listener) = 0;
  virtual void load(const std::string& placementId, AdsListener* listener) = 0;
  virtual void show(const std::string& placementId, AdsListener* listener) = 0;
  virtual void showBanner(const std::string& placementId) = 0;
  virtual void hideBanner() = 0;

  // A full-screen advert is on screen now.
  virtual bool isShowing() const = 0;
  // The back key while an advert shows: it closes, reported as skipped (no reward).
  virtual void close() = 0;
  // A listener going away; it hears nothing more.
  virtual void forget(AdsListener* listener) = 0;
  // Once a frame, with the frame's real time: adverts play in real time.
  virtual void update(double /*realDt*/) {}
};

}  // namespace tv
