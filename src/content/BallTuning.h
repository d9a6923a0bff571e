#pragma once
// The ball's scene values, read from assets/ball.json: body, material and the kick boosts.
#include <filesystem>

#include "platform/math.h"
#include "platform/physics3d.h"

namespace tv {

namespace datafile {
class Entry;
}

struct BallTuning {
  float radius = 0.25f;
  float gamePlayMass = 1.25f;  // the body's mass in play, and ballStart's ballGamePlayMass
  float startMass = 1.55f;     // ballStart's ballStartMass, from a kick-off to the first bounce
  float drag = 0.0f;
  float angularDrag = 0.05f;
  float friction = 0.4f;
  float bounciness = 0.86f;  // until the ball's first frame sets it by height
  CombineMode bounceCombine = CombineMode::Average;
  CombineMode frictionCombine = CombineMode::Average;
  bool continuousCollision = true;
  bool externalEffectsStriker = false;
  Vec3 gkCritShootVector{0.0f};
  Vec3 strikerCritShootVector{0.0f};
  float minBallZVelo = 5.5f;    // least speed along the pitch in midfield
  float kafaPunchForce = 7.0f;  // speed along the pitch of a ball that knocks a head down
};

// A way of combining two materials' values, by the name the data files use ("average",
// "minimum", "multiply", "maximum"). Of two materials in contact the later in that list wins.
CombineMode readCombineMode(const datafile::Entry& e);

// Reads the ball file (assets/ball.json). Throws std::runtime_error naming the file, the entry and
// the rule it breaks when an entry is missing, of the wrong kind or out of its range.
BallTuning loadBallTuning(const std::filesystem::path& file);
// The same over the file's parsed root.
BallTuning readBallTuning(const datafile::Entry& root);

}  // namespace tv
