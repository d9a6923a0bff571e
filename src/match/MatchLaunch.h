#pragma once
// Starts a match straight away, the way the menu's launchers leave the controller: mode flags,
// control layout, released buttons and a fresh round. The menu screens call the same.
namespace tv {

class MainScript;

enum class MatchMode { OnePlayer, TwoPlayers, CpuVsCpu };

void launchMatch(MainScript& main, MatchMode mode);

}  // namespace tv
