#pragma once
// The offline tournament's screens on the 1280 x 720 canvas: the three cups, the country pick
// from every painted flag, the fixture with its bracket, flags, prize labels and buttons, and the
// tournament's dialogs; wired into the match controller and the main menu.
#include <vector>

#include "platform/component.h"
#include "platform/sprite_atlas.h"

namespace tv {

class Scene;
class MainScript;

// Builds it all over the menu, which must exist already.
void buildTournamentUi(Scene& scene, MainScript& main);

// The sprites of these screens: "iconCup".
std::vector<SpriteCell> tournamentSprites();

// On a country button: hands the button itself, named by its country code, to the pick.
class CountryButton : public ComponentT<CountryButton> {
 public:
  bool invoke(std::string_view operation) override;
};

}  // namespace tv
