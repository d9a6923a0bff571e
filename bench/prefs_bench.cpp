// Cost of the preference store calls the game makes every frame, on a real file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "match/StoredKeys.h"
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
    // A realistic store: the catalogue's keys are all present.
    for (const auto& slot : tv::keys::formLockSlots) {
      for (int k = 0; k < tv::keys::formCount; ++k)
        prefs_->setInt(tv::keys::formalarLockStatus(slot.name, k), 1);
    }
    prefs_->set(tv::keys::myUserNickName, "Kaleci");
  }
  ~StoreInTempDir() {
    prefs_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  tv::Prefs& prefs() { return *prefs_; }

 private:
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

}  // namespace
