// The game server scaled out: two trelvado-server processes on one PostgreSQL behind nginx, all
// started by the test, take a thousand results for the same two players at once; and each
// server's places and pages follow the score changes made through the other one.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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

// Polls `probe` until it gives `want` or ten seconds pass; the last answer.
template <typename F>
auto eventually(const decltype(std::declval<F>()())& want, F probe) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto got = probe();
  while (got != want && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    got = probe();
  }
  return got;
}

TEST(ServerScaleOut, PlacesAndPagesFollowScoreChangesMadeThroughTheOtherServer) {
  const std::string store = sharedPostgres().freshDatabase();
  const std::vector<std::string> flags = {"--rate-limit", "1000000", "--rate-burst", "1000000"};
  ServerProcess east("postgresql:", flags, store);
  ServerProcess west("postgresql:", flags, store);
  GameClient e(east.port());
  GameClient w(west.port());
  std::vector<GameDevice> p = {GameDevice("4300000001"), GameDevice("4300000002"),
                               GameDevice("4300000003"), GameDevice("4300000004")};
  const std::vector<std::string> names = {"RankOne", "RankTwo", "RankThree", "RankFour"};
  // Registered through both servers; every one starts at 1000, ties ordered by id.
  for (std::size_t i = 0; i < p.size(); ++i) (i < 2 ? e : w).registerPlayer(p[i], names[i]);

  auto play = [](GameClient& c, const GameDevice& winner, const GameDevice& loser, int times) {
    ASSERT_TRUE(c.searchUntilOffered(winner, loser));
    for (int i = 0; i < times; ++i) {
      ASSERT_TRUE(GameClient::succeeded(c.startGame(winner, loser)));
      ASSERT_TRUE(GameClient::succeeded(c.gameData(winner, loser, "3,1")));
    }
  };
  auto place = [](GameClient& c, const GameDevice& d) -> int64_t {
    const auto info = c.myInfo(d);
    return GameClient::succeeded(info) ? number(*info, "position") : -1;
  };
  // The place the scores give: the residents' from the board (they never change here; pages are
  // kept up to a second), the players' own from their profiles; in a tie residents (seeded
  // first) and lower ids come first.
  auto expectedPlace = [&](std::size_t who) {
    std::vector<std::pair<std::string, int64_t>> rows;
    for (int page = 1; page <= 10; ++page) {
      const auto board =
          e.get("getBoard",
                {{"user_id", p[0].userId}, {"page", std::to_string(page)}, {"hash", p[0].hash()}});
      if (!GameClient::succeeded(board)) return int64_t{-1};
      for (const auto& row : board->at("users")) {
        const std::string name = row.at("username").get<std::string>();
        if (std::find(names.begin(), names.end(), name) == names.end())
          rows.emplace_back(name, number(row, "score"));
      }
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
      const auto info = e.myInfo(p[i]);
      if (!GameClient::succeeded(info)) return int64_t{-1};
      rows.emplace_back(names[i], number(*info, "score"));
    }
    int64_t score = -1;
    for (const auto& [name, s] : rows)
      if (name == names[who]) score = s;
    int64_t above = 0;
    for (const auto& [name, s] : rows) {
      const auto mine = std::find(names.begin(), names.end(), name);
      const bool person = mine != names.end();
      const bool earlier = !person || static_cast<std::size_t>(mine - names.begin()) < who;
      if (s > score || (s == score && earlier && name != names[who])) ++above;
    }
    return above + 1;
  };

  const int64_t oneBefore = place(w, p[0]);
  const int64_t twoBefore = place(w, p[1]);
  // Through the east server only: three climbs past one and two (1050), four falls (950).
  play(e, p[2], p[3], 2);
  EXPECT_EQ(eventually(oneBefore + 1, [&] { return place(w, p[0]); }), oneBefore + 1);
  EXPECT_EQ(eventually(twoBefore + 1, [&] { return place(w, p[1]); }), twoBefore + 1);
  EXPECT_EQ(place(w, p[0]), expectedPlace(0));

  // Through the west server only: two climbs past three (1075), one falls below four (925).
  const int64_t threeBefore = place(e, p[2]);
  const int64_t fourBefore = place(e, p[3]);
  play(w, p[1], p[0], 3);
  EXPECT_EQ(eventually(threeBefore + 1, [&] { return place(e, p[2]); }), threeBefore + 1);
  EXPECT_EQ(eventually(fourBefore - 1, [&] { return place(e, p[3]); }), fourBefore - 1);
  for (std::size_t i = 0; i < p.size(); ++i) {
    EXPECT_EQ(place(e, p[i]), expectedPlace(i)) << names[i];
    EXPECT_EQ(place(w, p[i]), expectedPlace(i)) << names[i];
  }

  // The west server's page holds three where its place says, and its page count follows the
  // players registered through the east server: 54 residents and 4 players, then 3 more.
  const int64_t three = place(w, p[2]);
  const auto page = w.get("getBoard", {{"user_id", p[2].userId},
                                       {"page", std::to_string((three + 9) / 10)},
                                       {"hash", p[2].hash()}});
  ASSERT_TRUE(GameClient::succeeded(page));
  const auto& row = page->at("users").at(static_cast<std::size_t>((three - 1) % 10));
  EXPECT_EQ(row.at("username"), "RankThree");
  EXPECT_EQ(row.at("is_me"), 1);
  EXPECT_EQ(number(*page, "page_count"), 6);
  for (int i = 0; i < 3; ++i) {
    GameDevice more("43000001" + std::to_string(10 + i));
    e.registerPlayer(more, "RankMore" + std::to_string(i));
  }
  EXPECT_EQ(eventually(int64_t{7},
                       [&] {
                         const auto b = w.get(
                             "getBoard",
                             {{"user_id", p[2].userId}, {"page", "1"}, {"hash", p[2].hash()}});
                         return GameClient::succeeded(b) ? number(*b, "page_count") : -1;
                       }),
            7);
}

}  // namespace
}  // namespace tv::testing
