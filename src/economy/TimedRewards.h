#pragma once
// The timed prize: ready whenever a countdown of fixed length has run out. The countdown runs on
// game time while the game runs and on the device clock while it is closed: its start is kept in
// the store, so a restart resumes it with the time away taken off.
#include <functional>

#include "economy/StoredMoment.h"
#include "platform/component.h"
#include "platform/wallclock.h"

namespace tv {

class TimedRewards : public ComponentT<TimedRewards> {
 public:
  DateTime lastRewardTime;  // the start of the countdown, as read back from the store
  double timer = 0.0;       // seconds left
  float maxTime = 0.0f;     // seconds of one countdown; the scene sets it
  std::function<void()> onCanClaim;
  bool canClaim = false;

  // The live instance, or null.
  static TimedRewards* instance();

  TimedRewards();
  TimedRewards(const TimedRewards&) = default;
  ~TimedRewards() override;

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  void InitializeTimer();
  void Claim();
  void Reset();

 private:
  void storeStart();
  StoredMoment stored_;
  DateTime written_;  // the start last written, so the store is not rewritten every frame
  bool everWritten_ = false;
};

}  // namespace tv
