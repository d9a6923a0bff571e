#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "app/sim_policies.h"
#include "rules/RuleSet.h"

namespace tv::sim {

struct Options {
  std::string mode = "cpuvscpu";         // cpuvscpu, 1p, 2p or penalty
  PolicyKind policy = PolicyKind::Idle;  // how a human side plays
  bool policySet = false;                // --policy was given
  double beatSeconds = 0.5;              // the period of the beat policy
  int matches = 1;
  uint64_t seed = 1;
  double maxMinutes = 10.0;  // game time limit per match
  bool endless = false;
  bool json = false;
  bool trace = false;            // a line per goal: who touched the ball last, and where
  double faultSpeed = 40.0;      // a body faster than this (m/s) counts as a fault
  std::optional<bool> powerUps;  // the match option; unset leaves it as the match starts it
  std::optional<int> weather;    // 0 normal, 1 rain, 2 snow, as the match-settings panel stores it
  bool replays = false;          // the replay button pressed at every goal and watched through
  RuleSet rules = kNewGameRuleSet;  // stored as the match-settings panel stores it
  CpuLevel cpu = CpuLevel::Normal;  // likewise; plays in one-player matches
  int jobs = 1;  // matches played at once, each on its own thread with its own engine and scene
};

// The policy as the command line names it: "idle", "beat:0.5", ...
std::string policyName(const Options& options);

// Plays the matches and prints a line each and a summary (or one JSON document holding both);
// 0 when every match ran clean, 1 when any faulted. However many jobs play them, the lines come in
// match order and every figure but the speed is the same as with one.
int playMatches(const Options& options);

}  // namespace tv::sim
