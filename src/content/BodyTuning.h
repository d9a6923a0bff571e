#pragma once
// The values the scene gives the player bodies' controllers and their kicking legs, read from the
// "controller" and "kickLeg" sections of assets/bodies.json.
#include <filesystem>

#include "platform/math.h"

namespace tv {

struct BodyTuning {
  float ziplamaFactorGoalkeeper = 8800.0f;
  float ziplamaFactorStriker = 7600.0f;
  float ziplamaFactorGK = 0.0f;
  Vec2 balanceUpLimits{0.0f};
  Vec2 balanceDownLimits{0.0f};
  Vec3 transformPower{0.0f};
  float spammingBalanceForce = 0.0f;
  Vec3 shadowProjectorFollowVector{0.0f};
  Vec3 tekmeYemeFactor{0.0f};
  float kafaHeadShotTorq = 4000.0f;
  Vec3 centerOffMass{0.0f};
  float angularDrag = 0.05f;  // of every part: damps the balance's swing
  // Planar play: every part turns about x only.
  bool planar = true;
  float hitSmokeSeconds = 1.0f;

  // The kicking lower leg's joint.
  Vec2 kickLegRestTwist{-5.0f, 5.0f};
  float kickLegSwing1 = 3.0f;
  float kickLegSwing2 = 3.0f;
  float kickLegErp = 0.3f;
  float kickLegCfm = 0.0f;
};

// Throws std::runtime_error naming the file and the entry when the data is missing or malformed.
BodyTuning loadBodyTuning(const std::filesystem::path& dir);

}  // namespace tv
