/*
 * Launches a companion server process the first time the connectivity checker reports offline, and
 * stops it when the component is destroyed. The checker's callback drives everything: it attempts
 * the launch, then asks for a new probe if a child is held. The public fields must be filled in
 * before that first report.
 */
#include "online/LocalServerKeeper.h"

#include <filesystem>

#include "platform/child_program.h"
#include "platform/connectivity.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace tv {

void LocalServerKeeper::start() {
  ConnectivityChecker& checker = gameObject().require<ConnectivityChecker>();
  checker.subscribe([this, &checker](NetStatus s) {
    if (s != NetStatus::Offline) return;
    offlineSeen();
    // Also runs on later offline reports while the child is held, so a server still starting up
    // gets probed again.
    if (child_) checker.forceReverification();
  });
}

void LocalServerKeeper::offlineSeen() {
  if (tried_ || !allowed || program.empty()) return;
  tried_ = true;  // once a run: a server that will not start is not started again and again
  // The log sits beside the store file: "data/game.db" gives "data/server.log".
  const std::filesystem::path log = std::filesystem::path(store).parent_path() / "server.log";
  std::string error;
  std::unique_ptr<ChildProgram> child =
      ChildProgram::start(program,
                          {"--listen", listen, "--store", "sqlite:" + store, "--hash-offset",
                           std::to_string(hashOffset), "--quiet"},
                          log, &error);
  if (!child) {
    logLine("the local game server could not start: " + error);
    return;
  }
  logLine("local game server started on " + listen + " (store " + store + ")");
  child_ = std::move(child);
}

void LocalServerKeeper::onDestroy() {
  // Null when nothing was launched or the launch failed.
  if (child_) child_->stop();
  child_.reset();
}

}  // namespace tv
