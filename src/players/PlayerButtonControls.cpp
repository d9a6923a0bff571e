/*
 * Connects the on-screen kick buttons to the player bodies. A button names an operation, invoke
 * finds the handler of that name, and the handler calls KickHold or KickRelease on one or both
 * bodies of a side through hold and release. Presses in most layouts pass onlineGuard or goalGuard
 * first, while releases skip these guards. That way a kick begun before a guard closed can still
 * be let go, and a release can also arrive for a press that was refused.
 */
#include "players/PlayerButtonControls.h"

#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "players/PlayerController2.h"
#include "rules/Match.h"

namespace tv {

namespace {
// These must match the object names in the scene exactly; a name that is not found makes the press
// do nothing.
constexpr std::string_view kBlue1 = "BluePlayer1", kBlue2 = "BluePlayer2";
constexpr std::string_view kRed1 = "RedPlayer1", kRed2 = "RedPlayer2";
}  // namespace

// Fetches the match early; a button pressed before this still works, because main looks it up on
// demand.
void PlayerButtonControls::start() { main(); }

// Looks the match up once and keeps the pointer, so the Match has to outlive this component's use
// of it.
Match& PlayerButtonControls::main() {
  if (!m) m = &matchOf(scene());
  return *m;
}

// Decides whether a press counts. With the preference at 0 it always does; at 1 only while canGoal
// is set and macBittimi is not; any other value refuses it. The preference is read on each press,
// so a change takes effect at once.
bool PlayerButtonControls::onlineGuard() const {
  // The cast is needed because main may store the pointer it finds, which a const method could not
  // do.
  Match& mm = const_cast<PlayerButtonControls*>(this)->main();
  const int online = engine().prefs().get(keys::isMultiplayer_);
  if (online == 0) return true;
  if (online == 1) return mm.canGoal && !mm.macBittimi;
  return false;
}

// Looks at canGoal alone: unlike onlineGuard it reads neither the multiplayer preference nor
// macBittimi.
bool PlayerButtonControls::goalGuard() const {
  return const_cast<PlayerButtonControls*>(this)->main().canGoal;
}

// Bodies are looked up by name at each call.
void PlayerButtonControls::hold(std::string_view body) {
  // A missing body or one without a controller is skipped silently, so layouts can name players
  // that are not in the scene.
  if (GameObject* o = scene().find(body))
    if (auto* pc = o->getComponent<PlayerController2>()) pc->KickHold();
}

void PlayerButtonControls::release(std::string_view body) {
  if (GameObject* o = scene().find(body))
    if (auto* pc = o->getComponent<PlayerController2>()) pc->KickRelease();
}

void PlayerButtonControls::oneplayer_onebuttonmodeKickHold() {
  // The penalty code gets the press first. When it returns true the press is used up and no body
  // is driven.
  if (main().penaltyPress(0, true)) return;  // the penalty layout's button: the shot or the dive
  const int online = engine().prefs().get(keys::isMultiplayer_);
  // Offline the press reaches the blue pair with no check of canGoal. At 1 it goes to the red pair
  // under the same conditions onlineGuard applies, and any other value drives nobody.
  if (online == 0) {
    hold(kBlue1);
    hold(kBlue2);
  } else if (online == 1 && main().canGoal && !main().macBittimi) {
    // The online player may stand on the red side.
    hold(kRed1);
    hold(kRed2);
  }
}
// Always the blue pair, even when the hold drove red.
void PlayerButtonControls::oneplayer_onebuttonmodeKickRelease() {
  if (main().penaltyPress(0, false)) return;
  release(kBlue1);
  release(kBlue2);
}

// Drives a blue body in spite of the name. In the two-button handlers, mode1 is the side's player
// 2 and mode2 its player 1, here and in the layouts below.
void PlayerButtonControls::oneplayerRed_twobuttonsmode1KickHold() {
  if (onlineGuard()) hold(kBlue2);
}
void PlayerButtonControls::oneplayerRed_twobuttonsmode1KickRelease() { release(kBlue2); }
void PlayerButtonControls::oneplayerRed_twobuttonsmode2KickHold() {
  if (onlineGuard()) hold(kBlue1);
}
void PlayerButtonControls::oneplayerRed_twobuttonsmode2KickRelease() { release(kBlue1); }

// One button moves both bodies of the side. The guard is asked once for the pair, so either both
// are held or neither is.
void PlayerButtonControls::twoplayersBlue_onebuttonmodeKickHold() {
  if (onlineGuard()) {
    hold(kBlue1);
    hold(kBlue2);
  }
}
// Releases both bodies without asking the guard, so neither stays held if the match state changed
// while the button was down.
void PlayerButtonControls::twoplayersBlue_onebuttonmodeKickRelease() {
  release(kBlue1);
  release(kBlue2);
}
void PlayerButtonControls::twoplayersRed_onebuttonmodeKickHold() {
  if (onlineGuard()) {
    hold(kRed1);
    hold(kRed2);
  }
}
void PlayerButtonControls::twoplayersRed_onebuttonmodeKickRelease() {
  release(kRed1);
  release(kRed2);
}

// With separate buttons each body is held and released on its own, so one can keep charging while
// the other lets go.
void PlayerButtonControls::twoplayersBlue_twobuttonsmode1KickHold() {
  if (onlineGuard()) hold(kBlue2);
}
void PlayerButtonControls::twoplayersBlue_twobuttonsmode1KickRelease() { release(kBlue2); }
void PlayerButtonControls::twoplayersBlue_twobuttonsmode2KickHold() {
  if (onlineGuard()) hold(kBlue1);
}
void PlayerButtonControls::twoplayersBlue_twobuttonsmode2KickRelease() { release(kBlue1); }
void PlayerButtonControls::twoplayersRed_twobuttonsmode1KickHold() {
  if (onlineGuard()) hold(kRed2);
}
void PlayerButtonControls::twoplayersRed_twobuttonsmode1KickRelease() { release(kRed2); }
void PlayerButtonControls::twoplayersRed_twobuttonsmode2KickHold() {
  if (onlineGuard()) hold(kRed1);
}
void PlayerButtonControls::twoplayersRed_twobuttonsmode2KickRelease() { release(kRed1); }

// From here on the handlers use goalGuard, so they do not depend on the stored multiplayer
// preference. A press while canGoal is false is dropped, not remembered for later.
void PlayerButtonControls::multiplayer_onebuttonBluemodeKickHold() {
  if (goalGuard()) {
    hold(kBlue1);
    hold(kBlue2);
  }
}
void PlayerButtonControls::multiplayer_onebuttonBluemodeKickRelease() {
  release(kBlue1);
  release(kBlue2);
}
void PlayerButtonControls::multiplayerBlue_twobuttonsmode1KickHold() {
  if (goalGuard()) hold(kBlue2);
}
void PlayerButtonControls::multiplayerBlue_twobuttonsmode1KickRelease() { release(kBlue2); }
void PlayerButtonControls::multiplayerBlue_twobuttonsmode2KickHold() {
  if (goalGuard()) hold(kBlue1);
}
void PlayerButtonControls::multiplayerBlue_twobuttonsmode2KickRelease() { release(kBlue1); }
// The red counterpart of the blue one-button layout, with the same guard but the red pair of
// bodies.
void PlayerButtonControls::multiplayer_onebuttonRedmodeKickHold() {
  if (goalGuard()) {
    hold(kRed1);
    hold(kRed2);
  }
}
void PlayerButtonControls::multiplayer_onebuttonRedmodeKickRelease() {
  release(kRed1);
  release(kRed2);
}
void PlayerButtonControls::multiplayerRed_twobuttonsmode1KickHold() {
  if (goalGuard()) hold(kRed2);
}
void PlayerButtonControls::multiplayerRed_twobuttonsmode1KickRelease() { release(kRed2); }
void PlayerButtonControls::multiplayerRed_twobuttonsmode2KickHold() {
  if (goalGuard()) hold(kRed1);
}
void PlayerButtonControls::multiplayerRed_twobuttonsmode2KickRelease() { release(kRed1); }

// The strings are what buttons are bound to, so renaming a method is harmless only if its string
// stays the same. A new handler needs a row here to be reachable by name, and must take no
// arguments like the others. Hold and release are separate operations, so a button needs both
// bound: one for the press and one for letting go.
bool PlayerButtonControls::invoke(std::string_view op) {
  using P = PlayerButtonControls;
  return invokeFrom<P>(
      *this, op,
      {{"oneplayer_onebuttonmodeKickHold", &P::oneplayer_onebuttonmodeKickHold},
       {"oneplayer_onebuttonmodeKickRelease", &P::oneplayer_onebuttonmodeKickRelease},
       {"oneplayerRed_twobuttonsmode1KickHold", &P::oneplayerRed_twobuttonsmode1KickHold},
       {"oneplayerRed_twobuttonsmode1KickRelease", &P::oneplayerRed_twobuttonsmode1KickRelease},
       {"oneplayerRed_twobuttonsmode2KickHold", &P::oneplayerRed_twobuttonsmode2KickHold},
       {"oneplayerRed_twobuttonsmode2KickRelease", &P::oneplayerRed_twobuttonsmode2KickRelease},
       {"twoplayersBlue_onebuttonmodeKickHold", &P::twoplayersBlue_onebuttonmodeKickHold},
       {"twoplayersBlue_onebuttonmodeKickRelease", &P::twoplayersBlue_onebuttonmodeKickRelease},
       {"twoplayersRed_onebuttonmodeKickHold", &P::twoplayersRed_onebuttonmodeKickHold},
       {"twoplayersRed_onebuttonmodeKickRelease", &P::twoplayersRed_onebuttonmodeKickRelease},
       {"twoplayersBlue_twobuttonsmode1KickHold", &P::twoplayersBlue_twobuttonsmode1KickHold},
       {"twoplayersBlue_twobuttonsmode1KickRelease", &P::twoplayersBlue_twobuttonsmode1KickRelease},
       {"twoplayersBlue_twobuttonsmode2KickHold", &P::twoplayersBlue_twobuttonsmode2KickHold},
       {"twoplayersBlue_twobuttonsmode2KickRelease", &P::twoplayersBlue_twobuttonsmode2KickRelease},
       {"twoplayersRed_twobuttonsmode1KickHold", &P::twoplayersRed_twobuttonsmode1KickHold},
       {"twoplayersRed_twobuttonsmode1KickRelease", &P::twoplayersRed_twobuttonsmode1KickRelease},
       {"twoplayersRed_twobuttonsmode2KickHold", &P::twoplayersRed_twobuttonsmode2KickHold},
       {"twoplayersRed_twobuttonsmode2KickRelease", &P::twoplayersRed_twobuttonsmode2KickRelease},
       {"multiplayer_onebuttonBluemodeKickHold", &P::multiplayer_onebuttonBluemodeKickHold},
       {"multiplayer_onebuttonBluemodeKickRelease", &P::multiplayer_onebuttonBluemodeKickRelease},
       {"multiplayerBlue_twobuttonsmode1KickHold", &P::multiplayerBlue_twobuttonsmode1KickHold},
       {"multiplayerBlue_twobuttonsmode1KickRelease",
        &P::multiplayerBlue_twobuttonsmode1KickRelease},
       {"multiplayerBlue_twobuttonsmode2KickHold", &P::multiplayerBlue_twobuttonsmode2KickHold},
       {"multiplayerBlue_twobuttonsmode2KickRelease",
        &P::multiplayerBlue_twobuttonsmode2KickRelease},
       {"multiplayer_onebuttonRedmodeKickHold", &P::multiplayer_onebuttonRedmodeKickHold},
       {"multiplayer_onebuttonRedmodeKickRelease", &P::multiplayer_onebuttonRedmodeKickRelease},
       {"multiplayerRed_twobuttonsmode1KickHold", &P::multiplayerRed_twobuttonsmode1KickHold},
       {"multiplayerRed_twobuttonsmode1KickRelease", &P::multiplayerRed_twobuttonsmode1KickRelease},
       {"multiplayerRed_twobuttonsmode2KickHold", &P::multiplayerRed_twobuttonsmode2KickHold},
       {"multiplayerRed_twobuttonsmode2KickRelease",
        &P::multiplayerRed_twobuttonsmode2KickRelease}});
}

}  // namespace tv
