#pragma once
// The maker's own advert for its other game: a panel that fades in shortly after the game starts
// and, when its picture is pressed, opens that game's store page.
#include <string>
#include <string_view>

#include "platform/component.h"

namespace tv {

class Engine;

// The advertised game's page in the store app, and the same page on the web for a device where
// no store app takes "market:" links.
inline constexpr const char* kStoreLink = "market://details?id=com.Quarnel.Brindor";
inline constexpr const char* kStoreWebLink =
    "https://play.google.com/store/apps/details?id=com.Quarnel.Brindor";

// Opens the advertised game's store page through the platform's link opener and logs what the
// opener said; a failure is only logged. Returns whether it opened.
bool openStorePage(Engine& engine);

class morvax_ads : public ComponentT<morvax_ads> {
 public:
  // The advertised game; a feed describing it ("status", "game_name", "link", "img_land") would
  // fill these, and none exists yet.
  std::string adsStatus;
  std::string adsName = "Brindor";
  std::string adsStoreURL = kStoreLink;
  std::string adsImageURLPortrait;
  std::string adsImageURLLandscape;
  GameObject* AdsUnitInGamePanel = nullptr;

  void start() override;
  void update() override;
  bool invoke(std::string_view operation) override;

  Routine adChecker();
  void reklamKapa();
  void linkOpeningOnStore();
  // The panel is on screen (or fading in).
  bool isOpen() const;

 private:
  Routine hidePanelLater();
};

}  // namespace tv
