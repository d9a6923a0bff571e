// trelvado: the game in a window (or offscreen for a screenshot).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "app/app_game.h"
#include "platform/log.h"
#include "platform/prefs.h"

int main(int argc, char** argv) {
  tv::AppOptions options;
  std::string error;
  if (!tv::parseArgs(argc, argv, &options, &error)) {
    std::fprintf(stderr, "trelvado: %s\n%s", error.c_str(), tv::usageText().c_str());
    return 2;
  }
  try {
    tv::Log::instance().setEcho(true);
    // A screenshot run leaves the player's store alone.
    std::unique_ptr<tv::Prefs> prefs;
    if (options.screenshot.empty())
      prefs = tv::SqlitePrefs::open(tv::defaultPrefsPath());
    else
      prefs = std::make_unique<tv::MemoryPrefs>();
    // A development run of the authoring environment, read once here.
    const char* authoring = std::getenv("TRELVADO_AUTHORING");
    options.authoring = authoring && std::string(authoring) == "1";
    tv::GameApp app(options, std::move(prefs));
    if (!app.open(&error)) {
      std::fprintf(stderr, "trelvado: %s\n", error.c_str());
      return 1;
    }
    return app.run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "trelvado: %s\n", e.what());
    return 1;
  }
}
