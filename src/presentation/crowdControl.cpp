#include "presentation/crowdControl.h"

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/tween.h"

namespace tv {

namespace {

void move(Engine& e, GameObject* o, Vec3 to, float time) {
  if (o) e.tweens().localMove(o->transform(), to, time, Ease::Linear);
}

}  // namespace

void crowdControl::start() {
  // The stands are scenery: take them by name when the scene did not hand them over.
  auto find = [&](GameObject*& slot, const char* name) {
    if (!slot) slot = scene().findIncludingInactive(name);
  };
  find(crowd1, "crowd1");
  find(crowd1_1, "crowd1_1");
  find(crowd2, "crowd2");
  find(crowd2_1, "crowd2_1");
  startRoutine("startCrowds", startCrowds());
}

Routine crowdControl::startCrowds() {
  startRoutine("crowdPlaying_Blue", crowdPlaying_Blue(blueCrowdSpeed));
  co_await WaitSeconds{0.12};
  startRoutine("crowdPlaying_Red", crowdPlaying_Red(redCrowdSpeed));
}

// Each cycle takes the speed set when it begins, so a new speed takes effect from the next one.
Routine crowdControl::crowdPlaying_Blue(float time) {
  for (;;) {
    // The two layers bob in opposite directions, 0.1 and about 0.07 units.
    move(engine(), crowd1, {-7.6f, -12.32f, 14.9f}, time);
    move(engine(), crowd1_1, {-8.490974f, -9.740001f, 13.16f}, time);
    co_await WaitSeconds{time};
    move(engine(), crowd1, {-7.6f, -12.22f, 14.9f}, time);
    move(engine(), crowd1_1, {-8.490974f, -9.81f, 13.16f}, time);
    co_await WaitSeconds{time};
    time = blueCrowdSpeed;
  }
}

Routine crowdControl::crowdPlaying_Red(float time) {
  for (;;) {
    move(engine(), crowd2, {-30.83f, -12.32f, 14.9f}, time);
    move(engine(), crowd2_1, {-8.39214f, -9.739999f, 13.14205f}, time);
    co_await WaitSeconds{time};
    move(engine(), crowd2, {-30.83f, -12.22f, 14.9f}, time);
    move(engine(), crowd2_1, {-8.39214f, -9.8f, 13.14205f}, time);
    co_await WaitSeconds{time};
    time = redCrowdSpeed;
  }
}

}  // namespace tv
