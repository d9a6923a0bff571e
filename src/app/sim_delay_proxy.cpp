/*
 * Pairs an accepted client with a new connection to the target port and runs two pumps for them,
 * one for each direction. Inside a pump, the reader gives each chunk a time to leave and a second
 * thread sends it then, so a chunk waiting out its delay does not hold up the reading of the next.
 * The accept loop and the readers watch one atomic stop flag. The destructor closes a pair's
 * descriptors only after joining the threads that use them.
 */
#include "app/sim_delay_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>

namespace tv::sim {

namespace {

using Clock = std::chrono::steady_clock;

// One direction: a reader that stamps each chunk with its time to go, a writer that sends it then.
void pump(int from, int to, double delayMs, double spreadMs, uint64_t seed,
          const std::atomic<bool>& stop) {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::pair<Clock::time_point, std::string>> queue;
  bool ended = false;
  std::thread writer([&] {
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex);
      ready.wait(lock, [&] { return ended || !queue.empty(); });
      // Waking with an empty queue means the reader has ended and everything it queued is sent;
      // only then does the peer get the end of the stream.
      if (queue.empty()) break;
      const Clock::time_point at = queue.front().first;
      // The lock is released for the sleep so that the reader can go on queuing. Only this thread
      // pops, so the front is still the same chunk afterwards.
      lock.unlock();
      std::this_thread::sleep_until(at);
      lock.lock();
      std::string chunk = std::move(queue.front().second);
      queue.pop_front();
      lock.unlock();
      for (size_t sent = 0; sent < chunk.size();) {
        const ssize_t n = ::send(to, chunk.data() + sent, chunk.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
      }
    }
    ::shutdown(to, SHUT_WR);
  });
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> spread(-spreadMs, spreadMs);
  Clock::time_point last = Clock::now();
  char buf[16384];
  while (!stop) {
    pollfd p{from, POLLIN, 0};
    // The 100 ms timeout lets an idle pump notice the stop flag.
    if (::poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = ::recv(from, buf, sizeof buf, 0);
    if (n <= 0) break;
    // With a delay of 50 and a spread of 10 the hold is 40 to 60 ms. A chunk read at 0 ms and held
    // 60 leaves at 60; one read at 5 ms and held 40 would leave at 45, so it is moved to 60.
    const auto hold = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(delayMs + spread(random)));
    // Never before the chunk ahead of it: TCP keeps the order.
    last = std::max(last, Clock::now() + hold);
    const std::lock_guard<std::mutex> lock(mutex);
    queue.emplace_back(last, std::string(buf, static_cast<size_t>(n)));
    ready.notify_one();
  }
  {
    // Changed under the mutex, so the writer cannot miss the wake-up between testing its condition
    // and going to sleep.
    const std::lock_guard<std::mutex> lock(mutex);
    ended = true;
    ready.notify_one();
  }
  // The writer uses this function's locals by reference, so it must finish before they go.
  writer.join();
}

}  // namespace

DelayProxy::DelayProxy(int port, double delayMs, double spreadMs, uint64_t seed)
    : target_(port), delayMs_(delayMs), spreadMs_(spreadMs), seed_(seed) {
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // The port in `a` is still 0, so bind() lets the system pick a free one and getsockname() reads
  // it back.
  if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listen_, 16) != 0 ||
      ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    throw std::runtime_error("the delay proxy cannot listen");
  port_ = ntohs(a.sin_port);
  // Started last, once the listening socket and port_ are set.
  acceptor_ = std::thread([this] { acceptLoop(); });
}

void DelayProxy::acceptLoop() {
  while (!stop_) {
    pollfd p{listen_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(target_));
    if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(client);
      if (server >= 0) ::close(server);
      continue;
    }
    // Without Nagle's algorithm, small writes are not held back beyond the delay drawn for them.
    const int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockets_.push_back(client);
    sockets_.push_back(server);
    // Two seeds per connection, one for each direction: starting from 1, the first pair uses 3 and
    // 4, the next 5 and 6.
    const uint64_t s = seed_ += 2;
    pumps_.emplace_back(
        [this, client, server, s] { pump(client, server, delayMs_, spreadMs_, s, stop_); });
    pumps_.emplace_back(
        [this, client, server, s] { pump(server, client, delayMs_, spreadMs_, s + 1, stop_); });
  }
}

// The acceptor is joined first, so sockets_ and pumps_ no longer change and need no lock. Shutting
// the sockets down wakes pumps blocked in a send or receive. Closing waits until they are joined,
// since a descriptor number freed earlier could be reused while a pump still holds it.
DelayProxy::~DelayProxy() {
  stop_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  for (const int s : sockets_) ::shutdown(s, SHUT_RDWR);
  for (std::thread& t : pumps_) t.join();
  for (const int s : sockets_) ::close(s);
  if (listen_ >= 0) ::close(listen_);
}

}  // namespace tv::sim
