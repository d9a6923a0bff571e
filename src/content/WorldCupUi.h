#pragma once
// The world cup on screen: its button and its two boxes on the main menu (today's match, and the
// features and league table shown in turn), the world cup panel, the choice of 48 countries, and
// the two flags on the score bar of a world cup match.
#include <string>

namespace tv {

class Scene;

// Builds over the menu and the match panels; the component sits on "WorldCup" and asks the
// service nothing until the settings name its address.
void buildWorldCupUi(Scene& scene);

// The world cup service's base address of the settings, before the scene's first frame.
void applyWorldCupSettings(Scene& scene, const std::string& worldCupUrl);

}  // namespace tv
