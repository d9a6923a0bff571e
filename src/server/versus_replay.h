#pragma once
// The match's input log played through by the simulator, a program apart: the server links no
// game code, and the game's own engine (the very build the players run) gives the result.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tv::server {

struct ReplayedResult {
  int blue = 0, red = 0;
  bool decided = false;
  long steps = 0;
  std::string hash;
};

// Runs `program --replay-log LOG` and reads its JSON; nothing when it fails, prints no result or
// runs past `limit` (then it is killed).
std::optional<ReplayedResult> replayLog(const std::filesystem::path& program,
                                        const std::filesystem::path& log,
                                        std::chrono::seconds limit, std::string* error);

}  // namespace tv::server
