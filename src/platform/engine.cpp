/*
 * Owns the services and drives them through each frame in a fixed order. frame() moves the clock,
 * input and web requests first, so that components see this frame's values, then runs the physics
 * steps that have come due, the frame updates, the drawing and the clean-up. The run functions
 * only repeat frame() until a count, a time, a condition or a quit request ends them. A service
 * passed as null is replaced by a default one.
 */
#include "platform/engine.h"

#include "platform/ads_recording.h"
#include "platform/audio.h"
#include "platform/physics2d.h"
#include "platform/physics3d.h"
#include "platform/physics_edits.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/url_opener.h"
#include "platform/wallclock.h"

namespace tv {

Engine::Engine(std::unique_ptr<Prefs> prefs, uint64_t seed)
    : Engine(std::move(prefs), seed, nullptr) {}

Engine::Engine(std::unique_ptr<Prefs> prefs, uint64_t seed, std::unique_ptr<AudioBackend> audio)
    : random_(seed),
      prefs_(prefs ? std::move(prefs) : std::make_unique<MemoryPrefs>()),
      wallClock_(std::make_unique<SystemWallClock>()),
      audio_(audio ? std::move(audio) : std::make_unique<RecordingAudioBackend>()),
      ads_(std::make_unique<RecordingAds>()),
      urlOpener_(std::make_unique<RecordingUrlOpener>()),
      physics_(std::make_unique<PhysicsWorld>()),
      physics2d_(std::make_unique<PhysicsWorld2D>()),
      tweens_(std::make_unique<TweenEngine>(clock_)),
      scene_(std::make_unique<Scene>(*this)) {}

Engine::~Engine() {
  scene_.reset();  // components go first; they may still reach physics, tweens or routines
}

void Engine::setWallClock(std::unique_ptr<WallClock> clock) {
  wallClock_ = clock ? std::move(clock) : std::make_unique<SystemWallClock>();
}

void Engine::setAds(std::unique_ptr<Ads> ads) {
  ads_ = ads ? std::move(ads) : std::make_unique<RecordingAds>();
}

void Engine::setUrlOpener(std::unique_ptr<UrlOpener> opener) {
  urlOpener_ = opener ? std::move(opener) : std::make_unique<RecordingUrlOpener>();
}

void Engine::frame(double realDt) {
  clock_.beginFrame(realDt);
  input_.beginFrame();
  http_.poll();

  scene_->runStarts();

  const int steps = clock_.takeFixedSteps(kMaxPhysicsStepsPerFrame);
  for (int i = 0; i < steps; ++i) {
    clock_.enterFixedStep();
    physics_->syncTransforms();
    physics2d_->syncTransforms();
    // The count is compared after the fixed update; if it has not changed, the second sync is
    // skipped.
    const uint64_t edits = physicsEdits();
    scene_->fixedUpdate();
    // What the fixed update moved or changed that the physics reads is pushed before the step.
    if (physicsEdits() != edits) {
      physics_->syncTransforms();
      physics2d_->syncTransforms();
    }
    physics_->step(Clock::kFixedDeltaTime);
    physics2d_->step(Clock::kFixedDeltaTime);
    // Contacts go out only after both worlds have stepped, so a 3D callback already finds the 2D
    // world moved.
    physics_->dispatchContacts();
    physics2d_->dispatchContacts();
    clock_.leaveFixedStep();
  }

  scene_->update();
  tweens_->update();
  ads_->update(realDt);
  routines_.resumeFramePhase();
  scene_->lateUpdate();
  if (drawHook) drawHook();
  routines_.resumeEndOfFramePhase();
  // Destroyed objects are flushed only after the drawing and the end-of-frame routines have run.
  scene_->flushDestroyed(clock_.time());
  input_.endFrame();
}

void Engine::runFrames(int frames, double realDt) {
  for (int i = 0; i < frames && !quitRequested_; ++i) frame(realDt);
}

void Engine::runSeconds(double realSeconds, double realDt) {
  // The small slack absorbs rounding: sixty frames of 1/60 s may add up to just under 1.0, which
  // would otherwise cost a 61st frame.
  const double end = clock_.realTime() + realSeconds - 1e-9;
  while (clock_.realTime() < end && !quitRequested_) frame(realDt);
}

bool Engine::runUntil(const std::function<bool()>& done, double maxRealSeconds, double realDt) {
  const double end = clock_.realTime() + maxRealSeconds;
  // Asked before the first frame and again after the last, so a condition met on the very frame
  // that reaches the limit still returns true.
  while (!done()) {
    if (clock_.realTime() >= end || quitRequested_) return false;
    frame(realDt);
  }
  return true;
}

}  // namespace tv
