// A game server killed outright (kill -9) in the middle of streams of results and registrations,
// a hundred times, on the same store: every result and every player it acknowledged is there
// afterwards, and the store is sound. The streams write at once, so the server commits their
// writes together (several requests in one transaction and one sync): a kill lands in the middle
// of such a group as often as between two.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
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

// New players until the server stops answering: each acknowledged registration with its user id.
struct Registrations {
  std::mutex mutex;
  std::vector<std::pair<GameDevice, std::string>> acknowledged;  // device (with its id), name
  std::atomic<int> unanswered{0};
  std::atomic<int> refused{0};
  std::atomic<int> next{0};
};

void streamRegistrations(int port, Registrations& r) {
  GameClient client(port);
  for (;;) {
    const int n = r.next++;
    GameDevice d("44" + std::to_string(100000000 + n));
    const std::string name = "Durable" + std::to_string(n);
    if (!client.get("openGame", {{"phone_id", d.phoneId}, {"hash", d.hash()}})) return;
    const auto saved = client.get("saveName", {{"username", name}, {"hash", d.hash()}});
    if (!saved) {
      ++r.unanswered;
      return;
    }
    if (!GameClient::succeeded(saved)) {
      ++r.refused;
      return;
    }
    d.userId = std::to_string(saved->at("user_id").get<int64_t>());
    std::lock_guard lock(r.mutex);
    r.acknowledged.emplace_back(d, name);
  }
}

// Two players and the results of their matches.
struct Pair {
  Pair(const std::string& phoneA, const std::string& phoneB) : alpha(phoneA), bravo(phoneB) {}
  GameDevice alpha;
  GameDevice bravo;
  Tally tally;
};

class ServerDurability : public ::testing::TestWithParam<std::string> {};

TEST_P(ServerDurability, EveryAcknowledgedResultSurvivesAHundredKills) {
  TempDir dir("trelvado-durability");
  const std::string store = storeUrlFor(GetParam(), dir.path());
  const std::vector<std::string> flags = {"--rate-limit", "1000000", "--rate-burst", "1000000",
                                          "--quiet"};
  std::optional<ServerProcess> server;
  server.emplace(GetParam(), flags, store);

  // Four pairs: the first pair's two streams write the same two rows at once, and every pair's
  // results share the server's commits with the others' and with the registrations.
  constexpr int kPairs = 4;
  std::deque<Pair> pairs;
  {
    GameClient setup(server->port());
    for (int i = 0; i < kPairs; ++i) {
      Pair& p = pairs.emplace_back("42000000" + std::to_string(10 + 2 * i),
                                   "42000000" + std::to_string(11 + 2 * i));
      setup.registerPlayer(p.alpha, "SteadyAlpha" + std::to_string(i));
      setup.registerPlayer(p.bravo, "SteadyBravo" + std::to_string(i));
      ASSERT_TRUE(setup.searchUntilOffered(p.alpha, p.bravo));
      ASSERT_TRUE(setup.searchUntilOffered(p.bravo, p.alpha));
    }
  }
  auto total = [&](auto member) {
    int n = 0;
    for (Pair& p : pairs) n += (p.tally.*member).load();
    return n;
  };

  constexpr int kKills = 100;
  Registrations registrations;
  std::mt19937 random(20261225);
  std::uniform_int_distribution<int> delayUs(0, 8000);
  for (int kill = 0; kill < kKills; ++kill) {
    if (!server) server.emplace(GetParam(), flags, store);
    const int before = total(&Tally::acknowledged);
    // Alpha wins every match, whichever of the two reports it.
    std::vector<std::thread> streams;
    for (Pair& p : pairs) {
      streams.emplace_back(streamResults, server->port(), std::cref(p.alpha), std::cref(p.bravo),
                           "3,1", std::ref(p.tally));
      streams.emplace_back(streamResults, server->port(), std::cref(p.bravo), std::cref(p.alpha),
                           "1,3", std::ref(p.tally));
    }
    streams.emplace_back(streamRegistrations, server->port(), std::ref(registrations));
    // The kill lands at a random moment once results are flowing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (total(&Tally::acknowledged) == before && total(&Tally::refused) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(server->pid(), SIGKILL);
    for (std::thread& t : streams) t.join();
    const std::string log = server->log();
    server.reset();
    ASSERT_EQ(total(&Tally::refused), 0) << "after kill " << kill << "; log:\n" << log;
    ASSERT_EQ(registrations.refused.load(), 0) << "after kill " << kill << "; log:\n" << log;
    ASSERT_GT(total(&Tally::acknowledged), before) << "no result between kills; log:\n" << log;
  }

  server.emplace(GetParam(), flags, store);
  GameClient after(server->port());
  std::vector<int64_t> wins;
  for (Pair& p : pairs) {
    const auto infoA = after.myInfo(p.alpha);
    const auto infoB = after.myInfo(p.bravo);
    ASSERT_TRUE(GameClient::succeeded(infoA) && GameClient::succeeded(infoB));
    const int64_t won = number(*infoA, "win");
    wins.push_back(won);
    // A result whose reply the kill cut off may or may not have been committed; nothing else.
    EXPECT_GE(won, p.tally.acknowledged.load());
    EXPECT_LE(won, p.tally.acknowledged.load() + p.tally.unanswered.load());
    // Each result moved both players, whole: no half-applied transaction.
    EXPECT_EQ(number(*infoA, "loss"), 0);
    EXPECT_EQ(number(*infoA, "score"), 1000 + 25 * won);
    EXPECT_EQ(number(*infoB, "loss"), won);
    EXPECT_EQ(number(*infoB, "win"), 0);
  }
  // Every acknowledged player is there: its device sending its name again gets its own id back.
  EXPECT_GT(registrations.acknowledged.size(), 0u);
  for (auto& [device, name] : registrations.acknowledged) {
    GameDevice fresh(device.phoneId);
    const auto again = after.get("saveName", {{"username", name}, {"hash", fresh.hash()}});
    ASSERT_TRUE(GameClient::succeeded(again)) << name;
    EXPECT_EQ(std::to_string(again->at("user_id").get<int64_t>()), device.userId) << name;
    ASSERT_TRUE(GameClient::succeeded(after.myInfo(device))) << name;
  }

  if (GetParam() == "sqlite:") {
    ::kill(server->pid(), SIGKILL);
    server.reset();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const SqliteCheck check =
          checkSqlite(store.substr(7), pairs[i].alpha.userId, pairs[i].bravo.userId);
      EXPECT_EQ(check.integrity, "ok");
      EXPECT_EQ(check.finishedPairings, wins[i]);
    }
  }
}

// The same store kinds as the other server suites.
INSTANTIATE_TEST_SUITE_P(Stores, ServerDurability, ::testing::ValuesIn(serverStoreKinds()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param.substr(0, info.param.size() - 1);
                         });

}  // namespace
}  // namespace tv::testing
