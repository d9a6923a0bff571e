#include "content/RewardsUi.h"

#include <string>

#include "content/RewardsData.h"
#include "content/UiParts.h"
#include "economy/DailyRewardUI.h"
#include "economy/DailyRewards.h"
#include "economy/DailyRewardsInterface.h"
#include "economy/TimedRewards.h"
#include "economy/TimedRewardsInterface.h"
#include "match/MainScript.h"
#include "menu/MainMenuScript.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tv {

using namespace uiparts;

namespace {

const Color kGold{1.0f, 0.84f, 0.25f, 1.0f};
// Opaque: the menu never shows through the panel's content.
const Color kPlate{0.08f, 0.1f, 0.15f, 1.0f};
const Color kDayPlain{0.22f, 0.27f, 0.36f, 1.0f};
const Color kDayAvailable{0.16f, 0.62f, 0.3f, 1.0f};  // the one to claim stands out in green
const Color kDayClaimed{0.13f, 0.15f, 0.2f, 1.0f};    // taken days sink into the plate

// The template of one day: a tile with its day, a coin and its prize; a tick once it is taken.
GameObject& dayTemplate(Scene& scene, GameObject& layer) {
  GameObject& tile =
      backdrop(scene, "dailyRewardPrefab", &layer, Vec3(0.0f), {132, 176}, kDayPlain, 20);
  auto& ui = tile.addComponent<DailyRewardUI>();
  // The tile is its own background, so the state colours below are meant for the whole tile, not
  // for a child.
  ui.imgBackground = &tile;
  ui.txtDay = &label(scene, "txtDay", &tile, {0, 60, 0}, "Day", 26);
  sprite(scene, "dayCoin", &tile, {0, 4, 0}, {62, 62}, "gold1");
  ui.txtReward = &label(scene, "txtReward", &tile, {0, -56, 0}, "0", 32, kGold);
  GameObject& tick = sprite(scene, "imgClaimed", &tile, {0, 4, 0}, {78, 78}, "iconOn");
  tick.getComponent<Sprite>()->color = Color(0.45f, 0.95f, 0.55f, 1.0f);
  tick.setActive(false);
  ui.imgClaimed = &tick;
  ui.availableColor = kDayAvailable;
  ui.claimedColor = kDayClaimed;
  tile.setActive(false);  // only its copies show
  return tile;
}

void buildDailyPanel(Scene& scene, GameObject& layer) {
  GameObject& plate =
      backdrop(scene, "dailyRewardsPanel", &layer, {0, 58, 0}, {1140, 400}, kPlate, 28);
  label(scene, "dailyRewardsTitle", &plate, {0, 158, 0}, "DAILY REWARDS", 44, kGold);
  label(scene, "dailyRewardsHint", &plate, {0, 116, 0},
        "Come back every day: a missed day starts again at day 1", 22, Color(1, 1, 1, 0.75f));
  auto& ui = plate.addComponent<DailyRewardsInterface>();
  ui.dailyRewardsGroup = &panel(scene, "dailyRewardsGroup", &plate, {0, 4, 0});
  ui.entryStep = {150, 0, 0};  // 132-wide tiles with a gap: seven fill the plate
  ui.dailyRewardPrefab = &dayTemplate(scene, plate);
  ui.btnClaim = &button(scene, "dailyClaimButton", &plate, {0, -142, 0}, {300, 76},
                        "dailyRewardsPanel", "OnClaimClick", {kGreen, "CLAIM", 36});
  // After a claim the prize and the time to the next one show together: one line each, inside
  // the plate, clear of the tiles above and of the video offer on the right.
  ui.txtTimeDue = &label(scene, "dailyTimeDue", &plate, {-100, -166, 0}, "", 26, Color(1.0f), 800);
  ui.txtTimeDue->setActive(false);
  GameObject& reward = panel(scene, "dailyPanelReward", &plate, {-100, -118, 0});
  ui.txtReward = &label(scene, "dailyPanelRewardText", &reward, Vec3(0.0f), "", 30, kGold, 800);
  reward.setActive(false);
  ui.panelReward = &reward;
}

void buildTimedPanel(Scene& scene, GameObject& layer, const RewardsData& data) {
  GameObject& plate =
      backdrop(scene, "timedRewardsPanel", &layer, {0, -236, 0}, {1140, 112}, kPlate, 28);
  label(scene, "timedRewardsTitle", &plate, {-410, 16, 0}, "BONUS CHEST", 32, kGold);
  const std::string every = "every " + std::to_string(static_cast<int>(data.timedSeconds / 3600)) +
                            " hours: " + std::to_string(data.timedPrize) + " coins";
  label(scene, "timedRewardsHint", &plate, {-410, -22, 0}, every.c_str(), 22,
        Color(1, 1, 1, 0.75f));
  auto& ui = plate.addComponent<TimedRewardsInterface>();
  ui.prize = data.timedPrize;
  // The countdown and the prize of a claim share the middle: the prize above, the countdown below.
  ui.txtTimer = &label(scene, "timedTimerText", &plate, {-4, -18, 0}, "", 28, Color(1.0f), 540);
  const std::string claim = "CLAIM +" + std::to_string(data.timedPrize);
  ui.btnClaim = &button(scene, "timedClaimButton", &plate, {410, 0, 0}, {260, 76},
                        "timedRewardsPanel", "OnClaimClick", {kOrange, nullptr, 32});
  label(scene, "timedClaimButtonText", ui.btnClaim, Vec3(0.0f), claim.c_str(), 32);
  GameObject& reward = panel(scene, "timedPanelReward", &plate, {-4, 22, 0});
  ui.txtReward = &label(scene, "timedPanelRewardText", &reward, Vec3(0.0f), "", 26, kGold, 540);
  reward.setActive(false);
  ui.panelReward = &reward;
}

}  // namespace

void buildRewardsUi(Scene& scene, const RewardsData& data, MainScript& main) {
  GameObject& clocks = scene.create("RewardClocks");
  clocks.addComponent<DailyRewards>().rewards = data.daily;
  clocks.addComponent<TimedRewards>().maxTime = data.timedSeconds;

  GameObject& root = scene.requireIncludingInactive("UI Root");
  auto& menu = scene.requireIncludingInactive("MainMenuButtonsPanel").require<MainMenuScript>();

  // Under the coin bursts (depth 5), so the coins of a claim fly over it to the gold bar.
  GameObject& dim = panel(scene, "dailyRewPanel", &root, Vec3(0.0f), 0.0f);
  dim.getComponent<Panel>()->depth = 4;
  // The dimming takes every touch the panel's own buttons do not: nothing beneath is pressed,
  // also while a claim has faded the panel's buttons out.
  touchDim(scene, "dailyRewDim", &dim, {kCanvasWidth * 3.0f, kCanvasHeight * 3.0f},
           Color(0.0f, 0.0f, 0.0f, 0.62f));
  // While a claim plays the layer fades out and these tell the player what was won: one in the
  // middle, one under the gold bar where the coins land.
  menu.dailyrewLabelAmounthtext1 =
      &label(scene, "dailyrewLabelAmounthtext1", &dim, {0, 40, 0}, "", 64);
  GameObject& nearBar = label(scene, "dailyrewLabelAmounthtext2", &dim, {480, 250, 0}, "", 24);
  nearBar.getComponent<Label>()->pinTop = true;
  menu.dailyrewLabelAmounthtext2 = &nearBar;

  GameObject& layer = panel(scene, "dailyRewardCanvas", &dim, Vec3(0.0f), 0.0f);
  layer.getComponent<Panel>()->interactable = false;
  // One plate behind both panels, the gap between them and the close button.
  backdrop(scene, "dailyRewardsBackPlate", &layer, {0, -12, 0}, {1184, 580},
           Color(0.04f, 0.05f, 0.08f, 1.0f), 32);
  buildDailyPanel(scene, layer);
  buildTimedPanel(scene, layer, data);
  button(scene, "dailyRewardsCloseButton", &layer, {548, 236, 0}, {72, 72}, "MainMenuButtonsPanel",
         "closeDailyFull", {kSlate, nullptr, 0, "iconOff"});
  menu.Canvas = &layer;

  layer.setActive(false);
  dim.setActive(false);
  main.dailyRewPanel = &dim;
  main.dailyRewPanelCanvas = &layer;
}

}  // namespace tv
