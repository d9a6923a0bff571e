/*
 * Builds both goal frames from box colliders, three bars to a frame. buildGoals makes one material
 * and passes it down through buildGoal to addBar, so all six bars share it and a later change to
 * it affects both goals.
 */
#include "content/Goals.h"

#include <memory>
#include <string>

#include "platform/physics3d.h"
#include "platform/scene.h"

namespace tv {

namespace {

void addBar(Scene& scene, GameObject& goal, const std::string& name, Vec3 localCenter, Vec3 size,
            const std::shared_ptr<PhysicMaterial>& material, const char* tag) {
  GameObject& bar = scene.create(name, &goal);
  // A null tag leaves the new object's tag as it was created; only the top bar passes one.
  if (tag) bar.setTag(tag);
  bar.transform().setLocalPosition(localCenter);
  auto& box = bar.addComponent<BoxCollider>();
  box.size = size;
  box.material = material;
}

GameObject& buildGoal(Scene& scene, const std::string& name, float lineZ,
                      const std::shared_ptr<PhysicMaterial>& material) {
  using G = GoalFrame;
  GameObject& goal = scene.create(name);
  goal.transform().setPosition({0.0f, 0.0f, lineZ});
  const float t = G::kBarThickness;
  // Half a bar is added to the mouth: 2 + 0.06 = 2.06, so the inner face stays at 2.
  const float postX = G::kMouthHalfWidth + t * 0.5f;  // inner faces at the mouth's edges
  const float postHeight = G::kMouthHeight + t;       // posts carry the bar on top
  for (int side : {-1, 1}) {
    addBar(scene, goal, name + (side < 0 ? "Post_Left" : "Post_Right"),
           {side * postX, postHeight * 0.5f, 0.0f}, {t, postHeight, t}, material, nullptr);
  }
  // The width is 2 * (2.06 + 0.06) = 4.24, reaching the posts' outer faces. The centre at 2.26
  // leaves the underside at 2.2.
  addBar(scene, goal, name + "TopBar", {0.0f, G::kMouthHeight + t * 0.5f, 0.0f},
         {2.0f * (postX + t * 0.5f), t, t}, material, "kaleDirekUst");
  return goal;
}

}  // namespace

void buildGoals(Scene& scene, GameObject* out[2]) {
  auto material = std::make_shared<PhysicMaterial>();
  material->bounciness = GoalFrame::kBounciness;
  material->dynamicFriction = material->staticFriction = GoalFrame::kFriction;
  GameObject& blue = buildGoal(scene, "BlueGoal", -GoalFrame::kLineZ, material);
  GameObject& red = buildGoal(scene, "RedGoal", GoalFrame::kLineZ, material);
  if (out) {
    out[0] = &blue;
    out[1] = &red;
  }
}

}  // namespace tv
