#include "cpu/Player_AI.h"

#include "match/MainScript.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace tv {

void Player_AI::start() {
  if (GameObject* m = scene().find("MainObj")) main_ = m->getComponent<MainScript>();
}

bool Player_AI::invoke(std::string_view op) {
  return invokeFrom<Player_AI>(*this, op, {{"resetVariables", &Player_AI::resetVariables}});
}

void Player_AI::resetVariables() {
  kickoffScriptStarted = false;
  ++resetCount;
}

Routine Player_AI::startDelay() {
  // The scripts only act while the computer plays a side.
  if (!main_ || !main_->cpuMode) co_return;
  kickoffScriptStarted = true;
  co_await NextFrame{};
}

Routine Player_AI::startDelay_() {
  if (!main_ || !main_->cpuMode) co_return;
  co_await NextFrame{};
}

void Player_AI::defence_FirstRedAttack() { logLine("defence_FirstRedAttack"); }

void Player_AI::defence_FirstRedAttack_() { logLine("defence_FirstRedAttack_"); }

}  // namespace tv
