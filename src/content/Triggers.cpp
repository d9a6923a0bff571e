#include "content/Triggers.h"

#include "content/Goals.h"
#include "platform/physics3d.h"
#include "platform/scene.h"

namespace tv {

namespace {

// A ball past the goal line under the bar is a goal, over the bar an out.
constexpr float kGoalLineZ = GoalFrame::kLineZ;
constexpr float kBarHeight = GoalFrame::kMouthHeight;
constexpr float kDepth = 1.0f;       // how far behind the line the volumes reach
constexpr float kOutHeight = 14.0f;  // high balls still cross the out line
constexpr float kWidth = 6.0f;       // the whole pitch across

void volume(Scene& scene, const char* name, const char* tag, float z, float y0, float y1) {
  GameObject& o = scene.create(name);
  o.setTag(tag);
  o.transform().setPosition({0.0f, (y0 + y1) * 0.5f, z});
  auto& box = o.addComponent<BoxCollider>();
  box.size = Vec3(kWidth, y1 - y0, kDepth);
  box.isTrigger = true;
}

}  // namespace

void buildTriggers(Scene& scene) {
  const float behind = kGoalLineZ + kDepth * 0.5f + 0.25f;  // the whole ball is over the line
  volume(scene, "redGoalTriggerVolume", "redGoalTrigger", behind, 0.0f, kBarHeight);
  volume(scene, "blueGoalTriggerVolume", "blueGoalTrigger", -behind, 0.0f, kBarHeight);
  volume(scene, "redAutTriggerVolume", "redAutTrigger", behind, kBarHeight, kOutHeight);
  volume(scene, "blueAutTriggerVolume", "blueAutTrigger", -behind, kBarHeight, kOutHeight);
}

}  // namespace tv
