/*
 * Works out where a camera should be from the match flags and the ball or player positions, and
 * eases it there a fraction of the way each frame. The goal is computed afresh every time, so
 * nothing is stored between frames except the camera's own transform. Shakes run separately as
 * tweens on that same transform.
 */
#include "presentation/FPSDisplay.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "rules/Match.h"

namespace tv {

void FPSDisplay::awake() {
  if (GameObject* mainObj = scene().findIncludingInactive("MainObj"))
    m = mainObj->getComponent<Match>();
}

bool FPSDisplay::target(Target* out) const {
  const bool blue = m && m->blueAttacking;
  const bool red = m && m->redttacking;
  // Both flags are false when no match was found, which gives the faster menu rate.
  const float rate = (blue || red) ? kGlideRate : kMenuGlideRate;
  if (camId == "ChaseCam1") {
    const float ballY = soccerBall ? soccerBall->transform().position().y : 0.0f;
    const float y = ballY < 7.0f ? 12.7f : 13.5f;
    // Only red attacking alone mirrors the view to the other end; both flags or neither give the
    // blue view.
    if (!blue && red)
      *out = {{14.4f, y, 13.12f}, {36.0f, -128.0f, 0.0f}, rate};
    else
      *out = {{14.4f, y, -13.12f}, {36.0f, -52.0f, 0.0f}, rate};
    return true;
  }
  if (camId == "inGameCam1") {
    const float blueZ = blue1 ? blue1->transform().position().z : 0.0f;
    const float redZ = red1 ? red1->transform().position().z : 0.0f;
    if (blue)
      *out = {{3.5f, 4.587f, blueZ - 2.0f}, {22.0f, -18.0f, 0.0f}, rate};
    else if (red)
      *out = {{3.5f, 4.587f, redZ + 2.0f}, {22.0f, -168.0f, 0.0f}, rate};
    else
      *out = {{2.84f, 4.587f, blueZ - 2.0f}, {22.0f, -18.0f, 0.0f}, rate};
    return true;
  }
  if (camId == "SideCam1") {
    const Vec3 ball = soccerBall ? soccerBall->transform().position() : Vec3(0.0f);
    *out = touchlineTarget(ball, red && !blue, rate);
    return true;
  }
  return false;
}

// A touchline camera at head height that runs along with the ball, a little behind it on the side
// that attacks, and turns to face it.
FPSDisplay::Target FPSDisplay::touchlineTarget(Vec3 ball, bool redAttacks, float rate) {
  // The camera trails by 1.5: with blue attacking and the ball at z = 4 it stands at z = 2.5, and
  // at z = -7 the clamp holds it at -7 instead of -8.5.
  const float lead = redAttacks ? 1.5f : -1.5f;
  const float z = std::clamp(ball.z + lead, -7.0f, 7.0f);
  const Vec3 pos(8.5f, 3.4f, z);
  const Vec3 to = Vec3(0.0f, std::max(ball.y * 0.5f, 0.5f), std::clamp(ball.z, -9.0f, 9.0f)) - pos;
  // For a ball at height 1 and z = 0 with blue attacking, the offset is (-8.5, -2.9, 1.5), giving
  // a yaw of about -80 degrees and a tilt of about 18.6, where positive looks down.
  const float yaw = std::atan2(to.x, to.z) * kRad2Deg;
  const float tilt = -std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * kRad2Deg;
  return {pos, {tilt, yaw, 0.0f}, rate};
}

void FPSDisplay::update() {
  Target t;
  if (target(&t)) {
    // At 60 frames a second a rate of 1.5 covers 0.025 of the remaining way per frame. The upper
    // clamp makes a very long frame land on the target rather than overshoot it.
    const float k = std::clamp(engine().clock().deltaTime() * t.rate, 0.0f, 1.0f);
    Transform& tr = transform();
    const Vec3 p = tr.position();
    tr.setPosition(p + (t.position - p) * k);
    Quat from = tr.rotation();
    Quat to = quatFromEuler(t.euler);
    if (glm::dot(from, to) < 0.0f) to = -to;  // the short way round
    tr.setRotation(glm::normalize(from * (1.0f - k) + to * k));
  }
  // Outside the branch above, so a camera that stays put still holds the sound object at its
  // place.
  if (soundSources_) soundSources_->transform().setPosition(transform().position());
}

void FPSDisplay::ShakeCam() {
  engine().tweens().shakePosition(transform(), 1.35f, Vec3(1.0f), 12, 10.0f);
}

void FPSDisplay::ShakeCamDirek() {
  engine().tweens().shakePosition(transform(), 0.2f, Vec3(0.5f), 6, 10.0f);
}

Routine FPSDisplay::FPS() {
  for (;;) {
    const uint64_t startFrame = engine().clock().frameCount();
    const double startReal = engine().clock().realTime();
    co_await WaitRealSeconds{fpsMeasurePeriod};
    const double spent = engine().clock().realTime() - startReal;
    if (spent > 0.0)
      currentFps = static_cast<float>((engine().clock().frameCount() - startFrame) / spent);
  }
}

bool FPSDisplay::invoke(std::string_view operation) {
  return invokeFrom<FPSDisplay>(
      *this, operation,
      {{"ShakeCam", &FPSDisplay::ShakeCam}, {"ShakeCamDirek", &FPSDisplay::ShakeCamDirek}});
}

}  // namespace tv
