// A game server killed outright (kill -9) in the middle of a stream of results, a hundred times,
// on the same store: every result it acknowledged is there afterwards, and the store is sound.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/GameClient.h"

namespace tv::testing {
namespace {

int64_t number(const nlohmann::json& reply, const char* key) {
  const nlohmann::json& v = reply.at(key);
  return v.is_string() ? std::stoll(v.get<std::string>()) : v.get<int64_t>();
}

// What the streams saw: results acknowledged, results sent whose reply the kill cut off, and
// replies that refused a result (there must be none).
struct Tally {
  std::atomic<int> acknowledged{0};
  std::atomic<int> unanswered{0};
  std::atomic<int> refused{0};
};

// Plays matches with the opponent until the server stops answering: startGame, then the result.
void streamResults(int port, const GameDevice& reporter, const GameDevice& opponent,
                   const std::string& baskets, Tally& tally) {
  GameClient client(port);
  for (;;) {
    const auto started = client.startGame(reporter, opponent);
    if (!started) return;
    if (!GameClient::succeeded(started)) {
      ++tally.refused;
      return;
    }
    const auto result = client.gameData(reporter, opponent, baskets);
    if (!result) {
      ++tally.unanswered;
      return;
    }
    if (!GameClient::succeeded(result)) {
      ++tally.refused;
      return;
    }
    ++tally.acknowledged;
  }
}

// The SQLite file's own verdict, and the results it holds: closed pairings of the player.
struct SqliteCheck {
  std::string integrity;
  int64_t finishedPairings = -1;
};

SqliteCheck checkSqlite(const std::string& path, const std::string& playerId,
                        const std::string& opponentId) {
  SqliteCheck check;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return check;
  }
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr) == SQLITE_OK &&
      sqlite3_step(q) == SQLITE_ROW) {
    check.integrity = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
  }
  sqlite3_finalize(q);
  // Either player may have started the pairing; state 1 is a pairing closed by its result.
  const char* sql =
      "SELECT count(*) FROM pairings WHERE state = 1 AND "
      "((player_id = ?1 AND opponent_id = ?2) OR (player_id = ?2 AND opponent_id = ?1))";
  if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) == SQLITE_OK) {
    sqlite3_bind_int64(q, 1, std::stoll(playerId));
    sqlite3_bind_int64(q, 2, std::stoll(opponentId));
    if (sqlite3_step(q) == SQLITE_ROW) check.finishedPairings = sqlite3_column_int64(q, 0);
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  return check;
}

class ServerDurability : public ::testing::TestWithParam<std::string> {};

TEST_P(ServerDurability, EveryAcknowledgedResultSurvivesAHundredKills) {
  TempDir dir("trelvado-durability");
  const std::string store = storeUrlFor(GetParam(), dir.path());
  const std::vector<std::string> flags = {"--rate-limit", "1000000", "--rate-burst", "1000000",
                                          "--quiet"};
  std::optional<ServerProcess> server;
  server.emplace(GetParam(), flags, store);

  GameDevice alpha("4200000001");
  GameDevice bravo("4200000002");
  {
    GameClient setup(server->port());
    setup.registerPlayer(alpha, "SteadyAlpha");
    setup.registerPlayer(bravo, "SteadyBravo");
    ASSERT_TRUE(setup.searchUntilOffered(alpha, bravo));
    ASSERT_TRUE(setup.searchUntilOffered(bravo, alpha));
  }

  constexpr int kKills = 100;
  Tally tally;
  std::mt19937 random(20261225);
  std::uniform_int_distribution<int> delayUs(0, 8000);
  for (int kill = 0; kill < kKills; ++kill) {
    if (!server) server.emplace(GetParam(), flags, store);
    const int before = tally.acknowledged.load();
    // Two streams write the same two rows at once; alpha wins every match either way.
    std::thread alphaReports(streamResults, server->port(), std::cref(alpha), std::cref(bravo),
                             "3,1", std::ref(tally));
    std::thread bravoReports(streamResults, server->port(), std::cref(bravo), std::cref(alpha),
                             "1,3", std::ref(tally));
    // The kill lands at a random moment once results are flowing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (tally.acknowledged.load() == before && tally.refused.load() == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(server->pid(), SIGKILL);
    alphaReports.join();
    bravoReports.join();
    const std::string log = server->log();
    server.reset();
    ASSERT_EQ(tally.refused.load(), 0) << "after kill " << kill << "; log:\n" << log;
    ASSERT_GT(tally.acknowledged.load(), before) << "no result between kills; log:\n" << log;
  }

  server.emplace(GetParam(), flags, store);
  GameClient after(server->port());
  const auto infoA = after.myInfo(alpha);
  const auto infoB = after.myInfo(bravo);
  ASSERT_TRUE(GameClient::succeeded(infoA) && GameClient::succeeded(infoB));
  const int64_t wins = number(*infoA, "win");
  // A result whose reply the kill cut off may or may not have been committed; nothing else.
  EXPECT_GE(wins, tally.acknowledged.load());
  EXPECT_LE(wins, tally.acknowledged.load() + tally.unanswered.load());
  // Each result moved both players, whole: no half-applied transaction.
  EXPECT_EQ(number(*infoA, "loss"), 0);
  EXPECT_EQ(number(*infoA, "score"), 1000 + 25 * wins);
  EXPECT_EQ(number(*infoB, "loss"), wins);
  EXPECT_EQ(number(*infoB, "win"), 0);

  if (GetParam() == "sqlite:") {
    ::kill(server->pid(), SIGKILL);
    server.reset();
    const SqliteCheck check = checkSqlite(store.substr(7), alpha.userId, bravo.userId);
    EXPECT_EQ(check.integrity, "ok");
    EXPECT_EQ(check.finishedPairings, wins);
  }
}

// The same store kinds as the other server suites.
INSTANTIATE_TEST_SUITE_P(Stores, ServerDurability, ::testing::ValuesIn(serverStoreKinds()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param.substr(0, info.param.size() - 1);
                         });

}  // namespace
}  // namespace tv::testing
