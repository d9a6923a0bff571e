// Cost of the preference store calls the game makes every frame, on a real file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "match/StoredKeys.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace {

namespace fs = std::filesystem;

class StoreInTempDir {
 public:
  StoreInTempDir() {
    std::string pattern = (fs::temp_directory_path() / "trelvado-prefs-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    prefs_ = tv::SqlitePrefs::open(dir_ / "prefs.sqlite");
    if (!prefs_->persistent()) throw std::runtime_error("the benchmark store fell back to memory");
    // A realistic store: the 160 form locks, and as many other keys as the catalogue has, each
    // with a text as long as the longest the game keeps (the 32-character request hash).
    for (const auto& slot : tv::keys::formLockSlots) {
      for (int k = 0; k < tv::keys::formCount; ++k)
        prefs_->setInt(tv::keys::formalarLockStatus(slot.name, k), 1);
    }
    for (int k = 0; k < otherKeys; ++k)
      prefs_->setString("catalogueKey" + std::to_string(k), std::string(32, 'a'));
    prefs_->set(tv::keys::myUserNickName, "Kaleci");
  }
  ~StoreInTempDir() {
    prefs_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  tv::Prefs& prefs() { return *prefs_; }
  fs::path file() const { return dir_ / "prefs.sqlite"; }
  // Closes the store so the next open finds everything in the main file, as after a launch.
  void close() { prefs_.reset(); }

 private:
  static constexpr int otherKeys = 80;
  fs::path dir_;
  std::unique_ptr<tv::SqlitePrefs> prefs_;
};

// Every call changes the value, so every call commits a transaction.
void BM_SqliteSetIntCommitted(benchmark::State& state) {
  StoreInTempDir store;
  int32_t gold = 0;
  for (auto _ : state) store.prefs().set(tv::keys::currentGold_, ++gold);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteSetIntCommitted);

void BM_SqliteSetTextCommitted(benchmark::State& state) {
  StoreInTempDir store;
  const std::string values[2] = {"NetVerified", "NetNotVerified"};
  std::size_t i = 0;
  for (auto _ : state) store.prefs().set(tv::keys::netStatus_, values[++i & 1]);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteSetTextCommitted);

// What most per-frame writes are: the value the key already holds.
void BM_SqliteSetIntUnchanged(benchmark::State& state) {
  StoreInTempDir store;
  store.prefs().set(tv::keys::currentCam_, 1);
  for (auto _ : state) store.prefs().set(tv::keys::currentCam_, 1);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteSetIntUnchanged);

void BM_SqliteGetInt(benchmark::State& state) {
  StoreInTempDir store;
  store.prefs().set(tv::keys::currentGold_, 500);
  for (auto _ : state) benchmark::DoNotOptimize(store.prefs().get(tv::keys::currentGold_));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteGetInt);

void BM_SqliteGetText(benchmark::State& state) {
  StoreInTempDir store;
  for (auto _ : state) benchmark::DoNotOptimize(store.prefs().get(tv::keys::myUserNickName));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteGetText);

// What a launch pays to open the store: the full integrity check and reading every key.
void BM_SqliteOpenRealisticStore(benchmark::State& state) {
  StoreInTempDir store;
  store.close();
  for (auto _ : state) {
    auto prefs = tv::SqlitePrefs::open(store.file());
    if (!prefs->persistent()) state.SkipWithError("the store fell back to memory");
    benchmark::DoNotOptimize(prefs->getInt("currentGold_"));
  }
  tv::Log::instance().clear();
}
BENCHMARK(BM_SqliteOpenRealisticStore)->Unit(benchmark::kMicrosecond);

// The two checks alone on the same store, to show what the full one adds over the quick one.
void runCheck(benchmark::State& state, const char* pragma) {
  StoreInTempDir store;
  store.close();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(store.file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot open the store");
  }
  for (auto _ : state) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
}
void BM_IntegrityCheckRealisticStore(benchmark::State& state) {
  runCheck(state, "PRAGMA integrity_check");
}
BENCHMARK(BM_IntegrityCheckRealisticStore)->Unit(benchmark::kMicrosecond);
void BM_QuickCheckRealisticStore(benchmark::State& state) { runCheck(state, "PRAGMA quick_check"); }
BENCHMARK(BM_QuickCheckRealisticStore)->Unit(benchmark::kMicrosecond);

}  // namespace
