#pragma once
// Routes the on-screen control buttons to the player bodies, on "ControlButtonsPanel". Each
// hold handler calls KickHold on its bodies once its guard passes; each release handler calls
// KickRelease with no guard.
#include <string_view>

#include "platform/component.h"

namespace tv {

class Match;

class PlayerButtonControls : public ComponentT<PlayerButtonControls> {
 public:
  Match* m = nullptr;

  void start() override;
  bool invoke(std::string_view operation) override;

  void oneplayer_onebuttonmodeKickHold();
  void oneplayer_onebuttonmodeKickRelease();
  void oneplayerRed_twobuttonsmode1KickHold();
  void oneplayerRed_twobuttonsmode1KickRelease();
  void oneplayerRed_twobuttonsmode2KickHold();
  void oneplayerRed_twobuttonsmode2KickRelease();
  void twoplayersBlue_onebuttonmodeKickHold();
  void twoplayersBlue_onebuttonmodeKickRelease();
  void twoplayersRed_onebuttonmodeKickHold();
  void twoplayersRed_onebuttonmodeKickRelease();
  void twoplayersBlue_twobuttonsmode1KickHold();
  void twoplayersBlue_twobuttonsmode1KickRelease();
  void twoplayersBlue_twobuttonsmode2KickHold();
  void twoplayersBlue_twobuttonsmode2KickRelease();
  void twoplayersRed_twobuttonsmode1KickHold();
  void twoplayersRed_twobuttonsmode1KickRelease();
  void twoplayersRed_twobuttonsmode2KickHold();
  void twoplayersRed_twobuttonsmode2KickRelease();
  void multiplayer_onebuttonBluemodeKickHold();
  void multiplayer_onebuttonBluemodeKickRelease();
  void multiplayerBlue_twobuttonsmode1KickHold();
  void multiplayerBlue_twobuttonsmode1KickRelease();
  void multiplayerBlue_twobuttonsmode2KickHold();
  void multiplayerBlue_twobuttonsmode2KickRelease();
  void multiplayer_onebuttonRedmodeKickHold();
  void multiplayer_onebuttonRedmodeKickRelease();
  void multiplayerRed_twobuttonsmode1KickHold();
  void multiplayerRed_twobuttonsmode1KickRelease();
  void multiplayerRed_twobuttonsmode2KickHold();
  void multiplayerRed_twobuttonsmode2KickRelease();

 private:
  // Offline always; online only while a goal can count and the match is not over; any other
  // stored value ignores the press.
  bool onlineGuard() const;
  bool goalGuard() const;
  void hold(std::string_view body);
  void release(std::string_view body);
  Match& main();
};

}  // namespace tv
