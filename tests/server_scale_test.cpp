// The game server scaled out: two trelvado-server processes on one PostgreSQL behind nginx, all
// started by the test, take a thousand results for the same two players at once.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/GameClient.h"
#include "support/NginxServer.h"

namespace tv::testing {
namespace {

// The game reads these members as integers or as decimal text.
int64_t number(const nlohmann::json& reply, const char* key) {
  const nlohmann::json& v = reply.at(key);
  return v.is_string() ? std::stoll(v.get<std::string>()) : v.get<int64_t>();
}

using Job = std::function<std::optional<nlohmann::json>(GameClient&, int)>;

struct Outcome {
  int succeeded = 0;
  std::string firstFailure;  // the first reply that was not a success, or "no reply"
};

// Runs job(client, i) for every i below `count` from `clients` threads at once, each with its own
// keep-alive connection.
Outcome inParallel(int port, int count, int clients, const Job& job) {
  std::atomic<int> succeeded{0};
  std::mutex mutex;
  Outcome outcome;
  std::vector<std::thread> threads;
  threads.reserve(clients);
  for (int t = 0; t < clients; ++t) {
    threads.emplace_back([&, t] {
      GameClient client(port);
      for (int i = t; i < count; i += clients) {
        const auto reply = job(client, i);
        if (GameClient::succeeded(reply)) {
          ++succeeded;
        } else {
          std::lock_guard lock(mutex);
          if (outcome.firstFailure.empty())
            outcome.firstFailure = reply ? reply->dump() : "no reply";
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  outcome.succeeded = succeeded.load();
  return outcome;
}

int linesWith(const std::string& text, const std::string& word) {
  int n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(ServerScaleOut, TwoServersBehindNginxLoseNoUpdateOfAThousandConcurrentResults) {
  const std::string store = sharedPostgres().freshDatabase();
  // Two devices send everything here: the per-device limits would refuse most of it.
  const std::vector<std::string> flags = {"--rate-limit", "1000000", "--rate-burst", "1000000"};
  ServerProcess first("postgresql:", flags, store);
  ServerProcess second("postgresql:", flags, store);
  NginxServer nginx({first.port(), second.port()});

  GameClient setup(nginx.port());
  GameDevice alpha("4100000001");
  GameDevice bravo("4100000002");
  setup.registerPlayer(alpha, "ScaleAlpha");
  setup.registerPlayer(bravo, "ScaleBravo");
  ASSERT_TRUE(setup.searchUntilOffered(alpha, bravo));
  ASSERT_TRUE(setup.searchUntilOffered(bravo, alpha));

  // Half the pairings started by each player, so the results lock the two rows from both sides.
  constexpr int kResults = 1000;
  constexpr int kClients = 50;
  const Outcome started = inParallel(nginx.port(), kResults, kClients, [&](GameClient& c, int i) {
    return i % 2 == 0 ? c.startGame(alpha, bravo) : c.startGame(bravo, alpha);
  });
  ASSERT_EQ(started.succeeded, kResults) << started.firstFailure;
  // Alpha wins every match: reported 3-1 by alpha, 1-3 by bravo.
  const Outcome recorded = inParallel(nginx.port(), kResults, kClients, [&](GameClient& c, int i) {
    return i % 2 == 0 ? c.gameData(alpha, bravo, "3,1") : c.gameData(bravo, alpha, "1,3");
  });
  EXPECT_EQ(recorded.succeeded, kResults) << recorded.firstFailure;

  const auto a = setup.myInfo(alpha);
  const auto b = setup.myInfo(bravo);
  ASSERT_TRUE(GameClient::succeeded(a) && GameClient::succeeded(b));
  EXPECT_EQ(number(*a, "win"), kResults);
  EXPECT_EQ(number(*a, "loss"), 0);
  EXPECT_EQ(number(*a, "score"), 1000 + 25 * kResults);
  EXPECT_EQ(number(*b, "win"), 0);
  EXPECT_EQ(number(*b, "loss"), kResults);
  EXPECT_EQ(number(*b, "score"), 0);        // a loss never takes a score below 0
  EXPECT_EQ(number(*a, "user_status"), 0);  // no pairing was left open

  // Both servers took results: nginx spread the load.
  EXPECT_GT(linesWith(first.log(), "gameData"), 0);
  EXPECT_GT(linesWith(second.log(), "gameData"), 0);
}

}  // namespace
}  // namespace tv::testing
