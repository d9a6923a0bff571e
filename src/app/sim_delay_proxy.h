#pragma once
// A TCP proxy on loopback that holds every chunk for a delay drawn in [delay - spread,
// delay + spread] each way, keeping the order: a far link, for the lockstep figures and tests.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tv::sim {

class DelayProxy {
 public:
  // Forwards to `port` on 127.0.0.1; listens on a free port of its own.
  DelayProxy(int port, double delayMs, double spreadMs, uint64_t seed);
  ~DelayProxy();
  DelayProxy(const DelayProxy&) = delete;
  DelayProxy& operator=(const DelayProxy&) = delete;
  int port() const { return port_; }

 private:
  void acceptLoop();
  int listen_ = -1;
  int port_ = 0;
  int target_;
  double delayMs_, spreadMs_;
  std::atomic<uint64_t> seed_;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::vector<std::thread> pumps_;
  std::vector<int> sockets_;
};

}  // namespace tv::sim
