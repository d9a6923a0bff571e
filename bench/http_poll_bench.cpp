// What the web requests cost a frame: one poll of the multi handle with requests in flight to a
// server that holds every reply, the case where a frame must not wait at all.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/http.h"

namespace {

// A loopback socket that accepts connections (the kernel's backlog) and never answers.
struct SilentListener {
  int fd = -1;
  int port = 0;
  SilentListener() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 256) != 0) return;
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~SilentListener() { close(fd); }
};

void BM_PollWithRequestsInFlight(benchmark::State& state) {
  SilentListener silent;
  tv::HttpClient client;
  std::vector<tv::HttpHandle> requests;
  requests.reserve(static_cast<size_t>(state.range(0)));
  for (int i = 0; i < state.range(0); ++i)
    requests.push_back(client.get("http://127.0.0.1:" + std::to_string(silent.port) + "/x"));
  for (int i = 0; i < 50; ++i) client.poll();  // connected and sent: only waiting is left
  for (auto _ : state) client.poll();
  state.counters["in_flight"] = static_cast<double>(client.inFlight());
}
BENCHMARK(BM_PollWithRequestsInFlight)->Arg(0)->Arg(1)->Arg(8)->Arg(32);

}  // namespace
