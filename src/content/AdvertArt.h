#pragma once
// The art of the adverts, painted by code: the advertised game, Brindor (a little knight who
// builds a plank bridge over a gorge at sunset), as "brindorSky", "brindorCliffLeft",
// "brindorCliffRight", "brindorPlank", "brindorHero" and its store icon "brindorIcon"; and the
// video offers' "iconVideo".
#include <vector>

#include "platform/sprite_atlas.h"

namespace tv {

std::vector<SpriteCell> advertSprites();

}  // namespace tv
