#pragma once
// The values the game scene sets, read from assets/scene.json.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/math.h"

namespace tv {

struct BodyPartData {
  std::string part;    // "Spine", "LowerLeg_Right", ...
  std::string parent;  // part it is jointed to; empty for the main body
  Vec3 size{0.1f};
  Vec3 center{0.0f};  // local to the body's root
  float mass = 1.0f;
  Vec3 anchor{0.0f};  // joint position, local to the body's root
  Vec2 twist{0.0f};   // low and high twist limit, degrees
  float swing1 = 0.0f;
  float swing2 = 0.0f;
};

struct SceneData {
  float timeScale = 1.0f;
  float pitchHalfWidth = 3.0f;
  float pitchHalfLength = 11.0f;
  float pitchThickness = 1.0f;
  float pitchFriction = 0.6f;
  float ballRadius = 0.25f;
  float ballMass = 1.25f;
  float ballBounciness = 0.6f;
  float ballFriction = 0.4f;
  float ballDrag = 0.05f;
  float ballAngularDrag = 0.3f;
  std::vector<BodyPartData> bodyParts;
};

std::filesystem::path assetsDir();
// Reads scene.json, bodies.json and ball.json from the directory. Throws std::runtime_error
// naming the file and the entry when the data is missing or malformed.
SceneData loadSceneData(const std::filesystem::path& dir);

}  // namespace tv
