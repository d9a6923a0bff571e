/*
 * Runs one web probe at a time from update(), turns its reply into a status and tells the
 * listeners when that status changes. A frame waits for the probe that is out, or reads its reply
 * and sets the time of the next, or starts a new one once that time has come. classify() judges
 * the reply and setStatus() is the one place that changes status_.
 */
#include "platform/connectivity.h"

#include "platform/engine.h"

namespace tv {

std::string_view netStatusName(NetStatus status) {
  switch (status) {
    case NetStatus::Offline:
      return "Offline";
    case NetStatus::PendingVerification:
      return "PendingVerification";
    case NetStatus::Error:
      return "Error";
    case NetStatus::Mismatch:
      return "Mismatch";
    case NetStatus::NetVerified:
      return "NetVerified";
  }
  return "Offline";
}

void ConnectivityChecker::subscribe(std::function<void(NetStatus)> listener) {
  listeners_.push_back(std::move(listener));
}

void ConnectivityChecker::forceReverification() { nextProbeAt_ = 0.0; }

void ConnectivityChecker::update() {
  if (probeUrl.empty()) return;
  const double now = engine().clock().realTime();
  if (probe_) {
    if (!probe_->finished()) return;
    const NetStatus result = classify(*probe_);
    probe_.reset();
    // Counted from the frame that reads the reply: with the defaults, a good one read at 10.0 puts
    // the next probe at 12.0, any other at 11.0.
    nextProbeAt_ =
        now + (result == NetStatus::NetVerified ? verifiedEverySeconds : retryEverySeconds);
    setStatus(result);
    return;
  }
  if (now < nextProbeAt_) return;
  HttpRequestOptions options;
  options.timeoutMs = probeTimeoutMs;
  options.connectTimeoutMs = probeTimeoutMs;
  options.maxBodyBytes = std::size_t{64} << 10;  // a health reply is a few bytes
  probe_ = engine().http().get(probeUrl, options);
  // Only the first probe is news: later ones keep the last answer until they bring a new one.
  if (!everProbed_) setStatus(NetStatus::PendingVerification);
  everProbed_ = true;
}

NetStatus ConnectivityChecker::classify(const HttpRequest& reply) const {
  // Tested first, since a status of 0 would otherwise fall below 200 and count as Error.
  if (!reply.error().empty() || reply.status() == 0) return NetStatus::Offline;
  if (reply.status() >= 300 && reply.status() < 400) return NetStatus::Mismatch;
  if (reply.status() < 200 || reply.status() >= 300) return NetStatus::Error;
  if (!expectedBody.empty() && reply.body().find(expectedBody) == std::string::npos)
    return NetStatus::Mismatch;
  return NetStatus::NetVerified;
}

void ConnectivityChecker::setStatus(NetStatus s) {
  if (s == status_) return;
  // Stored before the calls, so a listener that asks status() gets the new value.
  status_ = s;
  for (const auto& listener : listeners_) listener(s);
}

void ConnectivityChecker::onDestroy() {
  if (probe_) engine().http().release(probe_);
  probe_.reset();
}

}  // namespace tv
