#pragma once
// The daily prize: one prize a day in a fixed sequence of days, claimed on a clock of its own
// that starts from the device's local time and runs on game time (so it stands still while the
// game is paused). A claim is handed to the main menu's claim sequence, which pays it.
#include <functional>
#include <vector>

#include "economy/StoredMoment.h"
#include "platform/component.h"
#include "platform/wallclock.h"

namespace tv {

class DailyRewards : public ComponentT<DailyRewards> {
 public:
  std::vector<int> rewards;  // gold of day 1, 2, ...; the scene sets it
  DateTime timer;            // the component's clock
  DateTime lastRewardTime;   // the last accepted claim, as read back from the store
  int availableReward = 0;   // the day that may be claimed now (1-based), 0 for none
  int lastReward = 0;        // the last day claimed, 0 for none in the current sequence
  std::function<void(int)> onClaimPrize;
  std::function<void()> onPrizeAlreadyClaimed;
  float t = 0.0f;  // game seconds towards the next tick of the clock
  bool isInitialized = false;

  // The live instance, or null.
  static DailyRewards* instance();

  DailyRewards();
  DailyRewards(const DailyRewards&) = default;
  ~DailyRewards() override;

  void awake() override;
  void update() override;
  void onDestroy() override;

  void Initialize();
  void CheckRewards();
  void ClaimPrize(int day);
  void Reset();

 private:
  StoredMoment stored_;
};

}  // namespace tv
