/*
 * Plays blue offline through named routines that press, release and rest, with update as the
 * driver. A new cycle starts when the last one has ended, or earlier when a blue player is near
 * the ball. None starts while startWaitFlag is set: with cpuMode on, the kick-off script and the
 * answer to the first touch end by clearing it, and resetVariables sets it again.
 */
#include "cpu/Player_AI2.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "rules/Match.h"

namespace tv {

void Player_AI2::start() {
  canKick = canKick2 = startWaitFlag = true;
  canJumpNow_ExternalFactor = true;
  p1 = scene().find("BluePlayer1");
  p2 = scene().find("BluePlayer2");
  p3 = scene().find("RedPlayer1");
  p4 = scene().find("RedPlayer2");
  main();
}

Match& Player_AI2::main() {
  if (!m) m = &matchOf(scene());
  return *m;
}

bool Player_AI2::invoke(std::string_view op) {
  return invokeFrom<Player_AI2>(*this, op,
                                {{"resetVariables", &Player_AI2::resetVariables},
                                 {"defence_FirstRedAttack", &Player_AI2::defence_FirstRedAttack}});
}

bool Player_AI2::offline() { return cpu::isMultiplayer(engine()) == 0; }

CpuSide Player_AI2::computerSide() {
  const int online = cpu::isMultiplayer(engine());
  if (online == 0) return CpuSide::Blue;
  if (online != 1 || main().macBittimi) return CpuSide::None;
  switch (cpu::currentSide(engine())) {
    case 0:
      return CpuSide::Blue;
    case 1:
      return CpuSide::Red;
    default:
      return CpuSide::None;
  }
}

void Player_AI2::update() {
  cpuFlag = main().cpuMode;
  // The older flat ball "Top" when a scene has one, else the match ball.
  ballPoint = flatBall_.get(scene());
  if (!ballPoint) ballPoint = ball_.get(scene());
  if (!cpuFlag) return;

  const bool near = cpu::nearBall(p1, ballPoint) || cpu::nearBall(p2, ballPoint);
  if (near && canKick2 && !startWaitFlag) {
    startRoutine("canKick2Changer", canKick2Changer());
    canKick2 = false;
    logLine("yakin");
    // The stopped cycle may be in mid-press and never reaches its own release or its last step,
    // canKick = true; the new cycle sends the release instead.
    stopRoutine("kickFunc");
    canKick = true;
    startRoutine("kickFunc", kickFunc());
  } else if (canKick && !startWaitFlag) {
    startRoutine("kickFunc", kickFunc());
  }
}

Routine Player_AI2::canKick2Changer() {
  co_await WaitSeconds{cpu::randomSeconds(engine(), rearmSeconds.x, rearmSeconds.y)};
  canKick2 = true;
}

Routine Player_AI2::kickFunc() {
  canKick = false;
  if (offline()) {
    const int tournament = cpu::isThisTournamentMatch(engine());
    // Other tournament values keep the hand still, yet the waits and the release run on.
    const bool allowed = tournament == 0 || (tournament == 1 && !main().macBittimi);
    if (allowed && canJumpNow_ExternalFactor) holdSide(CpuSide::Blue);
  } else {
    holdSide(computerSide());
  }
  co_await WaitSeconds{cpu::randomSeconds(engine(), pressSeconds.x, pressSeconds.y)};
  releaseSide(offline() ? CpuSide::Blue : computerSide());
  // Online, computerSide is None once macBittimi is set, so the release above does nothing; these
  // two cover whichever side was held.
  if (main().macBittimi) {
    releaseSide(CpuSide::Blue);
    releaseSide(CpuSide::Red);
  }
  co_await WaitSeconds{cpu::randomSeconds(engine(), restSeconds.x, restSeconds.y)};
  canKick = true;
}

Routine Player_AI2::firstkickFunc() {
  // Kept across the wait so the release matches the hold even if the stored keys or macBittimi
  // change meanwhile.
  const CpuSide side = computerSide();
  holdSide(side);
  co_await WaitSeconds{cpu::randomSeconds(engine(), 0.1f, 0.4f)};
  releaseSide(side);
}

Routine Player_AI2::startDelay(float) {
  // Restarts after a goal run before the kick-off routine sets sira_Red: read it a frame later.
  co_await EndOfFrame{};
  logLine(main().sira_Red ? "True" : "False");
  stopRoutine("kickFunc");
  if (main().sira_Red) {
    co_await WaitSeconds{otherKickOffWait};
  } else {
    // With the default waits and no SKILL, the taps start at 2.2 s, the first kick comes at about
    // 3.7 and normal play at about 6.2; the red branch gives 3.0 and 5.5.
    co_await WaitSeconds{cpu::kickOffPressWait(engine(), scene(), ownKickOffWait)};
    holdSide(CpuSide::Blue);
    co_await EndOfFrame{};
    releaseSide(CpuSide::Blue);
    co_await WaitSeconds{0.5};
    // Not released in this script; offline, firstkickFunc presses blue again and then lets it go.
    holdSide(CpuSide::Blue);
    co_await WaitSeconds{1.0};
  }
  if (main().cpuMode) {
    startRoutine("firstkickFunc", firstkickFunc());
    co_await WaitSeconds{normalPlayAfter};
    startWaitFlag = false;
  }
}

void Player_AI2::resetVariables() {
  for (const char* name :
       {"startDelay", "defence_FirstRedAttackNum", "AI_TurnNormalMode", "firstkickFunc"})
    stopRoutine(name);
  releaseSide(CpuSide::Blue);
  releaseSide(CpuSide::Blue);
  canKick = canKick2 = startWaitFlag = true;
}

// Leaves startDelay running, so the caller stops it first, as Player_AI does; otherwise the
// script's taps would mix with this answer.
void Player_AI2::defence_FirstRedAttack() {
  logLine("defence_FirstRedAttack");
  startRoutine("defence_FirstRedAttackNum", defence_FirstRedAttackNum());
}

Routine Player_AI2::defence_FirstRedAttackNum() {
  logLine("defence_FirstRedAttackNum");
  co_await WaitSeconds{cpu::randomSeconds(engine(), 0.32f, 0.42f)};
  startRoutine("AI_TurnNormalMode", AI_TurnNormalMode());
}

Routine Player_AI2::AI_TurnNormalMode() {
  if (!main().cpuMode) co_return;
  startRoutine("firstkickFunc", firstkickFunc());
  // Fixed, not normalPlayAfter: with the 0.32 to 0.42 s before it, normal play resumes 2.82 to
  // 2.92 s after the touch.
  co_await WaitSeconds{2.5};
  startWaitFlag = false;
}

}  // namespace tv
