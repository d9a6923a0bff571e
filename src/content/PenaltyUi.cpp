/*
 * Loads the penalty shoot-out's tuning from a data file and builds its component and screens.
 * loadPenaltyTuning reads each value with the range it must lie in; buildPenaltyUi takes the
 * result, adds a PenaltyShootout to the ball and creates three panels under "UI Root": the choice
 * of players, the display during the kicks and the end. The tuning has to be loaded first because
 * the strips and the power bar are sized from it. The parts are not handed over as pointers, so
 * their names matter to whatever drives them. All three panels are left inactive.
 */
#include "content/PenaltyUi.h"

#include <string>

#include "content/DataFile.h"
#include "content/Goals.h"
#include "content/MatchUi.h"
#include "content/UiParts.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tv {

namespace {

using datafile::Entry;
using datafile::within;
using namespace uiparts;

constexpr float kStripScale = 100.0f;  // canvas units per metre across the mouth, as the shoot-out
// Dots per side: five for the regular kicks and three more for sudden death.
constexpr int kDots = 8;
const Color kGoldText{1.0f, 0.84f, 0.3f, 1.0f};

// Reads one difficulty level. Spreads, power and the read chance are limited to 0 to 1;
// takerAimWindow is a pair of numbers, both held to the same range.
PenaltyLevel readLevel(const Entry& e) {
  PenaltyLevel l;
  l.takerTimingSpread = e.value("takerTimingSpread").number(within(0.0, 1.0));
  l.takerHoldSpread = e.value("takerHoldSpread").number(within(0.0, 1.0));
  l.takerPower = e.value("takerPower").number(within(0.0, 1.0));
  l.takerAimWindow = e.value("takerAimWindow").window(within(0.0, 3.0));
  l.keeperReadChance = e.value("keeperReadChance").number(within(0.0, 1.0));
  l.keeperReaction = e.value("keeperReaction").number(within(0.0, 2.0));
  l.keeperHoldSpread = e.value("keeperHoldSpread").number(within(0.0, 1.0));
  return l;
}

}  // namespace

PenaltyTuning loadPenaltyTuning(const std::filesystem::path& file) {
  PenaltyTuning t;
  // The reader gets the file's root entry and fills t by reference, so the tuning is complete only
  // once readFile has returned.
  datafile::readFile(file, [&](const Entry& root) {
    const Entry place = root["place"];
    // Inside the half and in front of the goal: the ball must be struck towards the mouth.
    t.spotFromLine = place.value("spotFromLine").number(within(1.0, 8.0));
    t.takerBehind = place.value("takerBehind").number(within(0.3, 2.0));
    t.keeperFromLine = place.value("keeperFromLine").number(within(0.0, 1.5));
    t.benchX = place.value("benchX").number(within(0.0, 2.8));  // inside the touchlines
    const Entry shot = root["shot"];
    t.markerHalfWidth = shot.value("markerHalfWidth").number(within(0.5, 3.0));
    t.markerPeriod = shot.value("markerPeriod").number(within(0.2, 10.0));
    t.fullPowerHold = shot.value("fullPowerHold").number(within(0.1, 5.0));
    // Up to the ball's cap along the pitch: a faster shot would be cut back on its first step.
    t.shotSpeed = shot.value("shotSpeed").window(within(1.0, 12.5));
    // The power bar divides by the width of this window, so its two ends must differ, and the
    // mouth height should lie between them for the red part to fit the bar.
    t.aimHeight = shot.value("aimHeight").window(within(0.0, 10.0));
    const Entry dive = root["dive"];
    t.gloveHalfWidth = dive.value("gloveHalfWidth").number(within(0.1, 3.0));
    t.glovePeriod = dive.value("glovePeriod").number(within(0.1, 10.0));
    t.fullReachHold = dive.value("fullReachHold").number(within(0.05, 5.0));
    t.reach = dive.value("reach").window(within(0.0, 3.0));
    t.diveSeconds = dive.value("diveSeconds").number(within(0.05, 2.0));
    t.diveLift = dive.value("diveLift").number(within(0.0, 10.0));
    const Entry timing = root["timing"];
    t.readySeconds = timing.value("readySeconds").number(within(0.0, 10.0));
    t.shotClock = timing.value("shotClock").number(within(1.0, 60.0));
    t.settleSeconds = timing.value("settleSeconds").number(within(0.5, 10.0));
    t.bannerSeconds = timing.value("bannerSeconds").number(within(0.1, 10.0));
    t.kicksEach = timing.value("kicksEach").integer(within(1, 5));  // the row has five dots
    t.goldForWin = timing.value("goldForWin").integer(within(0, 100000));
    const Entry levels = root["levels"];
    levels.count(3);
    // In the order the match settings name them, so a level is found by its place.
    static const char* const kNames[3] = {"EASY", "NORMAL", "HARD"};
    for (size_t i = 0; i < 3; ++i) {
      // Each place accepts a single name, so a file with the levels in another order does not
      // match. levels[0] is EASY, levels[1] NORMAL and levels[2] HARD.
      levels.item(i).value("name").oneOf({kNames[i]});
      t.levels[i] = readLevel(levels.item(i));
    }
  });
  return t;
}

void buildPenaltyUi(Scene& scene, GameObject& ball, const PenaltyTuning& tuning) {
  auto& shootout = ball.addComponent<PenaltyShootout>();
  shootout.tuning = tuning;
  // The goal's measures come from GoalFrame, as do those of the aim strip and the power bar below,
  // so the kicks and their display follow the same goal.
  shootout.goalLineZ = GoalFrame::kLineZ;
  shootout.mouthHeight = GoalFrame::kMouthHeight;
  shootout.mouthHalfWidth = GoalFrame::kMouthHalfWidth;
  GameObject& root = scene.requireIncludingInactive("UI Root");

  // The choice before the first kick.
  GameObject& choose = panel(scene, "penaltyStartPanel", &root);
  choose.getComponent<Panel>()->depth = 3;
  backdrop(scene, "penaltyStartPlate", &choose, {0, 10, 0}, {680, 440}, kDark, 28);
  label(scene, "penaltyStartTitle", &choose, {0, 175, 0}, "PENALTY SHOOT-OUT", 48, kGoldText);
  label(scene, "penaltyStartRules", &choose, {0, 112, 0},
        "Five kicks each, then sudden death. One button a side.", 24, Color(1, 1, 1, 0.9f), 620);
  // The shoot-out's buttons find their target by the name "SoccerBall", so the ball passed in has
  // to carry that name for them to reach the component added above.
  button(scene, "penaltyOnePlayerButton", &choose, {-150, 20, 0}, {260, 90}, "SoccerBall",
         "onePlayerStart", {kBlue, "1 PLAYER", 34});
  // A plain caption for the key; it binds nothing itself.
  label(scene, "penaltyOnePlayerKey", &choose, {-150, -40, 0}, "1", 22, Color(1, 1, 1, 0.75f));
  button(scene, "penaltyTwoPlayersButton", &choose, {150, 20, 0}, {260, 90}, "SoccerBall",
         "twoPlayersStart", {kRed, "2 PLAYERS", 34});
  label(scene, "penaltyTwoPlayersKey", &choose, {150, -40, 0}, "2", 22, Color(1, 1, 1, 0.75f));
  label(scene, "penaltyStartHelp", &choose, {0, -100, 0},
        "Shoot: press as the marker crosses your spot, hold for power (too long goes over).\n"
        "Keep: press when the glove points your way, hold to reach, let go to dive.",
        20, Color(1, 1, 1, 0.85f), 640);
  label(scene, "penaltyLevelText", &choose, {0, -170, 0}, "COMPUTER: NORMAL", 22,
        Color(1, 1, 1, 0.7f));
  choose.setActive(false);

  // Over the pitch while the kicks are taken.
  GameObject& hud = panel(scene, "penaltyHud", &root);
  hud.getComponent<Panel>()->depth = 2;
  backdrop(scene, "penaltyTallyPlate", &hud, {0, 272, 0}, {720, 120}, kDark, 22);
  label(scene, "penaltyNameBlue", &hud, {-230, 300, 0}, "YOU", 32, kBlueText);
  label(scene, "penaltyNameRed", &hud, {230, 300, 0}, "CPU", 32, kRedText);
  label(scene, "penaltyScore", &hud, {0, 290, 0}, "0 - 0", 56);
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < kDots; ++i) {
      // Dots are 30 apart around the side's centre. For blue, dot 0 is at -230 - 105 = -335, dot 4
      // at -215 and dot 5 at -185 + 8 = -177, so the step there is 38 and not 30.
      const float x = (side == 0 ? -230.0f : 230.0f) + (static_cast<float>(i) - 3.5f) * 30.0f +
                      (i >= 5 ? 8.0f : 0.0f);  // a gap before the sudden-death dots
      GameObject& dot = backdrop(
          scene, std::string(side == 0 ? "penaltyDotBlue" : "penaltyDotRed") + std::to_string(i),
          &hud, {x, 250, 0}, {20, 20}, Color(1, 1, 1, 0.25f), 10);
      // Only the five regular dots show at first; the sudden-death dots exist already and just
      // need activating.
      dot.setActive(i < 5);
    }
  }
  GameObject& sudden = label(scene, "penaltySuddenDeath", &hud, {0, 196, 0}, "SUDDEN DEATH", 30,
                             Color(1.0f, 0.45f, 0.35f, 1.0f));
  sudden.setActive(false);
  label(scene, "penaltyPrompt", &hud, {0, -132, 0}, "", 24, Color(1, 1, 1, 0.95f), 700);
  GameObject& banner = label(scene, "penaltyBanner", &hud, {0, 80, 0}, "", 96, kGoldText);
  banner.setActive(false);
  // The aim strip: the goal mouth seen from the taker, the posts marked, the marker sweeping.
  const float mouth = GoalFrame::kMouthHalfWidth * kStripScale;
  // As wide as the marker's whole sweep plus 12 at each end. With a half width of 2 metres the
  // strip is 424 wide; the marker's centre reaches 200 and its edge 207, still inside 212.
  GameObject& aim = backdrop(scene, "penaltyAimStrip", &hud, {0, -200, 0},
                             {2.0f * tuning.markerHalfWidth * kStripScale + 24, 40}, kDark, 12);
  backdrop(scene, "penaltyAimMouth", &aim, {0, 0, 0}, {2.0f * mouth, 28},
           Color(0.3f, 0.8f, 0.4f, 0.45f), 6);
  for (float s : {-1.0f, 1.0f})
    backdrop(scene, s < 0 ? "penaltyAimPostLeft" : "penaltyAimPostRight", &aim, {s * mouth, 0, 0},
             {6, 40}, Color(1, 1, 1, 0.95f));
  backdrop(scene, "penaltyAimMarker", &aim, {0, 0, 0}, {14, 52}, Color(1.0f, 0.85f, 0.2f, 1.0f), 4);
  label(scene, "penaltyAimLabel", &aim, {-(tuning.markerHalfWidth * kStripScale) - 60, 0, 0}, "AIM",
        22, Color(1, 1, 1, 0.85f));
  // The power bar under it: past the mark the ball goes over the bar.
  GameObject& bar = backdrop(scene, "penaltyPowerBar", &hud, {0, -240, 0}, {kPowerBarWidth, 18},
                             Color(0, 0, 0, 0.5f), 8);
  // The share of the bar at which the aim height reaches the crossbar, taking height to grow
  // evenly along the bar. With a mouth 2 high and a window from 0 to 2.5, say, it is 0.8.
  const float overShare =
      (GoalFrame::kMouthHeight - tuning.aimHeight.x) / (tuning.aimHeight.y - tuning.aimHeight.x);
  // The first term is where the red part begins, measured from the bar's middle, and the second
  // adds half its width because a backdrop is placed by its centre. At a share of 0.8 it begins at
  // 0.3 of the bar's width, is 0.2 wide and so ends at 0.5, the bar's right end.
  backdrop(scene, "penaltyPowerOver", &bar,
           {kPowerBarWidth * (overShare - 0.5f) + kPowerBarWidth * (1.0f - overShare) * 0.5f, 0, 0},
           {kPowerBarWidth * (1.0f - overShare), 18}, Color(0.9f, 0.25f, 0.2f, 0.45f), 8);
  backdrop(scene, "penaltyPowerFill", &bar, {0, 0, 0}, {kPowerBarWidth, 14},
           Color(1.0f, 0.85f, 0.2f, 0.95f), 7);
  label(scene, "penaltyPowerLabel", &bar, {-kPowerBarWidth * 0.5f - 60, 0, 0}, "POWER", 20,
        Color(1, 1, 1, 0.85f));
  // The keeper's glove: which side it points to at the press is the side of the dive.
  GameObject& glove = backdrop(scene, "penaltyGloveStrip", &hud, {0, -280, 0},
                               {2.0f * tuning.reach.y * kStripScale + 24, 34}, kDark, 12);
  backdrop(scene, "penaltyGloveMiddle", &glove, {0, 0, 0}, {4, 34}, Color(1, 1, 1, 0.6f));
  backdrop(scene, "penaltyGloveMarker", &glove, {0, 0, 0}, {34, 34}, Color(0.6f, 0.85f, 1.0f, 1.0f),
           17);
  label(scene, "penaltyGloveLabel", &glove, {-(tuning.reach.y * kStripScale) - 60, 0, 0}, "DIVE",
        22, Color(1, 1, 1, 0.85f));
  // Red's own button when two play on one device; its keys reach it as a match's do.
  GameObject& red = panel(scene, "penaltyRedControls", &hud);
  GameObject& rb = scene.create("penaltyRedButton", &red);
  rb.transform().setLocalPosition({490, -245, 0});
  auto& b = rb.addComponent<Button>();
  b.size = {280, 200};
  b.targetObject = "SoccerBall";
  // Press and release are separate operations because the length of the hold counts, for the power
  // of a shot and for the reach of a dive.
  b.pressOperation = "redHold";
  b.releaseOperation = "redRelease";
  Color c = kRed;
  c.a = 0.58f;
  b.color = c;
  b.cornerRadius = 42.0f;
  auto& slot = rb.addComponent<ControlSlot>();
  slot.side = 1;
  label(scene, "penaltyRedButtonText", &rb, {0, 22, 0}, "KICK", 44);
  label(scene, "penaltyRedButtonKeys", &rb, {0, -38, 0}, "J / L / ENTER", 22,
        Color(1, 1, 1, 0.85f));
  // Red's controls and the whole display are switched off separately, so a game for two has to
  // activate both.
  red.setActive(false);
  hud.setActive(false);

  // The end: who won, the tally, the gold, and the two ways on.
  GameObject& end = panel(scene, "penaltyEndPanel", &root);
  end.getComponent<Panel>()->depth = 3;
  backdrop(scene, "penaltyEndPlate", &end, {0, 0, 0}, {600, 360}, kDark, 28);
  label(scene, "penaltyEndTitle", &end, {0, 110, 0}, "", 64, kGoldText);
  label(scene, "penaltyEndScore", &end, {0, 40, 0}, "", 34);
  label(scene, "penaltyEndGold", &end, {0, -14, 0}, "", 30, kGoldText);
  // Both ways on return to the ball's component, as the start buttons do; the R and M beneath them
  // are captions only.
  button(scene, "penaltyRematchButton", &end, {-130, -110, 0}, {220, 84}, "SoccerBall", "rematch",
         {kGreen, "REMATCH", 32});
  label(scene, "penaltyRematchKey", &end, {-130, -166, 0}, "R", 22, Color(1, 1, 1, 0.75f));
  button(scene, "penaltyMenuButton", &end, {130, -110, 0}, {220, 84}, "SoccerBall", "toMenu",
         {kSlate, "MENU", 32});
  label(scene, "penaltyMenuKey", &end, {130, -166, 0}, "M", 22, Color(1, 1, 1, 0.75f));
  end.setActive(false);
}

}  // namespace tv
