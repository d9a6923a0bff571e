#pragma once
// The real trelvado-server on a free loopback port with its own store in a fresh folder, and a
// game scene pointed at it: the online tests press the game's buttons and the server answers as
// it would a player.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
#include "platform/child_program.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "support/TempDir.h"

namespace tv::testing {

// A loopback port nobody listens on right now: bound, then let go.
inline int freeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    throw std::runtime_error("no free loopback port");
  }
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// trelvado-server from the build's bin folder, beside the test program.
class OnlineServer {
 public:
  explicit OnlineServer(std::vector<std::string> extra = {}) {
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    port_ = freeLoopbackPort();
    std::vector<std::string> args = {"--listen", "127.0.0.1:" + std::to_string(port_), "--store",
                                     "sqlite:" + (dir_.path() / "server.sqlite").string(),
                                     "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string error;
    child_ = ChildProgram::start(self.parent_path() / "trelvado-server", args,
                                 dir_.path() / "server.log", &error);
    if (!child_) throw std::runtime_error("trelvado-server: " + error);
    HttpClient http;
    for (int i = 0; i < 1000; ++i) {
      HttpHandle r = http.get(base() + "health");
      while (!r->finished()) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (r->status() == 200) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("trelvado-server did not answer on port " + std::to_string(port_));
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  int port() const { return port_; }

 private:
  TempDir dir_{"trelvado-server"};
  int port_ = 0;
  std::unique_ptr<ChildProgram> child_;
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
