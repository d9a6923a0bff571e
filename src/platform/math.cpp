#include "platform/math.h"

#include <cmath>

namespace tv {

float wrapDegrees360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0.0f) d += 360.0f;
  if (d >= 360.0f) d -= 360.0f;  // fmod of a tiny negative can round up to 360
  return d;
}

Quat quatFromEuler(Vec3 deg) {
  const Quat qx = glm::angleAxis(deg.x * kDeg2Rad, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(deg.y * kDeg2Rad, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(deg.z * kDeg2Rad, Vec3(0, 0, 1));
  return qy * qx * qz;
}

namespace {
// The sine of the pitch: R = Ry * Rx * Rz; glm matrices are indexed [column][row].
float pitchSine(const glm::mat3& m) { return glm::clamp(-m[2][1], -1.0f, 1.0f); }
}  // namespace

float eulerXFromQuat(Quat q) {
  return wrapDegrees360(std::asin(pitchSine(glm::mat3_cast(glm::normalize(q)))) * kRad2Deg);
}

Vec3 eulerFromQuat(Quat q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const float sx = pitchSine(m);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down: fold the roll into the yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return Vec3(wrapDegrees360(x * kRad2Deg), wrapDegrees360(y * kRad2Deg),
              wrapDegrees360(z * kRad2Deg));
}

}  // namespace tv
