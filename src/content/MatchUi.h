#pragma once
// The match panels, labels, sprites and buttons on the 1280 x 720 canvas, and the keys and
// controller buttons that stand in for the control buttons on screen.
#include <cstdint>

#include "platform/component.h"
#include "platform/input.h"

namespace tv {

class Scene;
class MainScript;
class Button;
class PointerRouter;

void buildMatchUi(Scene& scene, MainScript& main);

// Marks a control button with the side it plays and which of the side's buttons it is.
class ControlSlot : public ComponentT<ControlSlot> {
 public:
  int side = 0;   // 0 blue, 1 red
  int which = 0;  // 0 the striker (or the whole side), 1 the goalkeeper
};

// The button a player's key or controller reaches in the control layout on screen (active and
// not faded out): that side's button, or the side's only button in a one-button layout. Where
// the layout has buttons for one side only (one player, online), both sides' keys reach them.
// Null when no layout is on screen.
Button* controlButtonFor(Scene& scene, int side, int which);

// The shared keyboard: blue on the left hand, red on the right. Space, K, Q, W, Y and the Right
// Arrow are test keys of their own and stay off the controls.
struct ControlKey {
  Key key;
  int side;
  int which;
  const char* name;
};
inline constexpr ControlKey kControlKeys[] = {
    {Key::A, 0, 1, "A"}, {Key::S, 0, 0, "S"}, {Key::D, 0, 0, "D"},
    {Key::L, 1, 1, "L"}, {Key::J, 1, 0, "J"}, {Key::Return, 1, 0, "Enter"},
};
// The help line of the pause panel.
inline constexpr const char* kControlsHelp =
    "[8fc2ff]Blue[-]  A keeper, S or D striker      [ff9a8f]Red[-]  L keeper, J or Enter striker\n"
    "One button per side: any of them.  Controllers: A/X striker, B/Y keeper.  Esc: back";

// Presses and releases the control buttons for this frame's key changes.
void routeControlKeys(Scene& scene, const Input& input, PointerRouter& router);
// A controller's face button: pad 0 plays blue, pad 1 red; which as in ControlSlot.
void routeControlPad(Scene& scene, PointerRouter& router, int pad, int which, bool down);

}  // namespace tv
