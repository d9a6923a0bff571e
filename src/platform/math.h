#pragma once
// Vectors and rotations of the engine layer. Right-handed maths, y up, z along the pitch.
// Euler angles follow the order the game's data uses: applied about z, then x, then y,
// each read back in degrees within [0, 360).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tv {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline Quat identityQuat() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

// Rotation from Euler angles in degrees: z first, then x, then y.
Quat quatFromEuler(Vec3 degrees);
// Euler angles in degrees of a rotation, each in [0, 360).
Vec3 eulerFromQuat(Quat q);
// Its x alone, the same value: for code that reads the pitch many times a frame.
float eulerXFromQuat(Quat q);
// Wraps an angle in degrees into [0, 360).
float wrapDegrees360(float degrees);

}  // namespace tv
