// trelvado-sim: the game headless, faster than real time, for tests, tuning and benchmarks.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "content/GameScene.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: trelvado-sim --dump-scene [--frames N]\n"
               "  --dump-scene   print the built game scene as a tree\n"
               "  --frames N     run N headless frames before dumping (default 0)\n");
}

}  // namespace

int main(int argc, char** argv) {
  bool dump = false;
  int frames = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dump-scene") {
      dump = true;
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
  if (!dump) {
    usage();
    return 2;
  }
  try {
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
