#include "cpu/Player_AI.h"

#include "cpu/Player_AI2.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics3d.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "players/PlayerController2.h"
#include "rules/Match.h"
#include "rules/MatchRules.h"

namespace tv {

void Player_AI::start() {
  canKick = canKick2 = canKick_ = canKick2_ = true;
  canJumpNow_ExternalFactor = true;
  startWaitFlag = startWaitFlag_ = true;
  p1 = scene().find("BluePlayer2");
  p2 = scene().find("BluePlayer1");
  p3 = scene().find("RedPlayer2");
  p4 = scene().find("RedPlayer1");
  main();
}

Match& Player_AI::main() {
  if (!m) m = &matchOf(scene());
  return *m;
}

bool Player_AI::invoke(std::string_view op) {
  return invokeFrom<Player_AI>(*this, op,
                               {{"resetVariables", &Player_AI::resetVariables},
                                {"defence_FirstRedAttack", &Player_AI::defence_FirstRedAttack},
                                {"defence_FirstRedAttack_", &Player_AI::defence_FirstRedAttack_},
                                {"startBlueController", &Player_AI::startBlueController}});
}

bool Player_AI::offline() { return cpu::isMultiplayer(engine()) == 0; }

CpuSide Player_AI::computerSide() {
  const int online = cpu::isMultiplayer(engine());
  if (online == 0) return CpuSide::Red;
  // Online, an unverified connection gives None, and hold and release then do nothing.
  if (online != 1 || !cpu::netVerified(engine())) return CpuSide::None;
  switch (cpu::currentSide(engine())) {
    case 0:
      return CpuSide::Blue;  // the local player plays red
    case 1:
      return CpuSide::Red;
    default:
      return CpuSide::None;
  }
}

void Player_AI::update() {
  Match& ms = main();
  cpuFlag = ms.cpuMode;
  ballPoint = ball_.get(scene());
  if (!cpuFlag) return;

  const MatchRules* rules = matchRulesOf(scene());
  // HARD keeps the rhythm (without it a ball resting between its striker and keeper waited for
  // ever) and meets a ball coming in front of a body the moment it comes.
  if (rules && rules->cpu == CpuLevel::Hard && !ms._cpuvscpumode && offline() && !startWaitFlag &&
      readBallPress(rules->cpuRules()))
    return;
  const bool blueNear = cpu::nearBall(p1, ballPoint) || cpu::nearBall(p2, ballPoint);
  quickOrNormal(blueNear, canKick, canKick2, startWaitFlag, "canKick2Changer", "kickFunc", false);
  if (ms._cpuvscpumode) {
    const bool redNear = cpu::nearBall(p3, ballPoint) || cpu::nearBall(p4, ballPoint);
    quickOrNormal(redNear, canKick_, canKick2_, startWaitFlag_, "canKick2Changer_", "kickFunc_",
                  true);
  }
}

void Player_AI::quickOrNormal(bool near, bool& kick, bool& kick2, bool waiting, const char* changer,
                              const char* cycle, bool logNear) {
  // The near branch can fire again only after canKick2Changer() has raised kick2, 0.4 to 1.0
  // seconds later. Without that pause a player standing at the ball would restart the cycle every
  // frame.
  if (near && kick2 && !waiting) {
    startRoutine(changer, canKick2Changer(kick2));
    kick2 = false;
    if (logNear) logLine("yakin");
    // A fresh kick cycle cuts off the running one.
    stopRoutine(cycle);
    // The stopped cycle may have left this false. It is set before the start because kickFunc()
    // lowers it as its first step.
    kick = true;
    startRoutine(cycle, kickFunc(kick));
  } else if (kick && !waiting) {
    startRoutine(cycle, kickFunc(kick));
  }
}

Routine Player_AI::canKick2Changer(bool& kick2Flag) {
  co_await WaitSeconds{cpu::randomSeconds(engine(), 0.4f, 1.0f)};
  kick2Flag = true;
}

// Both sets press the same handlers: offline red, online the computer's side.
Routine Player_AI::kickFunc(bool& kickFlag) {
  kickFlag = false;
  const MatchRules* rules = matchRulesOf(scene());
  bool miss = false;
  if (rules && rules->cpu == CpuLevel::Easy && offline() && !main()._cpuvscpumode) {
    // A slow hand that sometimes does not press at all.
    const CpuLevelRules& level = rules->cpuRules();
    co_await WaitSeconds{cpu::randomSeconds(engine(), level.reactionMin, level.reactionMax)};
    miss = engine().random().value() < level.missShare;
  }
  if (offline()) {
    const int tournament = cpu::isThisTournamentMatch(engine());
    if ((tournament == 0 || tournament == 1) && canJumpNow_ExternalFactor && !miss)
      holdSide(CpuSide::Red);
  } else {
    holdSide(computerSide());
  }
  co_await WaitSeconds{cpu::randomSeconds(engine(), 0.1f, 0.4f)};
  releaseSide(offline() ? CpuSide::Red : computerSide());
  if (main().macBittimi) {
    releaseSide(CpuSide::Blue);
    releaseSide(CpuSide::Red);
  }
  co_await WaitSeconds{cpu::randomSeconds(engine(), 1.0f, 2.5f)};
  kickFlag = true;
}

// The first kick after a kick-off ignores the tournament and goal-hold conditions.
Routine Player_AI::firstkickFunc() {
  holdSide(offline() ? CpuSide::Red : computerSide());
  co_await WaitSeconds{cpu::randomSeconds(engine(), 0.1f, 0.4f)};
  releaseSide(offline() ? CpuSide::Red : computerSide());
}

bool Player_AI::readBallPress(const CpuLevelRules& level) {
  // The same reading of the ball a good player does: where it will be when the leg comes through.
  constexpr float kMeetNear = 0.15f, kMeetHigh = 1.6f, kLeadLow = 0.12f, kLeadHigh = 0.28f;
  constexpr double kHoldLow = 0.35, kHoldHigh = 0.11, kStand = 0.25;
  const double now = engine().clock().time();
  if (hardHeld_) {
    if (now - hardHeldSince_ < hardHoldFor_) return true;
    releaseSide(CpuSide::Red);
    hardHeld_ = false;
    hardNextAt_ = now + kStand;
    return true;
  }
  if (now < hardNextAt_ || !ballPoint || main().macBittimi || !canJumpNow_ExternalFactor)
    return false;
  const int tournament = cpu::isThisTournamentMatch(engine());
  if (tournament != 0 && tournament != 1) return false;
  const Vec3 b = ballPoint->transform().position();
  const auto* rb = ballPoint->getComponent<Rigidbody>();
  const Vec3 v = rb ? rb->velocity() : Vec3(0.0f);
  bool meet = false, high = false;
  for (GameObject* body : {p3, p4}) {
    if (!body) continue;
    const Vec3 p = body->transform().position();
    if (body->transform().up().y < 0.9f) continue;  // down or tipping: it cannot kick
    const float lead = b.y > 0.8f ? kLeadHigh : kLeadLow;
    const float ahead = -(b.z + v.z * lead - p.z);  // red attacks towards -z
    const float y = b.y + v.y * lead - 0.5f * 9.81f * lead * lead;
    if (ahead > kMeetNear && ahead < level.nearAlongPitch && y < kMeetHigh) {
      meet = true;
      high = high || y > 0.6f;
    }
  }
  if (!meet) return false;  // nothing about to arrive: the rhythm plays on
  holdSide(CpuSide::Red);
  hardHeld_ = true;
  hardHeldSince_ = now;
  hardHoldFor_ = high ? kHoldHigh : kHoldLow;
  return true;
}

void Player_AI::resetVariables() {
  hardHeld_ = false;
  hardNextAt_ = 0.0;
  for (const char* name :
       {"startDelay", "defence_FirstRedAttackNum", "AI_TurnNormalMode", "firstkickFunc",
        "startDelay_", "defence_FirstRedAttackNum_", "AI_TurnNormalMode_", "firstkickFunc_"})
    stopRoutine(name);
  releaseSide(CpuSide::Blue);
  releaseSide(CpuSide::Blue);
  releaseSide(CpuSide::Red);
  releaseSide(CpuSide::Red);
  canKick = canKick2 = canKick_ = canKick2_ = true;
  startWaitFlag = startWaitFlag_ = true;

  if (blueEngaged_) {
    if (auto* blue = gameObject().getComponent<Player_AI2>()) blue->resetVariables();
    // Leaving the match clears the mode first: the blue controller then stays idle.
    if (!main()._cpuvscpumode) blueEngaged_ = false;
  }
}

}  // namespace tv
