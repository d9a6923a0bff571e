#pragma once
#include "app/sim_matches.h"

namespace tv::sim {

// Plays penalty shoot-outs headless through the real scene: the computer both sides, or blue
// played by the policy's stand-in through the penalty layout's button against the computer.
// Prints a line each and a summary (or one JSON document); 0 when every shoot-out ran clean.
int playShootouts(const Options& options);

}  // namespace tv::sim
