/*
 * Mirrors each status change from the connectivity checker into a field and a stored preference,
 * and passes queries on to the checker.
 */
#include "online/SkeletonIRVExample.h"

#include <string>

#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace tv {

void SkeletonIRVExample::start() {
  // Cleared before subscribing, so a status left from an earlier run is not read as current.
  engine().prefs().set(keys::netStatus_, std::string());
  checker_ = &gameObject().require<ConnectivityChecker>();
  checker_->subscribe([this](NetStatus s) { netStatusChanged(s); });
}

void SkeletonIRVExample::netStatusChanged(NetStatus status) {
  netStatus = status;
  engine().prefs().set(keys::netStatus_, std::string(netStatusName(status)));
}

// False until start() has found the checker.
bool SkeletonIRVExample::isNetVerified() const { return checker_ && checker_->isNetVerified(); }

void SkeletonIRVExample::forceReverification() {
  if (checker_) checker_->forceReverification();
}

}  // namespace tv
