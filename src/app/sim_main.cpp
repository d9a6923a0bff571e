// trelvado-sim: the game headless, faster than real time, for tests, tuning and benchmarks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "app/sim_matches.h"
#include "content/GameScene.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace tv::sim {
// Trials of the player bodies; 0 when every bound holds.
int physicsCheck(uint64_t seed, bool json);
}  // namespace tv::sim

namespace {

void usage() {
  std::fprintf(
      stderr,
      "usage: trelvado-sim --dump-scene [--frames N]\n"
      "       trelvado-sim --physics-check [--seed S] [--json]\n"
      "       trelvado-sim [--mode cpuvscpu|1p|2p] [--policy idle|masher|timed] [--matches N]\n"
      "                    [--seed S] [--max-minutes M] [--endless] [--json] [--trace]\n"
      "                    [--powerups on|off]\n"
      "  --dump-scene     print the built game scene as a tree\n"
      "  --frames N       run N headless frames before dumping (default 0)\n"
      "  --physics-check  run the player body trials and report them\n"
      "  --mode           who plays: the computer both sides (default), one player, two players\n"
      "  --policy         how a human side presses (default idle)\n"
      "  --matches N      matches to play (default 1), seeds S, S+1, ...\n"
      "  --max-minutes M  game-time limit of a match (default 10)\n"
      "  --endless        endless mode\n"
      "  --seed S         seed (default 1)\n"
      "  --json           one JSON object instead of text\n"
      "  --trace          a line per goal: the last player to touch the ball, where and when\n"
      "  --powerups       the power-up match option (default: as a match starts, off)\n");
}

bool number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end && *end == '\0' && end != text;
}

}  // namespace

int main(int argc, char** argv) {
  bool dump = false;
  bool physics = false;
  int frames = 0;
  tv::sim::Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    double v = 0.0;
    if (arg == "--dump-scene") {
      dump = true;
    } else if (arg == "--physics-check") {
      physics = true;
    } else if (arg == "--json") {
      o.json = true;
    } else if (arg == "--trace") {
      o.trace = true;
    } else if (arg == "--endless") {
      o.endless = true;
    } else if (arg == "--seed" && hasValue && number(argv[i + 1], v) && v >= 0) {
      o.seed = static_cast<uint64_t>(std::strtoull(argv[++i], nullptr, 10));
    } else if (arg == "--frames" && hasValue && number(argv[i + 1], v) && v >= 0) {
      frames = static_cast<int>(v);
      ++i;
    } else if (arg == "--matches" && hasValue && number(argv[i + 1], v) && v >= 1) {
      o.matches = static_cast<int>(v);
      ++i;
    } else if (arg == "--max-minutes" && hasValue && number(argv[i + 1], v) && v > 0) {
      o.maxMinutes = v;
      ++i;
    } else if (arg == "--mode" && hasValue) {
      o.mode = argv[++i];
      if (o.mode != "cpuvscpu" && o.mode != "1p" && o.mode != "2p") {
        std::fprintf(stderr, "trelvado-sim: --mode is cpuvscpu, 1p or 2p\n");
        return 2;
      }
    } else if (arg == "--policy" && hasValue) {
      const std::string p = argv[++i];
      if (p == "idle")
        o.policy = tv::sim::PolicyKind::Idle;
      else if (p == "masher")
        o.policy = tv::sim::PolicyKind::Masher;
      else if (p == "timed")
        o.policy = tv::sim::PolicyKind::Timed;
      else {
        std::fprintf(stderr, "trelvado-sim: --policy is idle, masher or timed\n");
        return 2;
      }
    } else if (arg == "--powerups" && hasValue) {
      const std::string p = argv[++i];
      if (p != "on" && p != "off") {
        std::fprintf(stderr, "trelvado-sim: --powerups is on or off\n");
        return 2;
      }
      o.powerUps = p == "on";
    } else if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    } else {
      std::fprintf(stderr, "trelvado-sim: unknown or incomplete option %s\n", arg.c_str());
      usage();
      return 2;
    }
  }
  try {
    if (physics) return tv::sim::physicsCheck(o.seed, o.json);
    if (dump) {
      tv::Log::instance().setEcho(false);
      // The simulator never touches the player's store.
      tv::Engine engine(std::make_unique<tv::MemoryPrefs>());
      tv::buildGameScene(engine);
      engine.runFrames(frames);
      std::fputs(tv::dumpScene(engine).c_str(), stdout);
      return 0;
    }
    return tv::sim::playMatches(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "trelvado-sim: %s\n", e.what());
    return 1;
  }
}
