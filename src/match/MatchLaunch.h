#pragma once
// Starts a match straight away, the way the menu's launchers leave the controller: mode flags,
// control layout, released buttons and a fresh round. The menu screens call the same.
namespace tv {

class MainScript;

// Online: the player's side ("currentSide": 0 red, 1 blue) against the computer, with the network
// watch on; the room and search screens set the stored keys before.
enum class MatchMode { OnePlayer, TwoPlayers, CpuVsCpu, Online };

void launchMatch(MainScript& main, MatchMode mode);

}  // namespace tv
