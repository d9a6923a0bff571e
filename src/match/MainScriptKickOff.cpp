// A match's start, its kick-offs and the restarts after a goal or an out.
#include <algorithm>

#include "ads/AdManager_RewardedVideo.h"
#include "ball/ballStart.h"
#include "cpu/Player_AI.h"
#include "match/MainScript.h"
#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "players/PlayerController2.h"
#include "powerups/powerUps_.h"
#include "presentation/effectController.h"
#include "rules/MatchRules.h"
#include "worldcup/globalWorldCup.h"

namespace tv {

// ---- Starting a match ----

void MainScript::newRound() {
  if (MatchRules* rules = matchRulesOf(scene())) {
    Prefs& prefs = engine().prefs();
    const bool online = prefs.get(keys::isMultiplayer_) != 0;
    auto* cup = scene().find("WorldCup");
    const bool worldCup = cup && cup->getComponent<globalWorldCup>() &&
                          cup->getComponent<globalWorldCup>()->worldCupMatchRunning;
    const bool tournament = prefs.get(keys::isThisTournamentMatch) == 1;
    rules->chooseForMatch(prefs, online || worldCup,
                          (_1player && !_2players && !_cpuvscpumode) || tournament);
  }
  gameObject().require<AdManager_RewardedVideo>().allowNextInterstitial();
  u->fullReset();
  u->stoppowerUpSpawn();
  if (powerUps) u->startpowerUpSpawn();
  resetAllVariablesForStart();
  playersReset();
  startRoutine("topResetforBlue", topResetforBlue());  // a fresh match always begins with blue
  ai().resetVariables();
  ai().startRoutine("startDelay", ai().startDelay());
  ai().startRoutine("startDelay_", ai().startDelay_());
}

void MainScript::resetAllVariablesForStart() {
  canGoal = canAutTrig = true;
  ball().goalEnable = true;
  gameEndFlag = macBittimi = stoppedFlag = quitFlag = goalWidgetEnable = false;
  redCostimizeEnable = blueCostimizeEnable = matchSettingsEnable = false;
  multiplayerOpenFlag = connectionErrorOpenFlag = joinRoomFlag = firstconnectionErrorOpenFlag =
      false;
  inMultiOppSearching = inBigLeaderBoardFlag = serverErrorOccurred = leaderBoardFullFlag = false;
  multiRematchRequestFlag = netProblemDetectFlag = false;
  escCanClickable = multiRematchSpamFlag = mpRoomEnterSpamFlag = canClickBack = true;
  if (matchHud) matchHud->setActive(true);
  u->lastHit.clear();
  blueTeamScore = redTeamScore = 0;
  setScoreLabels("0", "0");
  uiAlphaByName("playerinfo_Blue", 1.0f, 0.05f);
  uiAlphaByName("playerinfo_Red", 1.0f, 0.05f);
  blueAttacking = true;
  redttacking = false;
}

void MainScript::playersReset() {
  u->lastHit.clear();
  static constexpr std::pair<const char*, Vec3> kSpots[] = {{"RedPlayer2", kRedPlayer2Spot},
                                                            {"RedPlayer1", kRedPlayer1Spot},
                                                            {"BluePlayer2", kBluePlayer2Spot},
                                                            {"BluePlayer1", kBluePlayer1Spot}};
  for (const auto& [name, spot] : kSpots) {
    GameObject& body = scene().require(name);
    body.require<PlayerController2>().resetPlayerPhysicsValues();
    body.transform().setPosition(spot);
  }
}

Routine MainScript::topResetforBlue() { return kickOff(false); }
Routine MainScript::topResetforRed() { return kickOff(true); }

Routine MainScript::kickOff(bool red) {
  blueAttacking = !red;
  redttacking = red;
  sira_Red = red;
  effects().PlayhakemDudukKisa();
  co_await WaitSeconds{0.1};
  auto* rb = &_Top->require<Rigidbody>();
  rb->setKinematic(true);  // kinematic and back at once discards the ball's motion
  rb->setKinematic(false);
  _Top->transform().setRotation(identityQuat());
  ball().stopFade();
  ball().startFade();
  ball().balllastHitTagName.clear();
  const MatchRules* rules = matchRulesOf(scene());
  if (rules && rules->skill()) {
    // Between the strikers: the side kicking off gets no head start on the drop.
    _Top->transform().setPosition({kBallDropX, rules->data.skill.dropY, rules->data.skill.dropZ});
    co_return;
  }
  // One unit in front of the kicking-off striker, wherever the reset left it; a drop after a
  // stall resets no body, so a striker deep in a goal mouth would put the ball past the end wall:
  // the drop stays between the penalty areas.
  const float front = red ? scene().require("RedPlayer2").transform().position().z - 1.0f
                          : scene().require("BluePlayer2").transform().position().z + 1.0f;
  const float z = std::clamp(front, -ballStart::kPenaltyAreaZ, ballStart::kPenaltyAreaZ);
  _Top->transform().setPosition({kBallDropX, kBallDropY, z});
}

void MainScript::dropBallAgain(bool red) {
  startRoutine(red ? "topResetforRed" : "topResetforBlue",
               red ? topResetforRed() : topResetforBlue());
}

void MainScript::nextRoundforBlue() { nextRound(false); }
void MainScript::nextRoundforRed() { nextRound(true); }

void MainScript::nextRound(bool red) {
  u->fullReset();
  u->deleteCurrentPowerUps();  // spawning goes on across rounds
  if (cpuMode) {
    ai().resetVariables();
    ai().startRoutine("startDelay", ai().startDelay());
    ai().startRoutine("startDelay_", ai().startDelay_());
  }
  playersReset();
  if (red)
    startRoutine("topResetforRed", topResetforRed());
  else
    startRoutine("topResetforBlue", topResetforBlue());
}

// ---- The kick gates: one kick per press of a button ----

void MainScript::kickFlagFuncChanger() {
  if (!kickFlagEnable) return;
  startRoutine("kickFlagNumChanger", flagLock(kickFlagEnable, 0.75));
}

void MainScript::kickFriendFlagFuncChanger() {
  if (!kickFriendFlagEnable) return;
  startRoutine("kickFriendFlagNumChanger", flagLock(kickFriendFlagEnable, 0.75));
}

}  // namespace tv
