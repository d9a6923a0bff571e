// The control layouts: the ten button panels of controlButtons, faded in and out by mode.
#include "match/MainScript.h"
#include "match/PenaltyShootout.h"
#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace tv {

// ---- Control layouts ----

void MainScript::layoutFade(int index, float alpha) {
  // The bound comes from the size of controlButtons while the fade goes by kControlLayoutNames, so
  // both lists must keep the same order: index 4 has to be the penalty panel in each. An index
  // outside 0 to size - 1 does nothing.
  if (index < 0 || index >= static_cast<int>(controlButtons.size())) return;
  controlButtons[static_cast<size_t>(index)]->setActive(
      true);  // fading out only makes it transparent
  uiAlphaByName(kControlLayoutNames[index], alpha, 0.1f);
}

void MainScript::oneplayer_onebuttonIn() {
  // This layout stays away during an online match. Its fade-out has no such test, so
  // allControlLayoutsOut can clear it in any mode.
  if (engine().prefs().get(keys::isMultiplayer_) != 0) return;
  layoutFade(0, 1.0f);
}
void MainScript::oneplayer_onebuttonOut() { layoutFade(0, 0.0f); }
void MainScript::twoplayers_onebuttonIn() { layoutFade(1, 1.0f); }
void MainScript::twoplayers_onebuttonOut() { layoutFade(1, 0.0f); }
void MainScript::oneplayer_twobuttonsIn() { layoutFade(2, 1.0f); }
void MainScript::oneplayer_twobuttonsOut() { layoutFade(2, 0.0f); }
void MainScript::twoplayers_twobuttonsIn() { layoutFade(3, 1.0f); }
void MainScript::twoplayers_twobuttonsOut() { layoutFade(3, 0.0f); }
void MainScript::penaltyMode_oneButtonIn() { layoutFade(4, 1.0f); }
void MainScript::penaltyMode_oneButtonOut() { layoutFade(4, 0.0f); }
bool MainScript::penaltyPress(int side, bool down) {
  // The shoot-out sits on the ball object, which is looked up even while inactive. A press reaches
  // it only while the penalty mode flag is on; false tells the caller that no shoot-out took the
  // press.
  GameObject* ball = scene().findIncludingInactive("SoccerBall");
  auto* shootout = ball ? ball->getComponent<PenaltyShootout>() : nullptr;
  return shootout && _penaltymode && shootout->press(side, down);
}
void MainScript::multiplayer_red_onebuttonIn() { layoutFade(5, 1.0f); }
void MainScript::multiplayer_red_onebuttonOut() { layoutFade(5, 0.0f); }
void MainScript::multiplayer_red_twobuttonsIn() { layoutFade(6, 1.0f); }
void MainScript::multiplayer_red_twobuttonsOut() { layoutFade(6, 0.0f); }
void MainScript::multiplayer_blue_onebuttonIn() { layoutFade(7, 1.0f); }
void MainScript::multiplayer_blue_onebuttonOut() { layoutFade(7, 0.0f); }
void MainScript::multiplayer_blue_twobuttonsIn() { layoutFade(8, 1.0f); }
void MainScript::multiplayer_blue_twobuttonsOut() { layoutFade(8, 0.0f); }
void MainScript::cpuvscpuIn() { layoutFade(9, 1.0f); }
void MainScript::cpuvscpuOut() { layoutFade(9, 0.0f); }

void MainScript::allControlLayoutsOut() {
  // Each of these calls goes through layoutFade, which also activates its panel, so hiding the
  // panels has to come afterwards, as in resetAllVariablesForQuit.
  oneplayer_onebuttonOut();
  oneplayer_twobuttonsOut();
  twoplayers_onebuttonOut();
  twoplayers_twobuttonsOut();
  penaltyMode_oneButtonOut();
  multiplayer_red_onebuttonOut();
  multiplayer_red_twobuttonsOut();
  multiplayer_blue_onebuttonOut();
  multiplayer_blue_twobuttonsOut();
  cpuvscpuOut();
}

}  // namespace tv
