#pragma once
// Routes the on-screen control buttons to the player bodies, on "ControlButtonsPanel".
#include "platform/component.h"

namespace tv {

class MainScript;

class PlayerButtonControls : public ComponentT<PlayerButtonControls> {
 public:
  MainScript* m = nullptr;

  void start() override;
  bool invoke(std::string_view operation) override;
  void twoplayersBlue_onebuttonmodeKickRelease();
  void twoplayersRed_onebuttonmodeKickRelease();

 private:
  void release(const char* body);
};

}  // namespace tv
