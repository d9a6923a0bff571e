#pragma once
// Two games against each other in lockstep, headless: each plays its own side from a stand-in's
// presses, sends them a few steps ahead, and plays a step only once both sides' input is there.
#include <cstdint>
#include <string>

namespace tv::sim {

struct PairOptions {
  int matches = 1;
  uint64_t seed = 1;
  int inputDelay = 2;     // steps between a press and the step it is played in
  long maxSteps = 30000;  // ten minutes of play
  bool json = false;
  std::string server;  // ws://host:port to play through; empty: the two games hand inputs over
                       // directly, in this process
  // Through the server only:
  bool quick = false;       // paired by QUICK MATCH instead of a code
  bool rematch = false;     // the matches after the first are rematches on the same links
  bool realtime = false;    // steps at 50 a second, as a game in a window plays them
  double addedDelayMs = 0;  // a delay proxy between each game and the server, each way (+-15 ms)
  long redQuitsAt = -1;     // red stops sending at this step, as a game killed
  long redDesyncsAt = -1;   // red plays its own press wrong at this step (a desync)
  std::string redClaims;    // red claims this score ("5-0") instead of its own
};

// 0 when every match ended with both games in the same state as a replay of its log.
int playOnlinePairs(const PairOptions& options);

}  // namespace tv::sim
