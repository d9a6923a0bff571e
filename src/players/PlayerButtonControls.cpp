#include "players/PlayerButtonControls.h"

#include "match/MainScript.h"
#include "platform/scene.h"
#include "players/PlayerController2.h"

namespace tv {

void PlayerButtonControls::start() {
  m = scene().findIncludingInactive("MainObj")->getComponent<MainScript>();
}

bool PlayerButtonControls::invoke(std::string_view op) {
  return invokeFrom<PlayerButtonControls>(
      *this, op,
      {{"twoplayersBlue_onebuttonmodeKickRelease",
        &PlayerButtonControls::twoplayersBlue_onebuttonmodeKickRelease},
       {"twoplayersRed_onebuttonmodeKickRelease",
        &PlayerButtonControls::twoplayersRed_onebuttonmodeKickRelease}});
}

void PlayerButtonControls::release(const char* body) {
  if (GameObject* o = scene().find(body))
    if (auto* pc = o->getComponent<PlayerController2>()) pc->KickRelease();
}

void PlayerButtonControls::twoplayersBlue_onebuttonmodeKickRelease() {
  release("BluePlayer1");
  release("BluePlayer2");
}

void PlayerButtonControls::twoplayersRed_onebuttonmodeKickRelease() {
  release("RedPlayer1");
  release("RedPlayer2");
}

}  // namespace tv
