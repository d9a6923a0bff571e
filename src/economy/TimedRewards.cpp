#include "economy/TimedRewards.h"

#include <cmath>

#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace tv {

namespace {
// One per thread: a game runs its scenes on one thread, and the simulator's jobs each run their
// own matches, which must not find another job's clock.
thread_local TimedRewards* gInstance = nullptr;
// The stored start is brought up to date once it is this far off: a pause moves the start on,
// and a second is as fine as the countdown shows it.
constexpr double kRewriteSeconds = 1.0;
}  // namespace

TimedRewards* TimedRewards::instance() { return gInstance; }

TimedRewards::TimedRewards()
    : stored_(keys::TimedRewardsTime, "Timed reward", "the countdown starts afresh") {}

TimedRewards::~TimedRewards() {
  if (gInstance == this) gInstance = nullptr;
}

void TimedRewards::awake() {
  if (gInstance && gInstance != this) {
    scene().destroy(gameObject());  // one countdown for the whole run
    return;
  }
  gInstance = this;
}

void TimedRewards::onDestroy() {
  if (gInstance == this) gInstance = nullptr;
}

void TimedRewards::start() { InitializeTimer(); }

void TimedRewards::InitializeTimer() {
  const DateTime now = engine().wallClock().now();
  const std::optional<DateTime> started = stored_.read(engine().prefs(), now);
  if (!started) {
    timer = maxTime;
  } else {
    lastRewardTime = *started;
    timer = maxTime - now.secondsSince(lastRewardTime);
  }
  canClaim = false;
  everWritten_ = false;
}

void TimedRewards::storeStart() {
  const DateTime start = engine().wallClock().now().plusSeconds(timer - maxTime);
  if (everWritten_ && std::abs(start.secondsSince(written_)) < kRewriteSeconds) return;
  stored_.write(engine().prefs(), start);
  written_ = start;
  everWritten_ = true;
}

void TimedRewards::update() {
  if (canClaim) return;
  timer -= engine().clock().deltaTime();
  if (timer > 0.0) {
    storeStart();
  } else {
    canClaim = true;
    if (onCanClaim) onCanClaim();
  }
}

void TimedRewards::Claim() {
  const DateTime now = engine().wallClock().now();
  stored_.write(engine().prefs(), now);
  written_ = now;
  everWritten_ = true;
  timer = maxTime;
  canClaim = false;
}

void TimedRewards::Reset() {
  engine().prefs().remove(keys::TimedRewardsTime);
  canClaim = false;
  timer = maxTime;
  everWritten_ = false;
}

}  // namespace tv
