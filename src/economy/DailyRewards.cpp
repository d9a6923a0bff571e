#include "economy/DailyRewards.h"

#include <cmath>
#include <string>

#include "match/StoredKeys.h"
#include "menu/MainMenuScript.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace tv {

namespace {
// One per thread: a game runs its scenes on one thread, and the simulator's jobs each run their
// own matches, which must not find another job's clock.
thread_local DailyRewards* gInstance = nullptr;
}  // namespace

DailyRewards* DailyRewards::instance() { return gInstance; }

DailyRewards::DailyRewards()
    : stored_(keys::LastRewardTime, "Daily reward", "counted as nothing claimed yet") {}

DailyRewards::~DailyRewards() {
  if (gInstance == this) gInstance = nullptr;
}

void DailyRewards::awake() {
  if (gInstance && gInstance != this) {
    scene().destroy(gameObject());  // one daily clock for the whole run
    return;
  }
  gInstance = this;
}

void DailyRewards::onDestroy() {
  if (gInstance == this) gInstance = nullptr;
}

void DailyRewards::Initialize() {
  timer = engine().wallClock().now();
  t = 0.0f;
  isInitialized = true;
}

void DailyRewards::update() {
  if (!isInitialized) return;
  t += engine().clock().deltaTime();
  // The clock ticks in whole seconds; the rest of a frame carries over, so it keeps pace.
  while (t >= 1.0f) {
    timer = timer.plusSeconds(1.0);
    t -= 1.0f;
  }
}

void DailyRewards::CheckRewards() {
  if (!isInitialized) Initialize();
  Prefs& prefs = engine().prefs();
  lastReward = prefs.get(keys::LastReward);
  const std::optional<DateTime> last = stored_.read(prefs, timer);
  if (!last) {
    // Nothing claimed yet, or nothing that can be trusted: the sequence begins at day 1.
    availableReward = 1;
    lastReward = 0;
    return;
  }
  lastRewardTime = *last;
  const double hours = std::abs(timer.secondsSince(lastRewardTime)) / 3600.0;
  const auto days = static_cast<long long>(hours / 24.0);
  const int count = static_cast<int>(rewards.size());
  if (days == 0) {
    availableReward = 0;
  } else if (days == 1) {
    // A stored day beyond the sequence (a shorter list since) starts it over as well.
    if (lastReward >= count || lastReward < 0) {
      availableReward = 1;
      lastReward = 0;
    } else {
      availableReward = lastReward + 1;
    }
    logLine("Player can claim prize " + std::to_string(availableReward));
  } else {
    availableReward = 1;
    lastReward = 0;
    logLine("Prize reset ");
  }
}

void DailyRewards::ClaimPrize(int day) {
  const int count = static_cast<int>(rewards.size());
  if (day >= 1 && day <= count && day == availableReward) {
    const int amount = rewards[static_cast<size_t>(day - 1)];
    GameObject* menuObj = scene().findIncludingInactive("MainMenuButtonsPanel");
    MainMenuScript* menu = menuObj ? menuObj->getComponent<MainMenuScript>() : nullptr;
    if (!menu) {
      // Nobody could pay it: the claim stays open for when the menu is there.
      logLine("Reward [" + std::to_string(amount) + "] not claimed: no main menu to pay it");
    } else {
      if (onClaimPrize) onClaimPrize(day);
      menu->startRoutine("claimclaim", menu->claimclaim(amount));
      logLine("Reward [" + std::to_string(amount) + "] Claimed!");
      Prefs& prefs = engine().prefs();
      prefs.set(keys::LastReward, availableReward);
      stored_.write(prefs, timer);
    }
  } else if (lastReward < day) {
    logLine("Cannot Claim this reward! Can only claim reward #" + std::to_string(availableReward));
  } else {
    if (onPrizeAlreadyClaimed) onPrizeAlreadyClaimed();
    logLine("Reward already claimed. Try again tomorrow");
  }
  CheckRewards();
}

void DailyRewards::Reset() {
  Prefs& prefs = engine().prefs();
  prefs.remove(keys::LastReward);
  prefs.remove(keys::LastRewardTime);
}

}  // namespace tv
