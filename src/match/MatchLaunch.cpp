#include "match/MatchLaunch.h"

#include "match/MainScript.h"
#include "match/StoredKeys.h"
#include "menu/MainMenuScript.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace tv {

void launchMatch(MainScript& main, MatchMode mode) {
  auto& menu =
      main.scene().requireIncludingInactive("MainMenuButtonsPanel").require<MainMenuScript>();
  Prefs& prefs = main.engine().prefs();
  if (mode == MatchMode::Online) {
    // The online start comes straight to the one-player launcher with the side it was given.
    menu.onePlayergo();
    menu.arrowActivatorTrig(prefs.get(keys::currentSide));
    return;
  }
  // What the outfit screen's openings leave behind for the launch: the path and the mode flag.
  prefs.set(keys::sira_customizePanel, mode == MatchMode::OnePlayer ? 0 : 2);
  main._cpuvscpumode = mode == MatchMode::CpuVsCpu;
  if (main._cpuvscpumode) main._1player = main._2players = main._penaltymode = false;
  menu.launchStoredPath();
}

void MainScript::launch(MatchMode mode) { launchMatch(*this, mode); }

}  // namespace tv
