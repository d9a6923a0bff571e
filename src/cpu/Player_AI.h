#pragma once
// The computer player on "PluginDeposu": plays a side by pressing and releasing that side's
// one-button handlers, in a rhythm of random holds and rests that quickens while blue is near the
// ball, after a scripted sequence at every kick-off. The primary set plays in one-player and online
// matches; the second set (names ending in "_") acts only computer against computer.
#include <string_view>

#include "cpu/CpuHands.h"
#include "platform/component.h"
#include "platform/scene.h"

namespace tv {

class GameObject;
class Match;
class Player_AI2;
struct CpuLevelRules;

class Player_AI : public ComponentT<Player_AI> {
 public:
  bool canJumpNow_ExternalFactor = true;  // false while a goal holds the computer back
  PressObserver onPress;                  // sees every handler the computer calls

  void start() override;
  void update() override;
  bool invoke(std::string_view operation) override;

  // Stops the kick-off and first-touch routines, releases both sides, re-arms the flags.
  void resetVariables();
  // The kick-off scripts, started by name "startDelay" and "startDelay_" at every kick-off; the
  // argument is not used.
  Routine startDelay(float unused = 10.0f);
  Routine startDelay_(float unused = 10.0f);
  // The ball reports the first touch after a kick-off: by red after red's, by blue after blue's.
  void defence_FirstRedAttack();
  void defence_FirstRedAttack_();

  // Computer against computer: blue is played by the Player_AI2 on this object. Call once the
  // mode flags are set (before or after newRound); from then on every kick-off restarts it, until
  // a reset finds the mode left. Does nothing outside that mode.
  void startBlueController();

  // The side the primary set presses, from the stored online keys.
  CpuSide computerSide();

  struct Flags {
    bool canKick, canKick2, startWaitFlag, canKick_, canKick2_, startWaitFlag_;
  };
  Flags flags() const {
    return {canKick, canKick2, startWaitFlag, canKick_, canKick2_, startWaitFlag_};
  }
  bool bluePlayedByController() const { return blueEngaged_; }

 private:
  Match& main();
  bool offline();
  void holdSide(CpuSide side) { cpu::hold(scene(), side, onPress); }
  void releaseSide(CpuSide side) { cpu::release(scene(), side, onPress); }
  void quickOrNormal(bool near, bool& kick, bool& kick2, bool waiting, const char* changer,
                     const char* cycle, bool logNear);

  Routine kickFunc(bool& kickFlag);
  // HARD: red presses when the ball is about to come in front of one of its bodies, measured
  // along the pitch; true while that press is held (the rhythm waits for it).
  bool readBallPress(const CpuLevelRules& level);
  bool hardHeld_ = false;
  double hardHeldSince_ = -10.0;
  double hardHoldFor_ = 0.0;
  double hardNextAt_ = 0.0;
  Routine canKick2Changer(bool& kick2Flag);
  Routine firstkickFunc();
  Routine defence_FirstRedAttackNum();
  Routine defence_FirstRedAttackNum_();
  Routine AI_TurnNormalMode();
  Routine AI_TurnNormalMode_();
  Routine tapAndHold(CpuSide side);
  void kickOffBlueController();

  bool cpuFlag = false;
  bool canKick = true;
  bool canKick2 = true;
  bool startWaitFlag = true;
  bool canKick_ = true;
  bool canKick2_ = true;
  bool startWaitFlag_ = true;
  GameObject* ballPoint = nullptr;
  KeptObject ball_{"SoccerBall"};
  GameObject* p1 = nullptr;  // "BluePlayer2"
  GameObject* p2 = nullptr;  // "BluePlayer1"
  GameObject* p3 = nullptr;  // "RedPlayer2"
  GameObject* p4 = nullptr;  // "RedPlayer1"
  Match* m = nullptr;
  bool blueEngaged_ =
      false;  // blue is played by Player_AI2 in this computer-against-computer match
};

}  // namespace tv
