#include "content/Walls.h"

#include <memory>

#include "platform/physics3d.h"
#include "platform/scene.h"

namespace tv {

namespace {

// The play is side-on: the bodies stand at x = 0 and the ball at x = 0.23, so walls at +-1.6
// catch a ball knocked sideways long before it would leave the camera's view.
constexpr float kSideX = 1.6f;
// Behind the goal line (9) and its trigger volumes (to 10.25): a shot that scores is counted
// before it reaches the back wall.
constexpr float kEndZ = 10.8f;
constexpr float kHeight = 24.0f;  // above the highest lob the speed caps allow
constexpr float kThickness = 0.5f;

void wall(Scene& scene, const char* name, Vec3 center, Vec3 size, const std::shared_ptr<PhysicMaterial>& m) {
  GameObject& o = scene.create(name);
  o.setTag("invisibleWall");  // felt, never drawn
  o.transform().setPosition(center);
  auto& box = o.addComponent<BoxCollider>();
  box.size = size;
  box.material = m;
}

}  // namespace

void buildWalls(Scene& scene) {
  // Slick and lively like a boarding: the ball comes back into play instead of dying at the wall.
  auto m = std::make_shared<PhysicMaterial>();
  m->bounciness = 0.5f;
  m->dynamicFriction = m->staticFriction = 0.1f;
  const float y = kHeight * 0.5f;
  const float half = kThickness * 0.5f;
  wall(scene, "WallFar", {-(kSideX + half), y, 0.0f}, {kThickness, kHeight, 2.0f * kEndZ}, m);
  wall(scene, "WallNear", {kSideX + half, y, 0.0f}, {kThickness, kHeight, 2.0f * kEndZ}, m);
  wall(scene, "WallBehindBlueGoal", {0.0f, y, -(kEndZ + half)}, {2.0f * kSideX, kHeight, kThickness}, m);
  wall(scene, "WallBehindRedGoal", {0.0f, y, kEndZ + half}, {2.0f * kSideX, kHeight, kThickness}, m);
}

}  // namespace tv
