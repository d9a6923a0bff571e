#pragma once
// The second computer player: built like the primary set of Player_AI but playing blue offline.
// Nothing in a match starts it by itself; with its kick-off script never run it presses nothing.
// Computer against computer, Player_AI::startBlueController hands it the blue side.
#include <string_view>

#include "cpu/CpuHands.h"
#include "platform/component.h"

namespace tv {

class GameObject;
class MainScript;

class Player_AI2 : public ComponentT<Player_AI2> {
 public:
  bool canJumpNow_ExternalFactor = true;  // nothing else writes it
  PressObserver onPress;                  // sees every handler this controller calls

  void start() override;
  void update() override;
  bool invoke(std::string_view operation) override;

  void resetVariables();
  Routine startDelay(float unused = 10.0f);  // the kick-off script, started by name "startDelay"
  void defence_FirstRedAttack();

  CpuSide computerSide();
  bool waitingForKickOff() const { return startWaitFlag; }

 private:
  MainScript& main();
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
  GameObject* p1 = nullptr;  // "BluePlayer1"
  GameObject* p2 = nullptr;  // "BluePlayer2"
  GameObject* p3 = nullptr;  // "RedPlayer1", looked up but not used
  GameObject* p4 = nullptr;  // "RedPlayer2", looked up but not used
  MainScript* m = nullptr;
};

}  // namespace tv
