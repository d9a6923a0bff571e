/*
 * Shows the TimedRewards countdown and turns a tap on its claim button into a payout. onEnable
 * hooks this panel to the countdown's onCanClaim and picks the view that fits its state; from then
 * on update writes the remaining time until the countdown reports that it has run out.
 * OnClaimClick restarts the countdown and hands the prize to MainMenuScript's claimclaim routine.
 * The panel keeps no claim state of its own: canClaim in TimedRewards decides.
 */
#include "economy/TimedRewardsInterface.h"

#include <string>

#include "economy/DailyRewardUI.h"
#include "economy/TimedRewards.h"
#include "menu/MainMenuScript.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tv {

namespace {

Label* labelOf(GameObject* o) { return o ? o->getComponent<Label>() : nullptr; }

}  // namespace

TimedRewards* TimedRewardsInterface::rule() const { return TimedRewards::instance(); }

bool TimedRewardsInterface::invoke(std::string_view op) {
  using I = TimedRewardsInterface;
  return invokeFrom<I>(*this, op, {{"OnClaimClick", &I::OnClaimClick}});
}

void TimedRewardsInterface::setClaimable(bool on) {
  if (!btnClaim) return;
  if (auto* b = btnClaim->getComponent<Button>()) {
    b->colliderEnabled = on;
    b->alpha = on ? 1.0f : 0.35f;  // a button that cannot be pressed yet looks it
  }
}

void TimedRewardsInterface::onEnable() {
  TimedRewards* r = rule();
  if (!r) return;
  r->onCanClaim = [this] { OnCanClaim(); };
  if (panelReward) panelReward->setActive(false);
  // The countdown may have run out before this panel was enabled, and its callback fires just once
  // per countdown, so the state is read here as well.
  if (r->canClaim)
    OnCanClaim();
  else
    Reset();
}

void TimedRewardsInterface::update() {
  TimedRewards* r = rule();
  // The countdown text is written only while the panel shows it, as the daily one is.
  if (!r || r->canClaim || !txtTimer || !txtTimer->activeInHierarchy()) return;
  if (Label* l = labelOf(txtTimer)) l->text = hoursMinutesSeconds(r->timer);
}

void TimedRewardsInterface::OnCanClaim() {
  setClaimable(true);
  if (Label* l = labelOf(txtTimer)) l->text = "You prize is ready to be claimed!";
}

void TimedRewardsInterface::Reset() {
  setClaimable(false);
  if (Label* l = labelOf(txtTimer)) l->text.clear();
}

void TimedRewardsInterface::OnClaimClick() {
  TimedRewards* r = rule();
  if (!r || !r->canClaim) return;  // a second tap of one claim finds the countdown running
  GameObject* menuObj = scene().findIncludingInactive("MainMenuButtonsPanel");
  MainMenuScript* menu = menuObj ? menuObj->getComponent<MainMenuScript>() : nullptr;
  // Tested before Claim, because Claim restarts the countdown: without a menu the prize stays
  // claimable and can be tapped again.
  if (!menu) {
    logLine("Timed reward not claimed: no main menu to pay it");
    return;
  }
  r->Claim();
  Reset();
  if (panelReward) panelReward->setActive(true);
  if (Label* l = labelOf(txtReward)) l->text = "You got " + std::to_string(prize) + " coins!";
  menu->startRoutine("claimclaim", menu->claimclaim(prize));
}

}  // namespace tv
