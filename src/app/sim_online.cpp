#include "app/sim_online.h"

#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/sim_lockstep.h"
#include "platform/log.h"

namespace tv::sim {

namespace {

// One game's side of lockstep: its own presses are decided `delay` steps ahead and sent; the
// other's arrive; a step is played when both are there, never guessed.
class Peer {
 public:
  Peer(uint64_t seed, bool blue, int delay, uint64_t presserSeed)
      : match_(seed), blue_(blue), delay_(delay), presser_(presserSeed) {
    for (int i = 0; i < delay; ++i) {
      mine_.push_back(false);
      theirs_[i] = false;
    }
  }

  // The press to send for the step `delay` ahead of the one to be played now, if not yet sent.
  std::optional<std::pair<long, bool>> nextPress() {
    const long target = static_cast<long>(mine_.size());
    if (target > match_.steps() + delay_) return std::nullopt;
    const bool held = presser_.next();
    mine_.push_back(held);
    return std::make_pair(target, held);
  }
  void receive(long step, bool held) { theirs_[step] = held; }

  // Plays the next step when both inputs are there; false when it has to wait.
  bool tryStep(std::string* log) {
    const long s = match_.steps();
    const auto them = theirs_.find(s);
    if (them == theirs_.end() || s >= static_cast<long>(mine_.size())) return false;
    const bool me = mine_[static_cast<size_t>(s)];
    const StepInput in = static_cast<StepInput>(
        (blue_ ? (me ? kBlueHeld : 0) : (me ? kRedHeld : 0)) |
        (blue_ ? (them->second ? kRedHeld : 0) : (them->second ? kBlueHeld : 0)));
    theirs_.erase(them);
    match_.step(in);
    if (log) log->push_back(static_cast<char>('0' + in));
    return true;
  }

  const LockstepMatch& match() const { return match_; }

 private:
  LockstepMatch match_;
  bool blue_;
  int delay_;
  RandomPresser presser_;
  std::vector<bool> mine_;
  std::map<long, bool> theirs_;
};

struct PairResult {
  bool same = false;
  uint64_t blueHash = 0, redHash = 0, replayHash = 0;
  int blue = 0, red = 0;
  long steps = 0;
  int desyncs = 0;
};

PairResult playDirect(const PairOptions& o, uint64_t seed) {
  Peer blue(seed, true, o.inputDelay, seed * 2 + 1);
  Peer red(seed, false, o.inputDelay, seed * 2 + 2);
  InputLog log{seed, {}};
  PairResult r;
  while (!blue.match().over() && blue.match().steps() < o.maxSteps) {
    if (auto p = blue.nextPress()) red.receive(p->first, p->second);
    if (auto p = red.nextPress()) blue.receive(p->first, p->second);
    const bool a = blue.tryStep(&log.steps);
    const bool b = red.tryStep(nullptr);
    if (a != b) break;  // one side waits on the other: cannot happen with a direct hand-over
    if (blue.match().steps() % kStepsPerSecond == 0 &&
        blue.match().stateHash() != red.match().stateHash())
      ++r.desyncs;
  }
  r.blueHash = blue.match().stateHash();
  r.redHash = red.match().stateHash();
  r.blue = blue.match().blueScore();
  r.red = blue.match().redScore();
  r.steps = blue.match().steps();
  LockstepMatch replay(seed);
  for (const char c : log.steps) replay.step(static_cast<StepInput>(c - '0'));
  r.replayHash = replay.stateHash();
  r.same = r.blueHash == r.redHash && r.blueHash == r.replayHash && r.desyncs == 0;
  return r;
}

}  // namespace

int playOnlinePairs(const PairOptions& o) {
  Log::instance().setEcho(false);
  int failures = 0, desyncs = 0;
  nlohmann::ordered_json results = nlohmann::ordered_json::array();
  for (int i = 0; i < o.matches; ++i) {
    const uint64_t seed = o.seed + static_cast<uint64_t>(i);
    const PairResult r = playDirect(o, seed);
    failures += r.same ? 0 : 1;
    desyncs += r.desyncs;
    if (o.json) {
      results.push_back({{"match", i + 1},
                         {"seed", seed},
                         {"score", {r.blue, r.red}},
                         {"steps", r.steps},
                         {"blue_hash", std::to_string(r.blueHash)},
                         {"red_hash", std::to_string(r.redHash)},
                         {"replay_hash", std::to_string(r.replayHash)},
                         {"same", r.same}});
    } else {
      std::printf("pair %d: %d-%d after %ld steps, hashes %016llx %016llx replay %016llx: %s\n",
                  i + 1, r.blue, r.red, r.steps, static_cast<unsigned long long>(r.blueHash),
                  static_cast<unsigned long long>(r.redHash),
                  static_cast<unsigned long long>(r.replayHash), r.same ? "same" : "DIFFERENT");
      std::fflush(stdout);
    }
  }
  if (o.json) {
    const nlohmann::ordered_json doc = {{"matches", o.matches},
                                        {"input_delay_steps", o.inputDelay},
                                        {"desyncs", desyncs},
                                        {"different", failures},
                                        {"results", std::move(results)}};
    std::printf("%s\n", doc.dump(2).c_str());
  } else {
    std::printf("summary: %d pairs, %d different, %d desyncs\n", o.matches, failures, desyncs);
  }
  return failures > 0 ? 1 : 0;
}

}  // namespace tv::sim
