// trelvado: the game. Until the window arrives it runs the scene in real time without one.
#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

#include "content/GameScene.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"

int main() {
  try {
    tv::Engine engine(tv::SqlitePrefs::open(tv::defaultPrefsPath()));
    tv::buildGameScene(engine);
    std::printf("Trelvado: the scene is running; stored data lives in %s\n",
                tv::defaultPrefsPath().string().c_str());
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!engine.quitRequested()) {
      const auto now = clock::now();
      engine.frame(std::chrono::duration<double>(now - last).count());
      last = now;
      std::this_thread::sleep_until(now + std::chrono::microseconds(16667));
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "trelvado: %s\n", e.what());
    return 1;
  }
}
