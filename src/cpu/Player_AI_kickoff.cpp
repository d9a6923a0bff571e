// The computer's kick-off scripts, its answer to the first touch after a kick-off, and the
// hand-over of blue to the second controller in computer-against-computer matches.
#include "cpu/Player_AI.h"
#include "cpu/Player_AI2.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "rules/Match.h"

namespace tv {

// One frame's tap, and 0.5 s later a press held for 1 s; the leg stays out.
Routine Player_AI::tapAndHold(CpuSide side) {
  holdSide(side);
  co_await EndOfFrame{};
  releaseSide(side);
  co_await WaitSeconds{0.5};
  holdSide(side);
  co_await WaitSeconds{1.0};
}

Routine Player_AI::startDelay(float) {
  kickOffBlueController();
  // The kick-off routine that sets sira_Red may start after this one in the same frame.
  co_await EndOfFrame{};
  stopRoutine("kickFunc");
  if (main().sira_Red) {
    logLine("first kick HERE 2");
    co_await WaitSeconds{cpu::kickOffPressWait(engine(), scene(), 2.2)};
    // Read in every mode: a 1 left from an online match skips the taps offline too.
    if (cpu::currentSide(engine()) != 1) co_await tapAndHold(CpuSide::Red);
  } else {
    co_await WaitSeconds{3.0};
    logLine("first kick HERE 1");
  }
  if (main().cpuMode) {
    startRoutine("firstkickFunc", firstkickFunc());
    co_await WaitSeconds{2.5};
    startWaitFlag = false;
  }
}

Routine Player_AI::startDelay_(float) {
  // A restart starts this script before the kick-off routine sets sira_Red, so read now it would
  // still name the last kick-off's side and blue's controller would tap the wrong side: read it
  // a frame later.
  co_await EndOfFrame{};
  stopRoutine("kickFunc_");
  if (!main().sira_Red && main()._cpuvscpumode) {
    co_await WaitSeconds{cpu::kickOffPressWait(engine(), scene(), 2.2)};
    co_await tapAndHold(CpuSide::Red);
    releaseSide(CpuSide::Red);
  }
  if (main().sira_Red && main()._cpuvscpumode) {
    co_await WaitSeconds{cpu::kickOffPressWait(engine(), scene(), 2.2)};
    co_await tapAndHold(CpuSide::Blue);
    releaseSide(CpuSide::Blue);
    co_await WaitSeconds{3.0};
  }
  if (main().cpuMode && main()._cpuvscpumode) {
    startRoutine("firstkickFunc_", firstkickFunc());
    co_await WaitSeconds{1.5};
    startWaitFlag_ = false;
  }
}

void Player_AI::defence_FirstRedAttack() {
  logLine("defence_FirstRedAttack");
  startRoutine("defence_FirstRedAttackNum", defence_FirstRedAttackNum());
}

void Player_AI::defence_FirstRedAttack_() {
  logLine("defence_FirstRedAttack_");
  startRoutine("defence_FirstRedAttackNum_", defence_FirstRedAttackNum_());
  // Blue touched first after its own kick-off: the blue controller cuts its script short too.
  if (blueEngaged_ && main()._cpuvscpumode) {
    if (auto* blue = gameObject().getComponent<Player_AI2>()) {
      blue->stopRoutine("startDelay");
      blue->defence_FirstRedAttack();
    }
  }
}

Routine Player_AI::defence_FirstRedAttackNum() {
  logLine("defence_FirstRedAttackNum");
  co_await WaitSeconds{cpu::randomSeconds(engine(), 0.32f, 0.42f)};
  startRoutine("AI_TurnNormalMode", AI_TurnNormalMode());
}

Routine Player_AI::defence_FirstRedAttackNum_() {
  logLine("defence_FirstRedAttackNum_");
  co_await WaitSeconds{cpu::randomSeconds(engine(), 0.32f, 0.42f)};
  startRoutine("AI_TurnNormalMode_", AI_TurnNormalMode_());
}

Routine Player_AI::AI_TurnNormalMode() {
  if (!main().cpuMode) co_return;
  startRoutine("firstkickFunc", firstkickFunc());
  co_await WaitSeconds{2.5};
  startWaitFlag = false;
}

Routine Player_AI::AI_TurnNormalMode_() {
  if (!main().cpuMode || !main()._cpuvscpumode) co_return;
  startRoutine("firstkickFunc_", firstkickFunc());
  co_await WaitSeconds{2.5};
  startWaitFlag_ = false;
}

void Player_AI::startBlueController() {
  auto* blue = gameObject().getComponent<Player_AI2>();
  if (!blue || !main()._cpuvscpumode) return;
  blueEngaged_ = true;
  blue->resetVariables();
  blue->startRoutine("startDelay", blue->startDelay());
}

void Player_AI::kickOffBlueController() {
  if (!blueEngaged_ || !main()._cpuvscpumode) return;
  if (auto* blue = gameObject().getComponent<Player_AI2>()) {
    blue->stopRoutine("startDelay");
    blue->startRoutine("startDelay", blue->startDelay());
  }
}

}  // namespace tv
