#pragma once
// Country flags, painted by code from a short description of each design: bands, crosses,
// saltires, discs, crescents, stars, triangles and cantons. Simplified so that each stays
// recognisable at sprite size; fine emblems are left out. Pure data and painting over the engine's
// image: the game's UI atlas and the server's pages draw the same flags from here.
#include <string_view>

#include "platform/render.h"

namespace tv {

// Every flag gets a cell of this size in the atlas (8:5; the designs are laid out for it).
inline constexpr int kFlagWidth = 64;
inline constexpr int kFlagHeight = 40;

bool hasFlagDesign(std::string_view code);

// Paints the flag of that country, opaque, over the w x h pixels whose top-left pixel is (x, y);
// pixels outside the image are skipped. False, with nothing painted, for a code without a design
// or an empty rectangle.
bool paintFlag(std::string_view code, Image& image, int x, int y, int w, int h);

}  // namespace tv
