#pragma once
// The second computer player: built like the primary set of Player_AI but playing blue offline.
// Nothing in a match starts it by itself; with its kick-off script never run it presses nothing.
// Computer against computer, Player_AI::startBlueController hands it the blue side.
#include <string_view>

#include "cpu/CpuHands.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace tv {

class GameObject;
class Match;

class Player_AI2 : public ComponentT<Player_AI2> {
 public:
  bool canJumpNow_ExternalFactor = true;  // nothing else writes it
  // The kick cycle's times in game seconds, each drawn between x and y; the scene sets them.
  Vec2 pressSeconds{0.1f, 0.4f};  // how long a press is held
  Vec2 restSeconds{1.0f, 2.5f};   // the rest after it
  Vec2 rearmSeconds{0.4f, 1.0f};  // until a blue player near the ball can cut a rest short again
  // The kick-off script's waits: before the first kick when red kicks off, before the taps when
  // blue does, and from the first kick to normal play.
  float otherKickOffWait = 3.0f;
  float ownKickOffWait = 2.2f;
  float normalPlayAfter = 2.5f;
  PressObserver onPress;  // sees every handler this controller calls

  void start() override;
  void update() override;
  bool invoke(std::string_view operation) override;

  void resetVariables();
  Routine startDelay(float unused = 10.0f);  // the kick-off script, started by name "startDelay"
  void defence_FirstRedAttack();

  CpuSide computerSide();
  bool waitingForKickOff() const { return startWaitFlag; }

 private:
  Match& main();
  bool offline();
  void holdSide(CpuSide side) { cpu::hold(scene(), side, onPress); }
  void releaseSide(CpuSide side) { cpu::release(scene(), side, onPress); }

  Routine kickFunc();
  Routine canKick2Changer();
  Routine firstkickFunc();
  Routine defence_FirstRedAttackNum();
  Routine AI_TurnNormalMode();

  bool cpuFlag = false;
  bool canKick = true;
  bool canKick2 = true;
  bool startWaitFlag = true;
  GameObject* ballPoint = nullptr;
  KeptObject flatBall_{"Top"}, ball_{"SoccerBall"};
  GameObject* p1 = nullptr;  // "BluePlayer1"
  GameObject* p2 = nullptr;  // "BluePlayer2"
  GameObject* p3 = nullptr;  // "RedPlayer1", looked up but not used
  GameObject* p4 = nullptr;  // "RedPlayer2", looked up but not used
  Match* m = nullptr;
};

}  // namespace tv
