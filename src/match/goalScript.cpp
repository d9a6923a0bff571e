/*
 * Turns the ball's contacts with the goal and out triggers into MainScript's goal and out
 * sequences. A contact counts only while the match's gates are open; an accepted one starts the
 * sequence and a flag routine beside it. A goal also shakes the camera and keeps the computer
 * player from jumping for a while.
 */
#include "match/goalScript.h"

#include "ball/ballStart.h"
#include "cpu/Player_AI.h"
#include "match/MainScript.h"
#include "platform/engine.h"
#include "platform/physics3d.h"
#include "platform/scene.h"
#include "platform/tween.h"

namespace tv {

void goalScript::start() {
  main_ = &mainScriptOf(scene());
  ball_ = &gameObject().require<ballStart>();
}

Routine goalScript::externalFactorChanger() {
  auto* ai = &scene().requireIncludingInactive("PluginDeposu").require<Player_AI>();
  ai->canJumpNow_ExternalFactor = false;
  co_await WaitSeconds{1.55};
  ai->canJumpNow_ExternalFactor = true;
}

void goalScript::onTriggerEnter(Collider& other) {
  // Fetched here too, so a contact that comes before start() still finds the match and the ball.
  if (!main_ || !ball_) start();
  MainScript& m = *main_;
  if (m._penaltymode) return;  // no match runs: a shoot-out reads its kicks itself
  const std::string& tag = other.gameObject().tag();
  const bool goalOpen = m.canGoal && !m.gameEndFlag && m.canAutTrig && ball_->goalEnable;
  const bool outOpen = m.canAutTrig && m.canGoal && ball_->goalEnable;
  // The routines' first steps run at once, so each gate is shut before the next rule is tested.
  if (tag == "redGoalTrigger" && goalOpen) {
    // The ball in the red goal starts blue's goal routine and the other way round; an out starts
    // the routine of the trigger's own colour.
    startRoutine("blueGoal_InFunction", m.blueGoal_InFunction());
  } else if (tag == "blueGoalTrigger" && goalOpen) {
    startRoutine("redGoal_InFunction", m.redGoal_InFunction());
  } else if (tag == "redAutTrigger" && outOpen) {
    startRoutine("redAut_InFunction", m.redAut_InFunction());
    m.startRoutine("autFlagChanger", m.autFlagChanger());
    return;
  } else if (tag == "blueAutTrigger" && outOpen) {
    startRoutine("blueAut_InFunction", m.blueAut_InFunction());
    m.startRoutine("autFlagChanger", m.autFlagChanger());
    return;
  } else {
    return;
  }
  // Reached by goals alone: outs and other tags have returned by now.
  if (GameObject* cam = scene().findIncludingInactive("Main Camera"))
    engine().tweens().shakePosition(cam->transform(), 1.35f, Vec3(1.0f), 12, 10.0f);
  startRoutine("externalFactorChanger", externalFactorChanger());
  m.startRoutine("goalFlagChanger", m.goalFlagChanger());
}

}  // namespace tv
