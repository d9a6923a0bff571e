#include "content/Walls.h"

#include <cmath>
#include <memory>

#include "platform/physics3d.h"
#include "platform/scene.h"

namespace tv {

namespace {

// The play is side-on: the bodies stand at x = 0, their blocks reaching to about +-0.36, and the
// kick-offs drop the ball at x = 0.23. The walls stand at +-1.6, so a shot can pass beside a body;
// from +-0.6 outwards the ground rises gently, so a ball knocked aside rolls back within reach
// instead of coming to rest where no one can touch it (which stalled matches for good).
constexpr float kSideX = 1.6f;
constexpr float kRampFromX = 0.6f;
constexpr float kRampDegrees = 8.0f;
// Behind the goal line (9) and its trigger volumes (to 10.25): a shot that scores is counted
// before it reaches the back wall.
constexpr float kEndZ = 10.8f;
constexpr float kHeight = 24.0f;  // above the highest lob the speed caps allow
constexpr float kThickness = 0.5f;
// A body can press the ball into the pitch slab; the walls reach through the slab (1 m) so a ball
// below the grass is still held in and pushed back, never let out underneath.
constexpr float kBelow = 2.0f;
// As thick as the pitch slab: a ball pressed into the ground under a ramp is pushed back up by its
// top face instead of being held down by a bottom face just under the grass.
constexpr float kRampThickness = 1.0f;

void wall(Scene& scene, const char* name, Vec3 center, Vec3 size,
          const std::shared_ptr<PhysicMaterial>& m) {
  GameObject& o = scene.create(name);
  o.setTag("invisibleWall");  // felt, never drawn
  o.transform().setPosition(center);
  auto& box = o.addComponent<BoxCollider>();
  box.size = size;
  box.material = m;
}

}  // namespace

// A slab whose top face starts at ground level at x = +-kRampFromX and rises towards the wall.
void ramp(Scene& scene, const char* name, float side) {
  const float length = kSideX - kRampFromX + 0.3f;  // runs a little under the wall
  const float thickness = kRampThickness;
  const float a = kRampDegrees * kDeg2Rad;
  // The top face's centre, and the slab's centre half a thickness below it along its own up.
  const float topX = kRampFromX + 0.5f * length * std::cos(a);
  const float topY = 0.5f * length * std::sin(a);
  GameObject& o = scene.create(name);
  o.setTag("Ground");  // the ball treats it as pitch: bounces, ground sound
  o.transform().setPosition({side * (topX + 0.5f * thickness * std::sin(a)),
                             topY - 0.5f * thickness * std::cos(a), 0.0f});
  o.transform().setEulerAngles({0.0f, 0.0f, side * kRampDegrees});
  auto& box = o.addComponent<BoxCollider>();
  box.size = Vec3(length, thickness, 2.0f * kEndZ);
}

void buildWalls(Scene& scene) {
  // Slick and lively like a boarding: the ball comes back into play instead of dying at the wall.
  auto m = std::make_shared<PhysicMaterial>();
  m->bounciness = 0.5f;
  m->dynamicFriction = m->staticFriction = 0.1f;
  const float y = 0.5f * (kHeight - kBelow);
  const float half = kThickness * 0.5f;
  wall(scene, "WallFar", {-(kSideX + half), y, 0.0f}, {kThickness, kHeight + kBelow, 2.0f * kEndZ},
       m);
  wall(scene, "WallNear", {kSideX + half, y, 0.0f}, {kThickness, kHeight + kBelow, 2.0f * kEndZ},
       m);
  wall(scene, "WallBehindBlueGoal", {0.0f, y, -(kEndZ + half)},
       {2.0f * kSideX, kHeight + kBelow, kThickness}, m);
  wall(scene, "WallBehindRedGoal", {0.0f, y, kEndZ + half},
       {2.0f * kSideX, kHeight + kBelow, kThickness}, m);
  ramp(scene, "RampNear", 1.0f);
  ramp(scene, "RampFar", -1.0f);
}

}  // namespace tv
