/*
 * Finds the match through the scene, even on an inactive object.
 */
#include "rules/Match.h"

#include "platform/scene.h"

namespace tv {

Match& matchOf(const Scene& scene) {
  return scene.requireIncludingInactive("MainObj").require<Match>();
}

}  // namespace tv
