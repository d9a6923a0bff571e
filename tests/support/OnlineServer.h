#pragma once
// A game scene pointed at the real trelvado-server: the online tests press the game's buttons and
// the server answers as it would a player.

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "match/StoredKeys.h"
#include "online/ApiClass_.h"
#include "online/OnlineSettings.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "support/LoopbackPort.h"
#include "support/ServerProcess.h"

namespace tv::testing {

// trelvado-server on a free port with a fresh SQLite store (the server tests' fixture), and its
// base address as the game's setting writes it.
class OnlineServer {
 public:
  explicit OnlineServer(std::vector<std::string> extra = {})
      : process_("sqlite:", [&] {
          extra.emplace_back("--quiet");
          return extra;
        }()) {}
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port()) + "/"; }
  int port() const { return process_.port(); }

 private:
  ServerProcess process_;
};

// Points the scene's online root at a server and runs frames, with a moment of real time each,
// so replies from the other process can arrive.
inline void pointAt(Scene& scene, const std::string& base) {
  OnlineSettings s;
  std::string error;
  if (!s.setServerUrl("test", base, &error)) throw std::runtime_error(error);
  applyOnlineSettings(scene, s);
}

inline bool runOnline(Engine& engine, const std::function<bool()>& done, double gameSeconds) {
  const double end = engine.clock().realTime() + gameSeconds;
  while (engine.clock().realTime() < end) {
    engine.frame(Engine::kHeadlessFrame);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  return done();
}

inline int logCount(std::string_view line) {
  int n = 0;
  for (const std::string& l : Log::instance().lines()) n += l == line ? 1 : 0;
  return n;
}

}  // namespace tv::testing
