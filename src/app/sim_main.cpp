// trelvado-sim: the game headless, faster than real time, for tests, tuning and benchmarks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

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
  std::fprintf(stderr,
               "usage: trelvado-sim --dump-scene [--frames N]\n"
               "       trelvado-sim --physics-check [--seed S] [--json]\n"
               "  --dump-scene     print the built game scene as a tree\n"
               "  --frames N       run N headless frames before dumping (default 0)\n"
               "  --physics-check  run the player body trials and report them\n"
               "  --seed S         seed of the trials (default 1)\n"
               "  --json           one JSON object instead of text\n");
}

}  // namespace

int main(int argc, char** argv) {
  bool dump = false;
  bool physics = false;
  bool json = false;
  uint64_t seed = 1;
  int frames = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dump-scene") {
      dump = true;
    } else if (arg == "--physics-check") {
      physics = true;
    } else if (arg == "--json") {
      json = true;
    } else if (arg == "--seed" && i + 1 < argc) {
      char* end = nullptr;
      seed = std::strtoull(argv[++i], &end, 10);
      if (!end || *end != '\0') {
        std::fprintf(stderr, "trelvado-sim: --seed wants a whole number\n");
        return 2;
      }
    } else if (arg == "--frames" && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    } else {
      std::fprintf(stderr, "trelvado-sim: unknown option %s\n", arg.c_str());
      usage();
      return 2;
    }
  }
  if (!dump && !physics) {
    usage();
    return 2;
  }
  try {
    if (physics) return tv::sim::physicsCheck(seed, json);
    tv::Log::instance().setEcho(false);
    // The simulator never touches the player's store.
    tv::Engine engine(std::make_unique<tv::MemoryPrefs>());
    tv::buildGameScene(engine);
    engine.runFrames(frames);
    std::fputs(tv::dumpScene(engine).c_str(), stdout);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "trelvado-sim: %s\n", e.what());
    return 1;
  }
}
