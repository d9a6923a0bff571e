#pragma once
// The adverts on screen: the full-screen advert the local provider plays (its view), the house
// advert's panel, the watch-video confirmation and the watch-video offers of the menu, the gold
// dialogs and the reward panels; and the ads components' values from assets/ads.json.
#include <string>
#include <vector>

#include "platform/ads_local.h"
#include "platform/component.h"

namespace tv {

class Scene;
class MainScript;
struct AdsData;
class LocalAds;

// Draws the local provider's advert: a short promotion of Brindor. The bridge is built plank by
// plank, the knight walks across, and an end card offers the game; a skip button counts down in
// the corner and a bar along the bottom shows how much is left. The game stands still behind it.
class LocalAdvertView : public ComponentT<LocalAdvertView>, public AdPresenter {
 public:
  GameObject* screen = nullptr;  // everything drawn; shown only while an advert plays
  GameObject* skipButton = nullptr;
  GameObject* skipLabel = nullptr;
  GameObject* progressFill = nullptr;
  GameObject* title = nullptr;
  GameObject* tagline = nullptr;
  GameObject* hero = nullptr;
  GameObject* endCard = nullptr;
  std::vector<GameObject*> planks;
  float heroFrom = 0.0f, heroTo = 0.0f, heroY = 0.0f;  // the walk across, canvas units
  float barWidth = kBarWidth;

  static constexpr float kBarWidth = 900.0f;

  void start() override;
  void onDestroy() override;
  bool invoke(std::string_view operation) override;

  void begin(const std::string& placementId) override;
  void advance(double elapsed, double length, bool skippable) override;
  void end() override;

 private:
  LocalAds* local() const;
  float scaleBefore_ = 1.0f;
};

void buildAdvertUi(Scene& scene, const AdsData& data, MainScript& main);

}  // namespace tv
