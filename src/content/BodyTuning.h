#pragma once
// The player bodies as assets/bodies.json describes them: their parts and joints ("body"), the
// values the scene gives their controllers ("controller") and their kicking legs ("kickLeg").
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/physics3d.h"

namespace tv {

namespace datafile {
class Entry;
}

struct BodyPartData {
  std::string part;    // "Spine", "LowerLeg_Right", ...
  std::string parent;  // part it is jointed to, listed before it; empty for the main body
  Vec3 size{0.1f};
  Vec3 center{0.0f};  // local to the body's root
  float mass = 1.0f;
  Vec3 anchor{0.0f};  // joint position, local to the body's root
  Vec2 twist{0.0f};   // low and high twist limit, degrees
  float swing1 = 0.0f;
  float swing2 = 0.0f;
};

struct BodyTuning {
  // The main body first, then each part after the part it hangs from.
  std::vector<BodyPartData> parts;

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
  float massMultiplier = 2.0f;  // every jointed part's mass in play, times its listed mass
  // Every block's material: its bounce and how it combines with what it touches.
  float partBounciness = 0.0f;
  CombineMode partBounceCombine = CombineMode::Average;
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

// What one body may hold, here and in older_bodies.json. The shipped bodies have 9 parts and hang
// at most 2 joints below their main part. 32 parts make 128 jointed blocks for four bodies and a
// match still plays clean; 200 tore the bodies apart and 5,000 never finished a match.
constexpr std::size_t kMaxBodyParts = 32;
// A joint error moves about one link along a chain per solver pass (10 a step), so the far end of a
// chain deeper than this is left hanging loose.
constexpr int kMaxBodyDepth = 8;

// The parts the game finds by name; bodies.json must have each.
inline const std::vector<std::string> kNamedBodyParts = {
    "Spine", "Head", "UpperLeg_Left", "UpperLeg_Right", "LowerLeg_Left", "LowerLeg_Right"};

// Reads bodies.json from the directory. Throws std::runtime_error naming the file, the entry and
// the rule it breaks when the data is missing, malformed or out of range.
BodyTuning loadBodyTuning(const std::filesystem::path& dir);
// The same over the file's parsed root.
BodyTuning readBodyTuning(const datafile::Entry& root);

}  // namespace tv
