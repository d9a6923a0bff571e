#pragma once
// The computer player on "PluginDeposu": presses red's (or a side's) buttons like a player would.
#include "platform/component.h"

namespace tv {

class MainScript;

class Player_AI : public ComponentT<Player_AI> {
 public:
  bool canJumpNow_ExternalFactor = true;  // false while a goal holds the computer back
  bool kickoffScriptStarted = false;  // the last kick-off script ran with the computer playing
  int resetCount = 0;                 // resets since launch, for diagnostics

  void start() override;
  bool invoke(std::string_view operation) override;
  void resetVariables();
  // The two kick-off scripts, started by name "startDelay" and "startDelay_" at every kick-off.
  Routine startDelay();
  Routine startDelay_();
  // The ball reports the first touch after a kick-off: by red after red's, by blue after blue's.
  void defence_FirstRedAttack();
  void defence_FirstRedAttack_();

 private:
  MainScript* main_ = nullptr;
};

}  // namespace tv
