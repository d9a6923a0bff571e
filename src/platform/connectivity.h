#pragma once
// Whether the game's service can really be reached: a probe of a health address, started in the
// background on the engine's web requests and repeated on a real-time beat (it goes on while the
// game is paused), with every change of status told to the subscribers by its name.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/http.h"

namespace tv {

// In this order: no reply at all; a probe out, nothing known yet; the address answered with an
// error status; something else answered (a redirect, as a captive portal gives, or the wrong
// reply); the address answered as it should.
enum class NetStatus { Offline, PendingVerification, Error, Mismatch, NetVerified };

std::string_view netStatusName(NetStatus status);

class ConnectivityChecker : public ComponentT<ConnectivityChecker> {
 public:
  // The health address to probe; nothing is probed while it is empty.
  std::string probeUrl;
  // A reply that does not hold this text is a mismatch; empty accepts any 2xx reply.
  std::string expectedBody;
  double verifiedEverySeconds = 2.0;  // a working connection is checked again this often
  double retryEverySeconds = 1.0;     // and a missing one this often, so a return shows quickly
  long probeTimeoutMs = 3000;

  NetStatus status() const { return status_; }
  bool isNetVerified() const { return status_ == NetStatus::NetVerified; }
  // Called with the new status at every change.
  void subscribe(std::function<void(NetStatus)> listener);
  // Probes again at the next frame, whatever the beat says.
  void forceReverification();

  void update() override;
  void onDestroy() override;

 private:
  void setStatus(NetStatus s);
  NetStatus classify(const HttpRequest& reply) const;
  NetStatus status_ = NetStatus::Offline;
  bool everProbed_ = false;
  double nextProbeAt_ = 0.0;  // real seconds of the engine's clock
  HttpHandle probe_;
  std::vector<std::function<void(NetStatus)>> listeners_;
};

}  // namespace tv
