// The SQLite store's log under a long stream of writes from several threads at once: copied into
// the file beside the commits and started again from its beginning, so it never grows without end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "server/Store.h"
#include "server/residents.h"
#include "support/TempDir.h"

namespace tv::server {
namespace {

std::string key(int round, int thread, int i) {
  return std::to_string(round) + "-" + std::to_string(thread) + "-" + std::to_string(i);
}

TEST(ServerSqliteStore, TheLogStaysBoundedUnderAStreamOfWritesAndLosesNone) {
  testing::TempDir dir("trelvado-sqlite-store");
  const std::filesystem::path file = dir.path() / "server.sqlite";
  const auto store = openStore("sqlite:" + file.string());
  store->prepare(residentSeeds(), 1000);

  const std::filesystem::path log = file.string() + "-wal";
  // Each round some 30 MB of log pages if nothing were copied back (a few pages per commit).
  constexpr int kRounds = 4;
  constexpr int kThreads = 8;
  constexpr int kEach = 400;
  std::uintmax_t firstRound = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::thread> writers;
    writers.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
      writers.emplace_back([&, round, t] {
        for (int i = 0; i < kEach; ++i) {
          const std::string id = key(round, t, i);
          store->announceDevice("phone-" + id, "hash-" + id, 2000 + i);
        }
      });
    }
    for (std::thread& w : writers) w.join();
    if (round == 0) firstRound = std::filesystem::file_size(log);
  }
  // A last durable write, whose sync covers every device before it.
  ASSERT_EQ(store->registerPlayer("phone-0-0-0", "LastWriter", "lastwriter", 1000, 3000).outcome,
            Registered::Created);

  // A log never started again would be four times the first round's by now; one whose copying
  // back lags behind on a loaded machine still starts again well before that.
  EXPECT_LT(std::filesystem::file_size(log), 3 * firstRound);
  for (int round = 0; round < kRounds; ++round) {
    for (int t = 0; t < kThreads; ++t) {
      for (int i = 0; i < kEach; i += 37) {
        const std::string id = key(round, t, i);
        EXPECT_EQ(store->phoneByHashKey("hash-" + id), "phone-" + id);
      }
    }
  }
}
}  // namespace
}  // namespace tv::server
