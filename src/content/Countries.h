#pragma once
// The countries a player can stand for, as three-letter codes; each code is also the name of its
// flag sprite in the UI atlas.
#include <string>
#include <vector>

namespace tv {

// The first 16 are the countries a cup draws its opponents from; the player picks from them all.
const std::vector<std::string>& countryCodes();

}  // namespace tv
