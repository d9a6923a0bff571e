#include "content/Visuals.h"

#include "content/GameScene.h"

namespace tv {

void addVisuals(Engine&, GameScene&) {}

}  // namespace tv
