// trelvado: the game in a window (or offscreen for a screenshot).
#include <SDL.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/app_game.h"
#include "platform/asset_cache.h"
#include "platform/baseline_maths.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace {

// Something about the player's progress they must know at once: a line on the terminal (the game
// says it on screen too, once it runs).
void tellPlayer(const std::string& text) { std::fprintf(stderr, "trelvado: %s\n", text.c_str()); }

// The game's diagnostics go to <data folder>/trelvado.log; to the terminal too with --verbose,
// or instead when there is no file to write.
std::unique_ptr<tv::Prefs> openPlayerData() {
  namespace fs = std::filesystem;
  const fs::path dir = tv::dataDirectory();
  if (dir.empty()) {
    tv::Log::instance().setEcho(true);
  } else {
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::string error;
    if (!tv::Log::instance().openFile(dir / "trelvado.log", &error)) {
      tv::Log::instance().setEcho(true);
      std::fprintf(stderr, "trelvado: %s; the game's log goes to the terminal\n", error.c_str());
    }
  }
  auto store = tv::SqlitePrefs::open(tv::defaultPrefsPath());
  if (store->ownedByAnotherGame()) {
    tellPlayer(
        "Trelvado is already running with this progress. This game shows it, but nothing you "
        "change here will be kept.");
  } else if (!store->persistent()) {
    const std::string where =
        store->file().empty() ? "no folder for it could be found" : store->file().string();
    tellPlayer("Nothing you change in this game will be kept after it closes (" + where +
               "); the game's log says why.");
  }
  return store;
}

}  // namespace

int main(int argc, char** argv) {
  // Online lockstep plays the same bits as the other side only on the maths' baseline paths.
  tv::pinBaselineMaths(argv);
  namespace fs = std::filesystem;
  // Large blocks (the cache files read at start, the atlas, the clips) go back to the system
  // when freed: with the allocator's own moving threshold they would stay in the heap for good.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  tv::AppOptions options;
  std::string error;
  if (!tv::parseArgs(argc, argv, &options, &error)) {
    std::fprintf(stderr, "trelvado: %s\n(trelvado --help lists the options)\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(tv::usageText().c_str(), stdout);
    return 0;
  }
  // Before the store and the log are opened: a run that cannot show a window touches nothing.
  if (!options.offscreen && !tv::displayAvailable()) {
    std::fprintf(stderr, "trelvado: %s\n", tv::kNoDisplayMessage);
    return 1;
  }
  try {
    tv::Log::instance().setEcho(options.verbose);
    // The sprites and sounds are made on the first start of this build and kept.
    tv::AssetCache::setProcessDirectory(tv::cacheDirectory());
    // A screenshot run leaves the player's store and log alone.
    std::unique_ptr<tv::Prefs> prefs;
    if (options.screenshot.empty())
      prefs = openPlayerData();
    else
      prefs = std::make_unique<tv::MemoryPrefs>();
    // Online play on one machine: the server beside this program, on a file beside the store.
    // Not for screenshots, which touch nothing of the player's.
    if (options.screenshot.empty() && !tv::dataDirectory().empty()) {
      std::error_code ec;
      const fs::path self = fs::read_symlink("/proc/self/exe", ec);
      if (!ec)
        options.online.localServerProgram = (self.parent_path() / "trelvado-server").string();
      options.online.localServerStore = (tv::dataDirectory() / "server.sqlite").string();
    }
    tv::GameApp app(options, std::move(prefs));
    if (!app.open(&error)) {
      std::fprintf(stderr, "trelvado: %s\n", error.c_str());
      return 1;
    }
    const int status = app.run();
    tv::Log::instance().closeFile();  // the count of a line repeated to the end is written too
    return status;
  } catch (const std::exception& e) {
    // The game cannot go on (bad data, loading stopped): the one line, and in a window a box
    // saying it, since a player who started the game from a menu has no terminal to read.
    std::fprintf(stderr, "trelvado: %s\n", e.what());
    if (!options.offscreen)
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Trelvado", e.what(), nullptr);
    return 1;
  }
}
