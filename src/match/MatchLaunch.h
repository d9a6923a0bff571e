#pragma once
// Starts a match straight away through the main menu's own launch (MainMenuScript's
// launchStoredPath, as the match-settings start button does), skipping only the outfit and
// settings screens: the command line, the simulator and the tests start matches this way.
#include "rules/Match.h"

namespace tv {

class MainScript;

void launchMatch(MainScript& main, MatchMode mode);

}  // namespace tv
