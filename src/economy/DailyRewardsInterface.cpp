/*
 * Draws the daily-reward panel from the state of the live DailyRewards, which decides what may be
 * claimed. Opening the panel hooks up the claim callback, has the rule read the store again and
 * rebuilds the day entries. A claim click goes to the rule, which calls back to announce the prize
 * before the entries are rebuilt. While the countdown shows, each frame rewrites its text, and its
 * end leads to a fresh check and rebuild.
 */
#include "economy/DailyRewardsInterface.h"

#include <string>
#include <vector>

#include "economy/DailyRewardUI.h"
#include "economy/DailyRewards.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tv {

namespace {
constexpr double kDaySeconds = 24.0 * 3600.0;
}  // namespace

DailyRewards* DailyRewardsInterface::rule() const { return DailyRewards::instance(); }

bool DailyRewardsInterface::invoke(std::string_view op) {
  using I = DailyRewardsInterface;
  return invokeFrom<I>(*this, op, {{"OnClaimClick", &I::OnClaimClick}});
}

void DailyRewardsInterface::onEnable() {
  DailyRewards* r = rule();
  if (!r) return;
  r->onClaimPrize = [this](int day) { OnClaimPrize(day); };
  // Each opening shows the state of now, without the announcement of an earlier claim.
  if (panelReward) panelReward->setActive(false);
  r->CheckRewards();
  UpdateUI();
}

void DailyRewardsInterface::UpdateUI() {
  DailyRewards* r = rule();
  if (!r || !dailyRewardsGroup) return;
  Scene& s = scene();
  const std::vector<Transform*> old = dailyRewardsGroup->transform().children();
  for (Transform* t : old) {
    t->gameObject().setActive(false);  // out of sight now; removed at the end of the frame
    s.destroy(t->gameObject());
  }
  const int count = static_cast<int>(r->rewards.size());
  bool anyAvailable = false;
  for (int d = 1; d <= count && dailyRewardPrefab; ++d) {
    GameObject& entry =
        s.instantiate(*dailyRewardPrefab, Vec3(0.0f), identityQuat(), dailyRewardsGroup);
    // Centres the row on the group: with 7 days, day 1 sits at -3 steps, day 4 at 0 and day 7 at
    // +3.
    const float fromMiddle = static_cast<float>(d) - 0.5f * static_cast<float>(count + 1);
    entry.transform().setLocalPosition(entryStep * fromMiddle);
    entry.transform().setLocalScale(Vec3(1.0f));
    entry.setActive(true);
    auto* ui = entry.getComponent<DailyRewardUI>();
    if (!ui) continue;
    ui->day = d;
    ui->reward = r->rewards[static_cast<size_t>(d - 1)];
    ui->isAvailable = d == r->availableReward;
    ui->isClaimed = d <= r->lastReward;
    ui->Refresh();
    entry.setName("dailyReward" + std::to_string(d));  // after Refresh: it finds parts by name
    anyAvailable = anyAvailable || ui->isAvailable;
  }
  if (btnClaim) btnClaim->setActive(anyAvailable);
  if (txtTimeDue) txtTimeDue->setActive(!anyAvailable);
}

void DailyRewardsInterface::OnClaimClick() {
  DailyRewards* r = rule();
  if (!r) return;
  // ClaimPrize ends with CheckRewards, so after a paid claim availableReward is 0 and the rebuild
  // swaps the button for the countdown.
  r->ClaimPrize(r->availableReward);
  UpdateUI();
}

void DailyRewardsInterface::OnClaimPrize(int day) {
  DailyRewards* r = rule();
  if (!r || !panelReward || day < 1 || day > static_cast<int>(r->rewards.size())) return;
  panelReward->setActive(true);
  if (txtReward)
    if (auto* l = txtReward->getComponent<Label>())
      l->text = "You got " + std::to_string(r->rewards[static_cast<size_t>(day - 1)]) + " coins!";
}

void DailyRewardsInterface::update() {
  DailyRewards* r = rule();
  if (!r || !txtTimeDue || !txtTimeDue->activeInHierarchy()) return;
  // Claimed at 10:00 with the clock at 15:30: -19800 + 86400 leaves 66600 seconds, shown as
  // 18:30:00.
  const double remaining = r->lastRewardTime.secondsSince(r->timer) + kDaySeconds;
  if (remaining > 0.0) {
    if (auto* l = txtTimeDue->getComponent<Label>())
      l->text = "RETURN IN <color=#ffff00>" + hoursMinutesSeconds(remaining) +
                "</color> TO CLAIM YOUR REWARD.";
  } else {
    // At exactly 24 hours CheckRewards counts one full day and opens a prize, so the rebuild hides
    // the countdown and this branch stops running.
    r->CheckRewards();
    UpdateUI();
  }
}

}  // namespace tv
