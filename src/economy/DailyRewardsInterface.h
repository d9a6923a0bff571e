#pragma once
// The daily-reward panel: one entry per day of the sequence, the claim button while a prize is
// due, and otherwise the time until the next one.
#include "platform/component.h"
#include "platform/math.h"

namespace tv {

class GameObject;
class DailyRewards;

class DailyRewardsInterface : public ComponentT<DailyRewardsInterface> {
 public:
  GameObject* dailyRewardPrefab = nullptr;  // the day-entry template, kept hidden
  GameObject* panelReward = nullptr;        // announces a claimed prize
  GameObject* txtReward = nullptr;          // its label
  GameObject* btnClaim = nullptr;
  GameObject* txtTimeDue = nullptr;         // the countdown label
  GameObject* dailyRewardsGroup = nullptr;  // holds the day entries
  Vec3 entryStep{0.0f};                     // from one day's entry to the next; the scene sets it

  void onEnable() override;
  void update() override;
  bool invoke(std::string_view operation) override;

  void UpdateUI();
  void OnClaimClick();
  void OnClaimPrize(int day);

 private:
  DailyRewards* rule() const;
};

}  // namespace tv
