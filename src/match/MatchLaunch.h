#pragma once
// Starts a match straight away through the main menu's own launch (MainMenuScript's
// launchStoredPath, as the match-settings start button does), skipping only the outfit and
// settings screens: the command line, the simulator and the tests start matches this way.
namespace tv {

class MainScript;

// Online: the player's side ("currentSide": 0 red, 1 blue) against the computer, with the network
// watch on; the room and search screens set the stored keys before.
enum class MatchMode { OnePlayer, TwoPlayers, CpuVsCpu, Online };

void launchMatch(MainScript& main, MatchMode mode);

}  // namespace tv
