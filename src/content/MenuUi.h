#pragma once
// The main menu screen: the mode buttons, the gold bar with its spinning coins, the quit
// countdown, the side arrows over the players at a match start, the coin sprites of the gold
// bursts, and the keys that press the menus' buttons.
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/input.h"
#include "platform/math.h"

namespace tv {

class Scene;
class MainScript;

// Builds over the match panels and the outfit screens, which it links to the menu.
void buildMenuUi(Scene& scene, MainScript& main);

// Keeps its object a fixed height above another object (an arrow over a player's head).
class FollowAbove : public ComponentT<FollowAbove> {
 public:
  GameObject* target = nullptr;
  Vec3 offset{0.0f};
  void lateUpdate() override;
};

// A key and the buttons it presses: the first of them that can be pressed, as a tap.
struct MenuKey {
  Key key;
  const char* label;  // as the README's key table names it
  std::vector<const char*> buttons;
};
const std::vector<MenuKey>& menuKeys();

// Presses the menus' buttons for this frame's key presses.
class MenuKeys : public ComponentT<MenuKeys> {
 public:
  void update() override;
};

}  // namespace tv
