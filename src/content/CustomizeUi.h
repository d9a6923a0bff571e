#pragma once
// The outfit screen, the match-settings panel and the three gold dialogs on the 1280 x 720
// canvas; the 3D preview figures of the four slots; and the wiring of all of
// it into the Customization component and the match controller.
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/sprite_atlas.h"

namespace tv {

class Scene;
class GameObject;
class MainScript;
struct GameData;
struct BodyTuning;

// Builds it all; the forms (addVisuals) and the match UI must exist already.
void buildCustomizeUi(Scene& scene, const GameData& data, MainScript& main);

// The sprites of these screens: "iconArrowLeft", "iconArrowRight", "iconLock".
std::vector<SpriteCell> customizeSprites();

// The drawn blocks of a player's body under holder, on a child "Base_mesh" as a pitch body's
// parts hang, so a form dresses them the same way; parts are named prefix + part + "_jnt".
// overUi draws them over the canvas, in front of the panel they belong to.
GameObject& figureBlocks(Scene& scene, const BodyTuning& d, const std::string& prefix,
                         GameObject& holder, bool overUi = false);

// Keeps the preview figures standing in front of whichever match camera the menu shows, the same
// size on screen for every camera. A figure moved far away (parked behind a dialog) stays there.
class PreviewStage : public ComponentT<PreviewStage> {
 public:
  std::vector<GameObject*> figures;
  float screenShare = 0.5f;  // of the view's height the figure's height takes
  float figureHeight = 1.4f;
  float turn = 25.0f;  // degrees the figure turns from facing the camera, to show its side
  // Where figure i's middle stands on the 1280 x 720 canvas (0, 0 its centre); without an entry
  // a little below the middle of the view.
  std::vector<Vec2> spots;

  void awake() override { place(); }
  void lateUpdate() override;
  void place();
};

// Opens a screen the way the menu does, for pictures: "outfits1p", "outfits2p", "locked",
// "nogold", "settings", "rain", "snow". False for an unknown name.
bool openScreenForPicture(Scene& scene, std::string_view name);

}  // namespace tv
