// The PostgreSQL store against a real PostgreSQL of the test's own: what several server processes
// starting and writing at once must not break.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "server/Store.h"
#include "server/residents.h"
#include "support/PostgresServer.h"

namespace tv::server {
namespace {

TEST(ServerPostgresStore, SeveralProcessesStartingAtOnceCreateOneSchemaAndOneSetOfResidents) {
  const std::string url = testing::sharedPostgres().freshDatabase();
  const std::vector<ResidentSeed> residents = residentSeeds();
  std::atomic<int> failures{0};
  std::vector<std::thread> starts;
  starts.reserve(8);
  // One store each, as separate processes would have: nothing shared but the database.
  for (int i = 0; i < 8; ++i) {
    starts.emplace_back([&, i] {
      try {
        openStore(url)->prepare(residents, 1000 + i);
      } catch (const StoreError&) {
        ++failures;
      }
    });
  }
  for (std::thread& t : starts) t.join();
  EXPECT_EQ(failures.load(), 0);
  const auto store = openStore(url);
  EXPECT_EQ(store->playerCount(), static_cast<int64_t>(residents.size()));
  EXPECT_GE(store->createdAt(), 1000);
  EXPECT_LT(store->createdAt(), 1008);
}

TEST(ServerPostgresStore, OneNameRegisteredFromManyDevicesAtOnceGoesToOne) {
  const auto store = openStore(testing::sharedPostgres().freshDatabase());
  store->prepare({}, 1000);
  std::atomic<int> created{0};
  std::atomic<int> taken{0};
  std::vector<std::thread> devices;
  devices.reserve(12);
  for (int i = 0; i < 12; ++i) {
    devices.emplace_back([&, i] {
      const Registration r =
          store->registerPlayer("phone-" + std::to_string(i), "Striker", "striker", 1000, 1001);
      if (r.outcome == Registered::Created) ++created;
      if (r.outcome == Registered::NameTaken) ++taken;
    });
  }
  for (std::thread& t : devices) t.join();
  EXPECT_EQ(created.load(), 1);
  EXPECT_EQ(taken.load(), 11);
  EXPECT_EQ(store->playerCount(), 1);
}

TEST(ServerPostgresStore, ADatabaseRestartedUnderneathIsReconnectedToAndLosesNothing) {
  testing::PostgresServer pg;
  const auto store = openStore(pg.url());
  store->prepare({}, 1000);
  const Registration before = store->registerPlayer("phone-1", "Keeper", "keeper", 1000, 1001);
  ASSERT_EQ(before.outcome, Registered::Created);
  // Every idle connection of the store is cut; the next calls open new ones.
  pg.restart();
  {
#if defined(__SANITIZE_ADDRESS__)
    // libpqxx 6.4 keeps the result of the statement that found its connection gone (one block
    // per lost connection), out of the store's reach.
    __lsan::ScopedDisabler libpqxxKeepsTheFailedResult;
#endif
    EXPECT_EQ(store->playerCount(), 1);
  }
  EXPECT_EQ(store->registerPlayer("phone-1", "Keeper", "keeper", 1000, 1002).playerId,
            before.playerId);
  EXPECT_TRUE(store->healthy());
}

TEST(ServerPostgresStore, AWrongPasswordIsAStoreErrorThatDoesNotRepeatThePassword) {
  const std::string url = "postgresql://trelvado:wrong-Secret-7731@127.0.0.1:" +
                          std::to_string(testing::sharedPostgres().port()) + "/trelvado";
  try {
    openStore(url);
    FAIL() << "a wrong password opened the store";
  } catch (const StoreError& e) {
    EXPECT_EQ(std::string(e.what()).find("wrong-Secret-7731"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("postgresql"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tv::server
