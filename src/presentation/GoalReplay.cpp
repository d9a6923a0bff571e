/*
 * Records the pose of the bodies at each fixed step and plays a past stretch of them back while
 * the game clock stands at time scale 0. fixedUpdate() feeds buffer_, goalScored() marks the next
 * recorded step as the goal's moment, and play() or playClip() pick a span and hand it to begin().
 * From there update() moves shownTime_ along the span until finish() undoes what begin() changed.
 * A match's goal and a saved clip take the same path: fromClip_ tells source() which buffer to
 * sample, so it is set before begin(). start() sizes the buffers from bodies, which must be filled
 * before it.
 */
#include "presentation/GoalReplay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio.h"

#include "ball/ballStart.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics3d.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "players/PlayerController2.h"
#include "presentation/FPSDisplay.h"

namespace tv {

namespace {
constexpr float kCameraRate = 3.0f;  // the replay camera follows the ball a little behind it
}

void GoalReplay::start() {
  // One pose more than there are intervals: 6 s at a 0.02 s step is 300 intervals and 301 poses.
  // The small subtraction keeps a quotient such as 300.0000001 from being rounded up to 301
  // intervals.
  const auto steps = static_cast<std::size_t>(
      std::ceil(recordSeconds / engine().clock().fixedDeltaTime() - 1e-6) + 1);
  buffer_.allocate(bodies.size(), steps);
  shown_.assign(bodies.size(), RecordedPose{});
  deciding_.assign(bodies.size(), RecordedPose{});
  heldBackEnabled_.assign(heldBack.size(), true);
  playSpeed_ = speed;
  engine().oneShotHeard = [this](const AudioClip& clip, float volume) {
    if (playing_) return;  // the replay's own clicks are not play
    // Stamped with the same clock as the recorded steps, so clipOfGoal() can compare and subtract
    // the two directly.
    heard_.push_back({engine().clock().time(), clip.name, volume});
    while (heard_.size() > keptSounds) heard_.pop_front();
  };
  if (ballShadow) shadows_.push_back({ballShadow, 0, nullptr});
  for (PlayerController2* pc : players) {
    const auto* root = pc->gameObject().getComponent<Rigidbody>();
    // The shadow follows the player's root body by its index in bodies; a player whose root is not
    // recorded gets no entry.
    const auto at = std::find(bodies.begin(), bodies.end(), root);
    if (at != bodies.end())
      shadows_.push_back({nullptr, static_cast<std::size_t>(at - bodies.begin()), pc});
  }
}

// The callback holds this object's pointer, so it must be gone before the object is.
void GoalReplay::onDestroy() { engine().oneShotHeard = nullptr; }

bool GoalReplay::invoke(std::string_view operation) {
  return invokeFrom<GoalReplay>(*this, operation, {{"skipReplay", &GoalReplay::skipReplay}});
}

void GoalReplay::fixedUpdate() { recordStep(); }

void GoalReplay::recordStep() {
  const double now = engine().clock().time();
  RecordedPose* slot = buffer_.push(now);
  // Without a slot a pending goal stays pending and is taken by the next step that is recorded.
  if (!slot) return;
  for (std::size_t i = 0; i < bodies.size(); ++i)
    slot[i] = {bodies[i]->position(), bodies[i]->rotation()};
  if (!goalPending_) return;
  // The trigger reported the goal after the last step: this pose is the first with the ball in.
  goalPending_ = false;
  goalTime_ = now;
  if (pendingDeciding_) {
    // Copied out because the buffer keeps only the last seconds, while this moment is wanted after
    // the match.
    std::copy(slot, slot + bodies.size(), deciding_.begin());
    decidingRecorded_ = true;
    decidingSideRed_ = redScored_;
    ++decidingCount_;
  }
}

void GoalReplay::goalScored(bool redScored, bool deciding) {
  goalPending_ = true;
  pendingDeciding_ = deciding;
  redScored_ = redScored;
}

bool GoalReplay::play() {
  // A goal whose step is not recorded yet has nothing to show for another step.
  if (playing_ || goalPending_ || goalTime_ < 0.0 || buffer_.size() < 2) return false;
  fromClip_ = false;
  // The span is cut to what is recorded. With a goal at 10.0 s, a lead of 2 s and a tail of 1 s it
  // is 8.0 to 11.0; if the newest step is at 10.4, it ends there.
  return begin(std::max(goalTime_ - leadSeconds, buffer_.oldestTime()),
               std::min(goalTime_ + tailSeconds, buffer_.newestTime()), speed);
}

bool GoalReplay::loadClip(const GoalClip& clip) {
  if (playing_ || clip.bodies != bodies.size() || clip.steps() < 2) return false;
  clip_.allocate(clip.bodies, clip.steps());
  for (std::size_t i = 0; i < clip.steps(); ++i) {
    // Clip times count from 0, not from the match's clock: with steps of 0.04 s, step 50 lies at
    // 2.0 s.
    RecordedPose* slot = clip_.push(static_cast<double>(i) * clip.stepSeconds);
    std::copy(clip.step(i), clip.step(i) + clip.bodies, slot);
  }
  clipRedSide_ = clip.redScored;
  return true;
}

void GoalReplay::showClipAt(double time, float dt, bool snapCamera) {
  if (clip_.empty()) return;
  clip_.sample(std::clamp(time, clip_.oldestTime(), clip_.newestTime()), shown_.data());
  show(shown_.data(), clipRedSide_, snapCamera, dt);
}

bool GoalReplay::playClip(const GoalClip& clip, float atSpeed) {
  if (!loadClip(clip)) return false;
  fromClip_ = true;
  return begin(clip_.oldestTime(), clip_.newestTime(), atSpeed);
}

std::optional<GoalClip> GoalReplay::clipOfGoal() const {
  if (goalPending_ || goalTime_ < 0.0 || buffer_.size() < 2) return std::nullopt;
  // While the match's goal replays, the clip covers the very span on show. During a saved clip's
  // replay from_ and to_ are that clip's times, so the span is worked out from the goal as in
  // play().
  const double from =
      playing_ && !fromClip_ ? from_ : std::max(goalTime_ - leadSeconds, buffer_.oldestTime());
  const double to =
      playing_ && !fromClip_ ? to_ : std::min(goalTime_ + tailSeconds, buffer_.newestTime());
  GoalClip c;
  c.bodies = bodies.size();
  const std::size_t every = std::max<std::size_t>(clipEvery, 1);
  // Keeping every second step of 0.02 s leaves 0.04 s between the clip's steps.
  c.stepSeconds = static_cast<float>(engine().clock().fixedDeltaTime() * every);
  c.redScored = redScored_;
  // The 1e-9 margins keep a step that lies exactly on a bound from being lost to rounding.
  const std::size_t first = buffer_.firstAtOrAfter(from - 1e-9);
  const double start = buffer_.timeAt(first);
  for (std::size_t i = first; i < buffer_.size() && buffer_.timeAt(i) <= to + 1e-9; i += every)
    c.poses.insert(c.poses.end(), buffer_.posesAt(i), buffer_.posesAt(i) + bodies.size());
  if (c.steps() < 2) return std::nullopt;
  // Measured from the first kept step, not from the lead's start. The goal's own step may be one
  // of those left out, so this need not be a multiple of stepSeconds.
  c.goalAt = static_cast<float>(goalTime_ - start);
  for (const Heard& h : heard_)
    if (h.time >= start - 1e-9 && h.time <= to + 1e-9)
      c.sounds.push_back({static_cast<float>(h.time - start), h.clip, h.volume});
  return c;
}

bool GoalReplay::begin(double from, double to, float atSpeed) {
  from_ = from;
  to_ = to;
  // Refused before the clock, the panels or the held-back components are touched; update() later
  // divides by this length.
  if (to_ <= from_) return false;
  playing_ = true;
  playSpeed_ = atSpeed;
  shownTime_ = from_;
  if (auto* l = speedLabel ? speedLabel->getComponent<Label>() : nullptr)
    l->text = atSpeed < 0.99f ? "HALF SPEED" : "FULL SPEED";
  if (saveButton) saveButton->setActive(!fromClip_);

  // The match stands still: no physics step and no game-time wait until the replay ends.
  Clock& clock = engine().clock();
  savedTimeScale_ = clock.timeScale();
  clock.setTimeScale(0.0f);
  for (std::size_t i = 0; i < heldBack.size(); ++i) {
    // The earlier state is remembered so that finish() does not switch on a component that was
    // already off.
    heldBackEnabled_[i] = heldBack[i]->enabled();
    heldBack[i]->setEnabled(false);
  }
  if (auto* w = matchUi ? matchUi->getComponent<Widget>() : nullptr) {
    savedUiAlpha_ = w->alpha;
    w->alpha = 0.0f;  // out of sight, and no button under it takes a press
  }
  if (replayPanel) {
    replayPanel->setActive(true);
    if (auto* w = replayPanel->getComponent<Widget>()) w->alpha = 0.0f;
    engine().tweens().uiAlpha(*replayPanel, 1.0f, 0.15f);
  }
  source().sample(shownTime_, shown_.data());
  show(shown_.data(), fromClip_ ? clipRedSide_ : redScored_, true, 0.0f);
  logLine("goal replay: " + std::to_string(to_ - from_) + " s of play at " +
          std::to_string(playSpeed_) + " speed");
  return true;
}

void GoalReplay::update() {
  if (!playing_) return;
  if (engine().input().getKeyDown(Key::Escape)) {
    skipReplay();  // the back key skips, as the button does
    return;
  }
  // Unscaled time, since the scaled clock stands still: a 16 ms frame at half speed moves the play
  // on by 8 ms.
  const float dt = engine().clock().unscaledDeltaTime() * playSpeed_;
  shownTime_ = std::min(shownTime_ + dt, to_);
  source().sample(shownTime_, shown_.data());
  show(shown_.data(), fromClip_ ? clipRedSide_ : redScored_, false, dt);
  if (progressBar) {
    const float share = static_cast<float>((shownTime_ - from_) / (to_ - from_));
    if (auto* w = progressBar->getComponent<Widget>()) {
      // The bar is placed by its centre, so it shifts as it grows to hold its left edge. At a
      // share of 0.25 of 1280 it is 320 wide and centred at -480, its left edge at -640.
      w->size.x = progressWidth * share;
      progressBar->transform().setLocalPosition(
          {(share - 1.0f) * progressWidth * 0.5f, progressBar->transform().localPosition().y, 0});
    }
  }
  if (shownTime_ >= to_) finish();
}

void GoalReplay::lateUpdate() {
  // The ball and the bodies put their shadows under their live poses each frame; put them back
  // under the replayed ones before the frame is drawn.
  if (playing_) placeShadows(shown_.data());
}

void GoalReplay::placeShadows(const RecordedPose* poses) {
  for (Shadow& s : shadows_) {
    // Looked up each time, as the owner can switch its shadow off or change it during the replay.
    if (s.owner) s.object = s.owner->shadowFollowEnabled ? s.owner->shadowProjector : nullptr;
    if (!s.object) continue;
    const Vec3 at = poses[s.body].position;
    s.object->transform().setPosition(
        s.owner ? PlayerController2::shadowSpot(at, s.owner->shadowProjectorFollowVector)
                : ballStart::shadowSpot(at));
  }
}

void GoalReplay::skipReplay() {
  if (playing_) finish();
}

void GoalReplay::finish() {
  // Cleared first, and onFinished called last, so the listener finds the replay over and the
  // clock, panels and components restored.
  playing_ = false;
  showLivePoses();
  if (replayPanel) replayPanel->setActive(false);
  if (auto* w = matchUi ? matchUi->getComponent<Widget>() : nullptr) w->alpha = savedUiAlpha_;
  for (std::size_t i = 0; i < heldBack.size(); ++i) heldBack[i]->setEnabled(heldBackEnabled_[i]);
  engine().clock().setTimeScale(savedTimeScale_);
  logLine("goal replay: the match goes on");
  fromClip_ = false;
  if (onFinished) onFinished();
}

void GoalReplay::show(const RecordedPose* poses, bool redSide, bool snapCamera, float dt) {
  // Only the first call of a showing saves the shadows' places; later calls would save replayed
  // ones instead of the live ones.
  if (!showing_) {
    for (Shadow& s : shadows_) {
      if (s.owner) s.object = s.owner->shadowFollowEnabled ? s.owner->shadowProjector : nullptr;
      if (s.object) s.saved = s.object->transform().position();
    }
  }
  showing_ = true;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    bodies[i]->showPose = true;
    bodies[i]->shownPosition = poses[i].position;
    bodies[i]->shownRotation = poses[i].rotation;
  }
  placeShadows(poses);
  if (!bodies.empty()) aimCamera(poses[0].position, redSide, snapCamera, dt);
}

void GoalReplay::aimCamera(Vec3 ball, bool redSide, bool snap, float dt) {
  if (!replayCamera) return;
  if (auto* cam = replayCamera->getComponent<Camera>()) cam->setEnabled(true);
  const FPSDisplay::Target t = FPSDisplay::touchlineTarget(ball, redSide, kCameraRate);
  Transform& tr = replayCamera->transform();
  const Quat to = quatFromEuler(t.euler);
  if (snap) {
    tr.setPosition(t.position);
    tr.setRotation(to);
    return;
  }
  // The camera covers a share of the remaining way: 0.01 s at a rate of 3 is 3 %. The clamp stops
  // a long frame from carrying it past the target.
  const float k = std::clamp(dt * t.rate, 0.0f, 1.0f);
  const Vec3 p = tr.position();
  tr.setPosition(p + (t.position - p) * k);
  Quat from = tr.rotation();
  Quat target = to;
  if (glm::dot(from, target) < 0.0f) target = -target;  // the short way round
  tr.setRotation(glm::normalize(from * (1.0f - k) + target * k));
}

void GoalReplay::showLivePoses() {
  for (Rigidbody* rb : bodies) rb->showPose = false;
  if (replayCamera)
    if (auto* cam = replayCamera->getComponent<Camera>()) cam->setEnabled(false);
  // Without a showing the saved places are stale, so calling this at other times must not move the
  // shadows.
  if (showing_)
    for (const Shadow& s : shadows_)
      if (s.object) s.object->transform().setPosition(s.saved);
  showing_ = false;
}

bool GoalReplay::showDecidingMoment() {
  if (!decidingRecorded_) return false;
  // playing_ stays false, so nothing ends this showing by itself; the caller does with
  // showLivePoses().
  show(deciding_.data(), decidingSideRed_, true, 0.0f);
  return true;
}

}  // namespace tv
