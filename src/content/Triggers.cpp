#include "content/Triggers.h"

#include "content/Goals.h"
#include "platform/physics3d.h"
#include "platform/scene.h"

namespace tv {

namespace {

constexpr float kGoalLineZ = GoalFrame::kLineZ;
constexpr float kBarHeight = GoalFrame::kMouthHeight;
constexpr float kMouthHalfWidth = GoalFrame::kMouthHalfWidth;
constexpr float kDepth = 0.75f;      // how far the volumes reach, from their front face back
constexpr float kOutHeight = 14.0f;  // high balls still cross the out line
constexpr float kPitchHalfWidth = 3.0f;

// A trigger box over [x0, x1] x [y0, y1], from `front` along the pitch away from its centre.
void volume(Scene& scene, const char* name, const char* tag, float end, float front, float x0,
            float x1, float y0, float y1) {
  GameObject& o = scene.create(name);
  o.setTag(tag);
  o.transform().setPosition({(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, end * (front + kDepth * 0.5f)});
  auto& box = o.addComponent<BoxCollider>();
  box.size = Vec3(x1 - x0, y1 - y0, kDepth);
  box.isTrigger = true;
}

// One end of the pitch (end +1 red, -1 blue): the goal inside the mouth, and the out line along
// the rest of the end line, above the bar and beside each post.
void endTriggers(Scene& scene, float end, float front, const char* goalName, const char* goalTag,
                 const char* outName, const char* outBesideName, const char* outTag) {
  volume(scene, goalName, goalTag, end, front, -kMouthHalfWidth, kMouthHalfWidth, 0.0f, kBarHeight);
  volume(scene, outName, outTag, end, front, -kPitchHalfWidth, kPitchHalfWidth, kBarHeight,
         kOutHeight);
  for (float side : {-1.0f, 1.0f}) {
    const float inner = side * kMouthHalfWidth, outer = side * kPitchHalfWidth;
    volume(scene, outBesideName, outTag, end, front, side < 0 ? outer : inner,
           side < 0 ? inner : outer, 0.0f, kBarHeight);
  }
}

}  // namespace

void buildTriggers(Scene& scene, float ballRadius) {
  // A trigger counts from the first overlap, so the volumes start one ball diameter behind the
  // line: the ball touches them only once its centre is a radius past the line, the whole ball
  // over.
  const float front = kGoalLineZ + 2.0f * ballRadius;
  endTriggers(scene, 1.0f, front, "redGoalTriggerVolume", "redGoalTrigger", "redAutTriggerVolume",
              "redAutTriggerVolumeBeside", "redAutTrigger");
  endTriggers(scene, -1.0f, front, "blueGoalTriggerVolume", "blueGoalTrigger",
              "blueAutTriggerVolume", "blueAutTriggerVolumeBeside", "blueAutTrigger");
}

}  // namespace tv
