#pragma once
// The timed-reward panel: the time left on the countdown, then a claim button once it has run
// out. A claim pays the timed prize through the main menu's claim sequence and starts the
// countdown again.
#include "platform/component.h"

namespace tv {

class GameObject;
class TimedRewards;

class TimedRewardsInterface : public ComponentT<TimedRewardsInterface> {
 public:
  GameObject* btnClaim = nullptr;
  GameObject* txtTimer = nullptr;
  GameObject* panelReward = nullptr;  // announces a claimed prize
  GameObject* txtReward = nullptr;    // its label
  int prize = 0;                      // gold of one timed prize; the scene sets it

  void onEnable() override;
  void update() override;
  bool invoke(std::string_view operation) override;

  void OnClaimClick();
  void OnCanClaim();
  void Reset();

 private:
  TimedRewards* rule() const;
  void setClaimable(bool on);
};

}  // namespace tv
