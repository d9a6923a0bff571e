#pragma once
// The game's sprites, painted by code: coin frames "gold1".."gold8", the banners "blueGoal",
// "redGoal", "blueAut", "redAut", the icons ("iconBack", "iconPause", "iconCamera", "iconSettings",
// "iconMusic", "iconEffects", "iconReplay", "iconButtons", "iconEndless", "iconOn", "iconOff"),
// the outfit screens' "iconArrowLeft", "iconArrowRight" and "iconLock" (CustomizeUi), and a flag
// for each country code of countryCodes(), named by its code ("TUR", "BRA", ...).
#include <vector>

#include "platform/asset_cache.h"
#include "platform/sprite_atlas.h"

namespace tv {

// Every sprite of the game, to be packed into the UI's atlas. Without a font file the banners are
// painted without their words.
std::vector<SpriteCell> gameSprites();

// The game's sprites packed into one atlas, for the UI renderer, painted now.
SpriteAtlas buildSpriteAtlas();

// The same atlas from the cache when this build has painted it before with the same font, else
// painted now and written to the cache for the next start.
SpriteAtlas loadSpriteAtlas(const AssetCache& cache);

}  // namespace tv
