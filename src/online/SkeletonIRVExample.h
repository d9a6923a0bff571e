#pragma once
// The connectivity flag writer: keeps the checker's status name under "netStatus_", which every
// online feature reads to know whether the device is online ("NetVerified") or not.
#include "platform/component.h"
#include "platform/connectivity.h"

namespace tv {

class SkeletonIRVExample : public ComponentT<SkeletonIRVExample> {
 public:
  NetStatus netStatus = NetStatus::Offline;

  // Clears the flag and listens to the checker on this object.
  void start() override;
  void netStatusChanged(NetStatus status);
  bool isNetVerified() const;
  void forceReverification();

 private:
  ConnectivityChecker* checker_ = nullptr;
};

}  // namespace tv
