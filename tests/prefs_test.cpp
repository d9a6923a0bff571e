/*
 * Runs the preference store through gtest, with one contract checked against both the memory and
 * the SQLite implementation and the rest against files on disk. The contract tests write, read
 * back, close and reopen, so one check covers the live store and the stored file; a random
 * sequence then compares the two implementations call by call. The file tests damage, lock or
 * write-protect the store from outside, through raw bytes, a second SQLite connection or a child
 * process, then look at values, log lines and files left behind. Log and environment are
 * process-wide, so fixtures clear or restore them, and a store must be closed before its file is
 * opened again for writing.
 */
#include "platform/prefs.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "match/StoredKeys.h"
#include "platform/log.h"
#include "platform/random.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using tv::Log;

using TempDir = tv::testing::TempDir;

// Stream buffer iterators copy every byte, whitespace and nulls included. A file that cannot be
// opened gives an empty string and no failure, so it is up to the caller's comparison to notice a
// missing file.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, std::string_view bytes) {
  // Truncation matters when new content is shorter than the old: without it the tail of the
  // earlier store would remain. The stream closes on return, so the next open of the path sees all
  // the bytes.
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool endsWith(std::string_view s, std::string_view end) {
  // The size test must come first. With a shorter s the subtraction would wrap around to a huge
  // offset and substr would throw.
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// The store files set aside in a folder, without their "-wal" and "-shm" companions.
std::vector<fs::path> setAsideStores(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(".corrupt-") == std::string::npos) continue;
    // Companions are moved along with a store, so counting them would make one damaged store look
    // like several, and the tests expect exactly one entry.
    if (endsWith(name, "-wal") || endsWith(name, "-shm") || endsWith(name, "-journal")) continue;
    out.push_back(e.path());
  }
  return out;
}

// Direct access to a store file, as another program would have it.
class RawDb {
 public:
  explicit RawDb(const fs::path& file) {
    // sqlite3_open creates a missing file, which foreignSchema and damagedIndex rely on after
    // removing the old one. A failed open normally still leaves a handle, so the message can be
    // read here and the destructor can close it.
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(db_);
  }
  // Closing the connection rolls back a transaction still open on it. The failed-write test
  // releases its write lock in just this way.
  ~RawDb() { sqlite3_close(db_); }
  bool exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // Gives the first column of the first row, or an empty string when the query fails or finds no
  // row. SQLite converts numbers to text, so a stored 77 comes back as "77". The column must not
  // be NULL, because the pointer goes straight into a string.
  std::string text(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

// ---- Both stores keep the same contract ----

struct MemoryStore {
  // Read at compile time by reopen() to choose its branch; the tag types hold no store themselves.
  static constexpr bool persistent = false;
};
struct SqliteStore {
  static constexpr bool persistent = true;
};

template <typename Store>
class PrefsContract : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log is one object for the whole process, so lines from an earlier test would otherwise
    // still be there.
    Log::instance().clear();
    reopen();
  }

  // The sqlite store is closed and opened again, so every check also covers what reaches the file.
  tv::Prefs& reopen() {
    if constexpr (Store::persistent) {
      // The old store has to go before open() runs. In a plain assignment the new store would be
      // opened while the old one still owned the file, and it would come up as a second store that
      // only reads.
      prefs_.reset();
      prefs_ = tv::SqlitePrefs::open(dir_.path() / "prefs.sqlite");
    } else if (!prefs_) {
      // Made once and then kept, as a memory store has no file to come back from. For it the "next
      // launch" check simply repeats the reads on the same object.
      prefs_ = std::make_unique<tv::MemoryPrefs>();
    }
    return *prefs_;
  }
  tv::Prefs& prefs() { return *prefs_; }

  // Runs a check on the live store and again after a reopen.
  template <typename Check>
  void bothLaunches(Check check) {
    {
      // The inner braces end this trace before the reopen, so a failure names only the launch it
      // happened in.
      SCOPED_TRACE("this launch");
      check(prefs());
    }
    SCOPED_TRACE("next launch");
    check(reopen());
  }

  // Members are destroyed in reverse order, so with the folder declared first the store is closed
  // before the folder object goes.
  TempDir dir_;
  std::unique_ptr<tv::Prefs> prefs_;
};

using Stores = ::testing::Types<MemoryStore, SqliteStore>;
class StoreNames {
 public:
  // gtest calls this once per type to name the suites, giving PrefsContract/Memory and
  // PrefsContract/Sqlite in place of bare index numbers.
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, MemoryStore> ? "Memory" : "Sqlite";
  }
};
TYPED_TEST_SUITE(PrefsContract, Stores, StoreNames);

TYPED_TEST(PrefsContract, AbsentKeysReadZeroAndEmpty) {
  auto& p = this->prefs();
  // The empty string is an ordinary key here: it reads as absent until written, like the others.
  for (std::string_view key : {"currentGold_", "phone_id", "", "never written"}) {
    EXPECT_EQ(p.getInt(key), 0) << key;
    EXPECT_EQ(p.getString(key), "") << key;
    EXPECT_FALSE(p.hasKey(key)) << key;
  }
  EXPECT_EQ(p.get(tv::keys::currentGold_), 0);
  EXPECT_EQ(p.get(tv::keys::myUserNickName), "");
}

TYPED_TEST(PrefsContract, ValuesRoundTrip) {
  const std::vector<int32_t> ints = {0, 1, -1, 42, INT32_MIN, INT32_MAX};
  // The texts cover a present but empty value, multi-byte characters, a value of 100000 bytes and
  // an embedded null. The s suffix on "a\0b" keeps all three bytes; as a plain literal it would
  // end after the first letter and test nothing.
  const std::vector<std::string> texts = {"",
                                          "NetVerified",
                                          "çalışma şğü 🙂",
                                          "a\0b"s,
                                          std::string(100000, 'x'),
                                          "2024-06-01T12:00:00.0000000+03:00"};
  auto& p = this->prefs();
  for (std::size_t i = 0; i < ints.size(); ++i) p.setInt("int" + std::to_string(i), ints[i]);
  for (std::size_t i = 0; i < texts.size(); ++i) p.setString("text" + std::to_string(i), texts[i]);

  // The lambda takes its own p on purpose. Once bothLaunches reopens a SQLite store, the outer
  // reference points at a destroyed object, so checks must use the parameter.
  this->bothLaunches([&](tv::Prefs& p) {
    for (std::size_t i = 0; i < ints.size(); ++i)
      EXPECT_EQ(p.getInt("int" + std::to_string(i)), ints[i]);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(p.getString("text" + std::to_string(i)), texts[i]) << i;
      EXPECT_TRUE(p.hasKey("text" + std::to_string(i)));
    }
  });
}

TYPED_TEST(PrefsContract, LaterWriteWins) {
  auto& p = this->prefs();
  p.setInt("currentGold_", 100);
  p.setInt("currentGold_", 150);
  p.setString("netStatus_", "NetVerified");
  p.setString("netStatus_", "");
  this->bothLaunches([](tv::Prefs& p) {
    EXPECT_EQ(p.getInt("currentGold_"), 150);
    EXPECT_EQ(p.getString("netStatus_"), "");
    // An empty string is a stored value, not a deletion: getString alone cannot tell the two
    // apart, hasKey can.
    EXPECT_TRUE(p.hasKey("netStatus_"));
  });
}

TYPED_TEST(PrefsContract, WritingTheOtherTypeReplacesTheValue) {
  auto& p = this->prefs();
  p.setInt("becomesText", 7);
  p.setString("becomesText", "7");
  p.setString("becomesInt", "hello");
  p.setInt("becomesInt", 3);
  this->bothLaunches([](tv::Prefs& p) {
    // The text is "7", yet the number reads 0: a value is seen only through the type it was last
    // written with, and digits in a text are not converted.
    EXPECT_EQ(p.getInt("becomesText"), 0);
    EXPECT_EQ(p.getString("becomesText"), "7");
    EXPECT_EQ(p.getString("becomesInt"), "");
    EXPECT_EQ(p.getInt("becomesInt"), 3);
  });
}

TYPED_TEST(PrefsContract, DeleteRemovesOnlyThatKey) {
  auto& p = this->prefs();
  p.setString("LastRewardTime", "2024-06-01T12:00:00");
  p.setInt("LastReward", 3);
  // LastReward is a prefix of both other names, so a delete that matched by prefix would also take
  // LastRewardX, which must keep its 4.
  p.setInt("LastRewardX", 4);
  p.deleteKey("LastReward");
  p.deleteKey("LastRewardTime");
  // Deleting a key that was never written is allowed and changes nothing.
  p.deleteKey("neverWritten");
  this->bothLaunches([](tv::Prefs& p) {
    EXPECT_FALSE(p.hasKey("LastReward"));
    EXPECT_EQ(p.getInt("LastReward"), 0);
    EXPECT_EQ(p.getString("LastRewardTime"), "");
    EXPECT_FALSE(p.hasKey("LastRewardTime"));
    EXPECT_EQ(p.getInt("LastRewardX"), 4);
  });
  // The store is fetched again through prefs(), because the p above may refer to the one that
  // bothLaunches closed.
  this->prefs().setInt("LastReward", 5);  // a deleted key can be written again
  this->bothLaunches([](tv::Prefs& p) { EXPECT_EQ(p.getInt("LastReward"), 5); });
}

TYPED_TEST(PrefsContract, TypedKeysUseTheirNames) {
  auto& p = this->prefs();
  // Written through the typed keys and read back by plain name, which pins the names in the file:
  // a renamed key would lose the progress of existing players.
  p.set(tv::keys::currentGold_, 250);
  p.set(tv::keys::phone_id, "123456");
  p.set(tv::keys::TimedRewardsTime, "t");
  p.remove(tv::keys::TimedRewardsTime);
  this->bothLaunches([](tv::Prefs& p) {
    EXPECT_EQ(p.getInt("currentGold_"), 250);
    EXPECT_EQ(p.get(tv::keys::currentGold_), 250);
    EXPECT_EQ(p.getString("phone_id"), "123456");
    EXPECT_FALSE(p.hasKey("TimedRewardsTime"));
  });
}

// Keys come from outside (server replies, nicknames): they must be stored as plain text.
TYPED_TEST(PrefsContract, KeysAreStoredLiterally) {
  // Besides quotes and SQL fragments, the list has pairs that a loose comparison would merge:
  // "Gold" and "gold" differ only in case, "a\0b" and "a" become equal if a key is cut at the
  // null, and "%" and "_" are wildcards under LIKE.
  const std::vector<std::string> keys = {
      "it's",
      "say \"hi\"",
      "x'); DROP TABLE prefs; --",
      "\" OR 1=1 --",
      "%",
      "_",
      "Gold",
      "gold",
      "a\0b"s,
      "a",
      "?1",
      "semi;colon",
  };
  auto& p = this->prefs();
  p.setInt("victim", 99);
  // Values start at 1 so that none equals 0, which is what an absent key reads. Two keys merged
  // into one would show the later number for both.
  for (std::size_t i = 0; i < keys.size(); ++i) p.setInt(keys[i], static_cast<int32_t>(i + 1));
  this->bothLaunches([&](tv::Prefs& p) {
    EXPECT_EQ(p.getInt("victim"), 99);
    for (std::size_t i = 0; i < keys.size(); ++i)
      EXPECT_EQ(p.getInt(keys[i]), static_cast<int32_t>(i + 1)) << keys[i];
  });
  // As a pattern, "%" would match every row, so the keys that survive show that deletion compares
  // names exactly.
  this->prefs().deleteKey("%");
  this->bothLaunches([&](tv::Prefs& p) {
    EXPECT_FALSE(p.hasKey("%"));
    EXPECT_TRUE(p.hasKey("_"));
    EXPECT_TRUE(p.hasKey("a"));
  });
}

// ---- The file store agrees with the memory store over any sequence of calls ----

TEST(PrefsAgreement, RandomCallsGiveTheSameReadsAsMemory) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.sqlite";
  tv::MemoryPrefs memory;
  auto disk = tv::SqlitePrefs::open(file);
  // The fixed seed gives the same sequence on each run, so the step number in a failure message is
  // enough to reproduce it.
  tv::Random r(2024);
  const std::vector<std::string> keys = {"k0", "k1", "k2", "k3", "k4", ""};
  for (int step = 0; step < 3000; ++step) {
    const std::string& key =
        keys[static_cast<std::size_t>(r.rangeExclusive(0, static_cast<int>(keys.size())))];
    switch (r.rangeExclusive(0, 4)) {
      case 0: {
        const int32_t v =
            r.rangeInclusive(-2, 2);  // small values repeat, so unchanged writes happen
        memory.setInt(key, v);
        disk->setInt(key, v);
        break;
      }
      case 1: {
        const std::string v(static_cast<std::size_t>(r.rangeInclusive(0, 2)), 'a');
        memory.setString(key, v);
        disk->setString(key, v);
        break;
      }
      case 2:
        memory.deleteKey(key);
        disk->deleteKey(key);
        break;
      default:
        // One step in four lands here and one in twenty of those reopens the file, so 3000 steps
        // give roughly 37 reopens spread among the writes.
        if (r.rangeExclusive(0, 20) == 0) {
          disk.reset();  // one store per file at a time: a second one would only read
          disk = tv::SqlitePrefs::open(file);
        }
        break;
    }
    // All keys are compared after each step, not just the one touched, so a write that disturbs a
    // neighbour is caught at the step that did it.
    for (const auto& k : keys) {
      ASSERT_EQ(disk->getInt(k), memory.getInt(k)) << "step " << step << " key " << k;
      ASSERT_EQ(disk->getString(k), memory.getString(k)) << "step " << step << " key " << k;
      ASSERT_EQ(disk->hasKey(k), memory.hasKey(k)) << "step " << step << " key " << k;
    }
  }
}

// ---- The file store on bad ground ----

class SqlitePrefsFile : public ::testing::Test {
 protected:
  void SetUp() override { Log::instance().clear(); }
  fs::path file() const { return dir_.path() / "prefs.sqlite"; }

  // A store with enough rows to span many pages, closed so everything is in the main file.
  void writeHealthyStore(int rows = 3000) {
    auto p = tv::SqlitePrefs::open(file());
    ASSERT_TRUE(p->persistent());
    // The default 3000 rows of 50 bytes are 150000 bytes of values alone, more than 36 pages of
    // 4096. Halving the file or hitting its middle page therefore lands in table data.
    for (int i = 0; i < rows; ++i) p->setString("key" + std::to_string(i), std::string(50, 'x'));
  }

  TempDir dir_;
};

TEST_F(SqlitePrefsFile, CreatesMissingFoldersAndKeepsValuesAcrossLaunches) {
  const fs::path nested = dir_.path() / "a" / "b" / "prefs.sqlite";
  {
    auto p = tv::SqlitePrefs::open(nested);
    ASSERT_TRUE(p->persistent());
    p->set(tv::keys::currentGold_, 1234);
    p->set(tv::keys::myUserNickName, "Kaleci");
  }
  auto p = tv::SqlitePrefs::open(nested);
  EXPECT_TRUE(p->persistent());
  EXPECT_EQ(p->get(tv::keys::currentGold_), 1234);
  EXPECT_EQ(p->get(tv::keys::myUserNickName), "Kaleci");
  // Creating folders, starting a new store and reopening it are normal events and must leave no
  // log line.
  EXPECT_TRUE(Log::instance().lines().empty());
}

TEST_F(SqlitePrefsFile, WriteIsCommittedWhenTheCallReturns) {
  auto p = tv::SqlitePrefs::open(file());
  p->setInt("currentGold_", 77);
  p->setString("phone_id", "654321");
  RawDb other(file());  // another connection sees only committed data
  EXPECT_EQ(other.text("SELECT value FROM prefs WHERE name = 'currentGold_'"), "77");
  EXPECT_EQ(other.text("SELECT value FROM prefs WHERE name = 'phone_id'"), "654321");
}

struct Damage {
  const char* name;
  // Runs on a closed store. It may alter the file in place or replace it, but must leave a file at
  // the same path.
  void (*apply)(const fs::path& file);
};

void garbage(const fs::path& f) {
  std::string bytes;
  tv::Random r(1);
  // The upper bound is exclusive, so all byte values from 0 to 255 can occur, and the fixed seed
  // makes the same garbage each time.
  for (int i = 0; i < 10000; ++i) bytes += static_cast<char>(r.rangeExclusive(0, 256));
  writeFile(f, bytes);
}
void textFile(const fs::path& f) { writeFile(f, "currentGold_=500\nphone_id=123456\n"); }
// The first page stays intact, so the file still looks like a SQLite database at its start while
// the pages after the cut are gone.
void truncatedToHalf(const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }
// A SQLite file begins with a 100-byte header, so 60 bytes cut it short.
void truncatedInsideHeader(const fs::path& f) { fs::resize_file(f, 60); }
void damagedPage(const fs::path& f) {
  // Overwrite the cell pointers of a page in the middle of the table.
  std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
  // The integer divisions round down to a page start. With 50 pages, 204800 / 4096 / 2 * 4096 is
  // 102400, and adding 8 steps over the header of a leaf page to 102408. The 64 bytes of 0xff then
  // make 32 two-byte cell pointers of 65535, far outside a 4096-byte page.
  io.seekp(static_cast<std::streamoff>(fs::file_size(f) / 4096 / 2 * 4096 + 8));
  const std::string junk(64, '\xff');
  io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}
void foreignSchema(const fs::path& f) {
  fs::remove(f);
  RawDb db(f);
  // This is a sound SQLite file whose prefs table merely has other columns, so page checks pass
  // and only a look at the schema can reject it.
  db.exec("CREATE TABLE prefs(id INTEGER PRIMARY KEY, blob BLOB)");
}

// Rows whose index disagrees with the table: the page structure is sound, so quick_check passes,
// and only the full check finds that a row is missing from the index.
void damagedIndex(const fs::path& f) {
  fs::remove(f);
  int indexRoot = 0;
  {
    RawDb db(f);
    db.exec("CREATE TABLE prefs(name TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID");
    db.exec("CREATE INDEX prefs_by_value ON prefs(value)");
    // Numbers from 10 to 29 keep all values the same length, and twenty short rows fit in one
    // page, so the root page of the index holds every entry itself.
    for (int i = 10; i < 30; ++i) {
      const std::string sql = "INSERT INTO prefs VALUES('key" + std::to_string(i) + "', 'value-" +
                              std::to_string(i) + "-a')";
      db.exec(sql.c_str());
    }
    // SQLite counts pages from 1, hence the subtraction when the offset is computed: a root page
    // of 3 starts at byte 8192. The offsets assume pages of 4096 bytes, which is asserted before
    // the file is edited.
    indexRoot =
        std::stoi(db.text("SELECT rootpage FROM sqlite_schema WHERE name = 'prefs_by_value'"));
    ASSERT_EQ(db.text("PRAGMA page_size"), "4096");
  }
  std::string bytes = readFile(f);
  const std::size_t pageStart = static_cast<std::size_t>(indexRoot - 1) * 4096;
  ASSERT_LE(pageStart + 4096, bytes.size());
  // "value-17-a" becomes "value-17-b": still in order between its neighbours, but no longer the
  // value the table holds.
  const std::size_t at = bytes.find("value-17-a", pageStart);
  // The search starts at the index page because the table holds the same text elsewhere in the
  // file. If nothing is found the result is npos, the largest value, so this one comparison covers
  // both a missing match and one on a later page.
  ASSERT_LT(at, pageStart + 4096) << "the index page holds the value";
  // "value-17-a" has ten characters, so offset 9 is its last letter.
  bytes[at + 9] = 'b';
  writeFile(f, bytes);

  RawDb check(f);
  ASSERT_EQ(check.text("PRAGMA quick_check"), "ok") << "the damage must be one quick_check misses";
  ASSERT_NE(check.text("PRAGMA integrity_check"), "ok");
}

class SqlitePrefsDamage : public SqlitePrefsFile, public ::testing::WithParamInterface<Damage> {};

TEST_P(SqlitePrefsDamage, UnreadableFileIsSetAsideAndAFreshStoreStarts) {
  writeHealthyStore();
  GetParam().apply(file());
  // Taken after the damage and before the open, to show later that setting the file aside changed
  // none of its bytes.
  const std::string damagedBytes = readFile(file());

  {
    auto p = tv::SqlitePrefs::open(file());
    EXPECT_TRUE(p->persistent());
    EXPECT_FALSE(p->hasKey("key1"));
    p->setInt("currentGold_", 9);
  }

  // The message is matched in two parts, since the reason inside the parentheses depends on the
  // kind of damage.
  EXPECT_TRUE(Log::instance().containsSubstring("prefs: store file " + file().string() +
                                                " is unreadable ("));
  const auto aside = setAsideStores(dir_.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(Log::instance().containsSubstring("; set aside as " + aside[0].string() +
                                                ", starting a fresh store"));
  // Comparing inside EXPECT_TRUE keeps thousands of binary bytes out of the output when the check
  // fails.
  EXPECT_TRUE(readFile(aside[0]) == damagedBytes) << "the damaged file is kept as it was";

  // Cleared so that the final check covers the second open alone: a repaired location must not be
  // reported again.
  Log::instance().clear();
  auto p = tv::SqlitePrefs::open(file());
  EXPECT_EQ(p->getInt("currentGold_"), 9) << "the fresh store keeps its writes";
  EXPECT_TRUE(Log::instance().lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, SqlitePrefsDamage,
                         ::testing::Values(Damage{"Garbage", garbage}, Damage{"TextFile", textFile},
                                           Damage{"TruncatedToHalf", truncatedToHalf},
                                           Damage{"TruncatedInsideHeader", truncatedInsideHeader},
                                           Damage{"DamagedPage", damagedPage},
                                           Damage{"ForeignSchema", foreignSchema},
                                           Damage{"DamagedIndex", damagedIndex}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqlitePrefsFile, LogLeftBesideADamagedFileGoesAsideWithIt) {
  writeHealthyStore(10);
  garbage(file());
  // Appending with += adds to the file name of a copied path; the / operator would name an entry
  // inside a folder instead.
  writeFile(fs::path(file()) += "-wal", "stale log");
  auto p = tv::SqlitePrefs::open(file());
  EXPECT_TRUE(p->persistent());
  const auto aside = setAsideStores(dir_.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(readFile(fs::path(aside[0]) += "-wal"), "stale log");
  // The fresh store may create a log of its own under this name, so the test rejects only the old
  // content and not the existence of the file.
  EXPECT_FALSE(fs::exists(fs::path(file()) += "-wal") &&
               readFile(fs::path(file()) += "-wal") == "stale log");
}

// A game killed mid-launch leaves its write-ahead log and its shared-memory index beside the store;
// if the store is then found damaged, both go aside with it under the same new name.
TEST_F(SqlitePrefsFile, CompanionsLeftByACrashGoAsideWithTheDamagedFile) {
  const auto crashed = tv::testing::runInChild([&] {
    auto p = tv::SqlitePrefs::open(file());
    for (int i = 0; i < 50; ++i) p->setInt("currentGold_", i);
    kill(getpid(), SIGKILL);  // no clean close: the log is not folded into the file
    return std::string();
  });
  ASSERT_FALSE(crashed.exitedNormally);
  const fs::path wal = fs::path(file()) += "-wal";
  const fs::path shm = fs::path(file()) += "-shm";
  ASSERT_TRUE(fs::exists(wal) && fs::exists(shm)) << "the crash leaves both companions";
  // Saved before the next open, which moves the log and may start a new one under the same name.
  const std::string walBytes = readFile(wal);
  garbage(file());

  auto p = tv::SqlitePrefs::open(file());
  EXPECT_TRUE(p->persistent());
  EXPECT_FALSE(p->hasKey("currentGold_"));
  const auto aside = setAsideStores(dir_.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(readFile(fs::path(aside[0]) += "-wal") == walBytes) << "the log is kept as it was";
  EXPECT_TRUE(fs::exists(fs::path(aside[0]) += "-shm"));
  // What is left under the live name belongs to the fresh store alone.
  p->setInt("currentGold_", 7);
  p.reset();
  EXPECT_EQ(tv::SqlitePrefs::open(file())->getInt("currentGold_"), 7);
}

TEST_F(SqlitePrefsFile, UnwritableLocationFallsBackToMemory) {
  writeFile(dir_.path() / "notAFolder", "x");
  // The parent of this path is a regular file, so the folder cannot be created by any user, root
  // included. Mode bits would not stop root.
  const fs::path inside = dir_.path() / "notAFolder" / "prefs.sqlite";
  auto p = tv::SqlitePrefs::open(inside);
  EXPECT_FALSE(p->persistent());
  EXPECT_TRUE(Log::instance().containsSubstring("keeping preferences in memory for this launch"));
  p->setInt("currentGold_", 5);
  p->setString("phone_id", "111111");
  EXPECT_EQ(p->getInt("currentGold_"), 5);
  EXPECT_EQ(p->getString("phone_id"), "111111");
  EXPECT_EQ(readFile(dir_.path() / "notAFolder"), "x");
}

TEST_F(SqlitePrefsFile, FolderInPlaceOfTheFileIsLeftAlone) {
  // This makes a folder where the store file belongs and puts an entry inside it, so moving or
  // replacing it would show.
  fs::create_directories(file() / "something");
  auto p = tv::SqlitePrefs::open(file());
  EXPECT_FALSE(p->persistent());
  EXPECT_TRUE(fs::is_directory(file() / "something"));
  EXPECT_TRUE(setAsideStores(dir_.path()).empty());
}

TEST_F(SqlitePrefsFile, StoreLockedByAnotherProgramIsNotSetAside) {
  {
    // A rollback-journal file under an exclusive lock: switching it to WAL must wait.
    RawDb db(file());
    db.exec("CREATE TABLE prefs(name TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID");
    db.exec("INSERT INTO prefs VALUES('currentGold_', 40)");
  }
  RawDb holder(file());
  // In rollback-journal mode an exclusive transaction blocks readers too, so the store cannot even
  // look at its rows. That has to be told apart from damage: a busy file is fine once the lock
  // ends.
  ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));
  ASSERT_TRUE(holder.exec("INSERT INTO prefs VALUES('x', 1)"));
  {
    auto p = tv::SqlitePrefs::open(file());
    EXPECT_FALSE(p->persistent());
    EXPECT_TRUE(Log::instance().containsSubstring("cannot be opened now"));
  }
  EXPECT_TRUE(setAsideStores(dir_.path()).empty());
  // The rollback drops the row 'x' and frees the file, after which the same path opens normally
  // and still gives 40.
  ASSERT_TRUE(holder.exec("ROLLBACK"));
  EXPECT_EQ(tv::SqlitePrefs::open(file())->getInt("currentGold_"), 40);
}

TEST_F(SqlitePrefsFile, FailedWriteIsLoggedKeptForTheLaunchAndStoredOnceWritesWork) {
  auto p = tv::SqlitePrefs::open(file());
  p->setInt("currentGold_", 10);
  // Held in an optional so that the connection, and with it the lock, can be ended halfway through
  // the test.
  auto holder = std::make_optional<RawDb>(file());
  ASSERT_TRUE(holder->exec("BEGIN IMMEDIATE"));  // holds the write lock

  p->setInt("currentGold_", 60);
  p->setString("phone_id", "222222");
  p->setInt("LastReward", 2);
  p->deleteKey("LastReward");
  EXPECT_TRUE(Log::instance().containsSubstring("prefs: cannot store key \"currentGold_\""));
  // Four calls fail in a row, but only the first is logged.
  EXPECT_EQ(Log::instance().lines().size(), 1u) << "one line per spell of failures";
  EXPECT_EQ(p->getInt("currentGold_"), 60);
  EXPECT_EQ(p->getString("phone_id"), "222222");
  // p still owns the store, so this second one only reads and shows what is committed: the 10 from
  // before the lock, not the 60 p reports from memory.
  EXPECT_EQ(tv::SqlitePrefs::open(file())->getInt("currentGold_"), 10)
      << "nothing claims to be stored that is not";

  holder.reset();
  p->setInt("currentGold_", 60);  // same value as the failed write: must not be skipped
  EXPECT_TRUE(Log::instance().containsSubstring("work again"));
  p.reset();

  auto next = tv::SqlitePrefs::open(file());
  EXPECT_EQ(next->getInt("currentGold_"), 60);
  // phone_id was not written again after the lock ended, so the one successful write must also
  // have stored what earlier failures left pending. The deletion of LastReward is covered in the
  // same way.
  EXPECT_EQ(next->getString("phone_id"), "222222");
  EXPECT_FALSE(next->hasKey("LastReward"));
}

TEST_F(SqlitePrefsFile, ValueOfAnUnknownTypeReadsAsAbsent) {
  // The temporary store closes at the end of this statement, before the raw connection adds its
  // rows.
  tv::SqlitePrefs::open(file())->setInt("keep", 1);
  {
    RawDb db(file());
    // The values are a fraction, a blob and 9000000000, which is above the 32-bit maximum of
    // 2147483647. The last must read as absent, not as a number cut down to 32 bits.
    db.exec("INSERT INTO prefs VALUES('real', 2.5), ('blob', x'00ff'), ('wide', 9000000000)");
  }
  auto p = tv::SqlitePrefs::open(file());
  EXPECT_TRUE(p->persistent());
  EXPECT_EQ(p->getInt("keep"), 1);
  for (const char* key : {"real", "blob", "wide"}) {
    EXPECT_FALSE(p->hasKey(key)) << key;
    EXPECT_EQ(p->getInt(key), 0) << key;
  }
  p->setInt("wide", 3);
  EXPECT_EQ(tv::SqlitePrefs::open(file())->getInt("wide"), 3);
}

// A process killed in the middle of a burst of writes keeps every write it had returned from.
TEST_F(SqlitePrefsFile, KilledProcessKeepsEveryAcknowledgedWrite) {
  // The burst must outlast the kill. A default Linux pipe holds 65536 bytes, or 16384 indexes, so
  // when the parent has read 3000 the child can be about 19384 writes in, still short of 20000.
  constexpr int32_t burst = 20000;
  constexpr int32_t killAfter = 3000;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The fork comes before any store is open in the parent, because a SQLite connection must not be
  // carried into a child process.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    auto p = tv::SqlitePrefs::open(file());
    for (int32_t i = 0; i < burst; ++i) {
      p->setInt("burst" + std::to_string(i), i);
      // The index is sent only after setInt has returned, so each number in the pipe stands for a
      // finished write. _exit ends the child without running the parent's test cleanup in it.
      if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(2);
    }
    _exit(0);
  }
  // Until the parent's copy of the write end is closed, read would never report end of file and
  // the loop below would hang after the child dies.
  close(fds[1]);

  int32_t acknowledged = -1;
  int32_t received = 0;
  int32_t index;
  std::size_t have = 0;
  char* buffer = reinterpret_cast<char*>(&index);
  for (;;) {
    // A read may return part of an index, so bytes gather in the buffer until it is full: after 3
    // bytes the next call asks for 1.
    const ssize_t n = read(fds[0], buffer + have, sizeof index - have);
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
    if (have < sizeof index) continue;
    have = 0;
    ASSERT_EQ(index, acknowledged + 1);
    acknowledged = index;
    // The equality sends the signal once. The loop goes on to end of file, since indexes already
    // in the pipe are also acknowledged writes and must be found in the store.
    if (++received == killAfter) kill(child, SIGKILL);
  }
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child must die mid-burst";
  ASSERT_LT(acknowledged, burst - 1);

  {
    RawDb raw(file());
    EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");
  }
  auto p = tv::SqlitePrefs::open(file());
  ASSERT_TRUE(p->persistent());
  for (int32_t i = 0; i <= acknowledged; ++i) {
    ASSERT_EQ(p->getInt("burst" + std::to_string(i)), i)
        << "acknowledged write " << i << " of " << acknowledged;
  }
  EXPECT_FALSE(Log::instance().containsSubstring("unreadable"));
}

// ---- One running game owns the store ----

// Reads a byte from a pipe: the other process has reached that point.
bool waitFor(int fd) {
  char c = 0;
  // End of file gives 0 and so false. Once the other write ends are closed, a partner that died is
  // reported instead of waited for.
  return read(fd, &c, 1) == 1;
}
void notify(int fd) {
  const char c = 1;
  // The exit status 4, like 5 and 6 in the two-game test, shows which handover failed.
  if (write(fd, &c, 1) != 1) _exit(4);
}

// Two games on one store at once, both adding 300 gold one coin at a time: the first keeps all it
// earned, the second is told and writes nothing, though it shows the first one's progress.
TEST_F(SqlitePrefsFile, SecondGameOnTheStoreShowsTheFirstOnesProgressAndWritesNothing) {
  tv::SqlitePrefs::open(file())->setInt("currentGold_", 300);
  int opened[2], go[2], firstDone[2];
  ASSERT_EQ(pipe(opened), 0);
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(firstDone), 0);
  // Each game reports: owned by another, gold at open, gold after its increments.
  auto game = [&](bool first) {
    // first is copied because it is a parameter of the outer lambda and is gone by the time the
    // returned one runs; the pipes live in the test body and can be referenced.
    return [&, first] {
      auto p = tv::SqlitePrefs::open(file());
      std::string report =
          std::to_string(p->ownedByAnotherGame()) + " " + std::to_string(p->getInt("currentGold_"));
      notify(opened[1]);
      if (!waitFor(go[0])) _exit(5);
      // Each game counts from 300 to 600 in its own view. Only the owner's steps reach the file,
      // so it ends at 600 and not at 900.
      for (int i = 0; i < 300; ++i) p->setInt("currentGold_", p->getInt("currentGold_") + 1);
      if (!first) p->setString("secondGameWasHere", "yes");
      report += " " + std::to_string(p->getInt("currentGold_"));
      report += Log::instance().containsSubstring("in use by another running game") ? " told" : "";
      // The first game stays open until the second is done, so they truly overlap.
      if (first) {
        if (!waitFor(firstDone[0])) _exit(6);
      } else {
        notify(firstDone[1]);
      }
      return report;
    };
  };

  tv::testing::ChildProcess firstGame(game(true));
  ASSERT_TRUE(waitFor(opened[0])) << "the first game opens before the second starts";
  tv::testing::ChildProcess secondGame(game(false));
  ASSERT_TRUE(waitFor(opened[0]));
  // One byte for each game: a waitFor takes a single byte, so one notification would leave the
  // other game waiting.
  notify(go[1]);
  notify(go[1]);
  // The parent's copies of the write ends go, so a child that dies unblocks the other's reads.
  for (int fd : {go[1], firstDone[1]}) close(fd);
  const auto firstResult = firstGame.wait();
  const auto secondResult = secondGame.wait();
  for (int fd : {opened[0], opened[1], go[0], firstDone[0]}) close(fd);

  ASSERT_TRUE(firstResult.exitedNormally);
  ASSERT_TRUE(secondResult.exitedNormally);
  EXPECT_EQ(firstResult.report, "0 300 600");
  EXPECT_EQ(secondResult.report, "1 300 600 told") << "it plays on with the first one's gold";
  auto p = tv::SqlitePrefs::open(file());
  EXPECT_FALSE(p->ownedByAnotherGame()) << "the lock goes with the games";
  EXPECT_EQ(p->getInt("currentGold_"), 600) << "every coin the first game earned is kept";
  EXPECT_FALSE(p->hasKey("secondGameWasHere"));
}

TEST_F(SqlitePrefsFile, StoreOfAKilledGameBelongsToTheNextOne) {
  int opened[2];
  ASSERT_EQ(pipe(opened), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto p = tv::SqlitePrefs::open(file());
    p->setInt("currentGold_", 40);
    notify(opened[1]);
    // Keeps the store open until the signal arrives, so the child never closes it in an orderly
    // way.
    pause();
    _exit(0);
  }
  ASSERT_TRUE(waitFor(opened[0]));
  EXPECT_TRUE(tv::SqlitePrefs::open(file())->ownedByAnotherGame()) << "held while it runs";
  kill(child, SIGKILL);
  int status = 0;
  // Waiting for the child makes sure it has ended and its lock is released before the next open;
  // right after kill it might still be running.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(opened[0]);
  close(opened[1]);

  auto p = tv::SqlitePrefs::open(file());
  EXPECT_EQ(p->access(), tv::PrefsAccess::Owned);
  EXPECT_EQ(p->getInt("currentGold_"), 40);
  p->setInt("currentGold_", 41);
  p.reset();
  EXPECT_EQ(tv::SqlitePrefs::open(file())->getInt("currentGold_"), 41);
}

TEST_F(SqlitePrefsFile, SecondStoreInOneProcessOnlyReads) {
  auto first = tv::SqlitePrefs::open(file());
  first->setInt("currentGold_", 5);
  auto second = tv::SqlitePrefs::open(file());
  EXPECT_TRUE(second->ownedByAnotherGame());
  EXPECT_FALSE(second->persistent());
  EXPECT_EQ(second->getInt("currentGold_"), 5);
  second->setInt("currentGold_", 99);
  EXPECT_EQ(second->getInt("currentGold_"), 99) << "changes last for this launch";
  // Both stores are closed before the last open, so neither can hide the file's content, and the
  // 99 must not have been written on the way out.
  second.reset();
  first.reset();
  EXPECT_EQ(tv::SqlitePrefs::open(file())->getInt("currentGold_"), 5);
}

// ---- A store that can only be read ----

// Root writes anywhere whatever the mode bits say, so the check runs in a child that becomes an
// ordinary user first when the tests run as root.
constexpr uid_t nobody = 65534;
bool becomeOrdinaryUser(uid_t uid) {
  if (geteuid() != 0) return true;
  // The order matters: dropping extra groups and changing the group need root, which setuid gives
  // up for good. Groups left in place could still grant access that the mode bits are meant to
  // deny.
  return setgroups(0, nullptr) == 0 && setgid(uid) == 0 && setuid(uid) == 0;
}

struct ReadOnlyCase {
  const char* name;
  // The folder has its own mode because SQLite and the lock need to create files beside the store,
  // so a writable file in a closed folder is still not writable as a store.
  fs::perms folder;
  fs::perms file;
  bool lockFileLeft;  // a lock file from an earlier launch, when the folder was writable
};

class SqlitePrefsReadOnly : public SqlitePrefsFile,
                            public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(SqlitePrefsReadOnly, ProgressShowsAndChangesLastForTheLaunch) {
  {
    auto p = tv::SqlitePrefs::open(file());
    p->setInt("currentGold_", 300);
    p->setString("myUserNickName", "Kaleci");
  }
  // The store just closed left its lock file here. Removing it makes the child meet a folder where
  // the lock may have to be created and cannot be.
  if (!GetParam().lockFileLeft) fs::remove(fs::path(file()) += ".lock");
  const std::string before = readFile(file());
  fs::permissions(file(), GetParam().file);
  fs::permissions(dir_.path(), GetParam().folder);

  // Giving up root cannot be undone, so it happens in a child; the parent keeps the rights it
  // needs to restore the modes.
  const auto child = tv::testing::runInChild([&] {
    if (!becomeOrdinaryUser(nobody)) return std::string("cannot become an ordinary user");
    auto p = tv::SqlitePrefs::open(file());
    std::string report = std::to_string(static_cast<int>(p->access())) + " " +
                         std::to_string(p->getInt("currentGold_")) + " " +
                         p->getString("myUserNickName");
    p->setInt("currentGold_", 350);
    report += " " + std::to_string(p->getInt("currentGold_"));
    report += Log::instance().containsSubstring(
                  "prefs: store file " + file().string() +
                  " is read-only; progress shows, but changes will not be kept after this launch")
                  ? " told"
                  : " not told";
    return report;
  });
  // Modes are restored before any assertion can leave the test, so the parent can read the file
  // and the folder can be emptied afterwards.
  fs::permissions(dir_.path(), fs::perms::owner_all);
  fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);

  ASSERT_TRUE(child.exitedNormally);
  // The report reads as access mode, 300 and the nickname from the file, then 350 after the
  // change. The last check opens the store again and finds 300, so the change stayed in the
  // child's memory.
  EXPECT_EQ(child.report,
            std::to_string(static_cast<int>(tv::PrefsAccess::ReadOnly)) + " 300 Kaleci 350 told");
  EXPECT_TRUE(readFile(file()) == before) << "the file is not written";
  EXPECT_TRUE(setAsideStores(dir_.path()).empty());
  EXPECT_EQ(tv::SqlitePrefs::open(file())->getInt("currentGold_"), 300);
}

constexpr auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
// A folder needs its execute bits for files in it to be reached by path. Without them even reading
// the store would fail.
constexpr auto readOnlyFolder =
    readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
INSTANTIATE_TEST_SUITE_P(Stores, SqlitePrefsReadOnly,
                         ::testing::Values(ReadOnlyCase{"ReadOnlyFileInAnOpenFolder",
                                                        fs::perms::all, readOnly, false},
                                           ReadOnlyCase{"WritableFileInAReadOnlyFolder",
                                                        readOnlyFolder, fs::perms::all, false},
                                           ReadOnlyCase{"ReadOnlyFolderWithALockFileLeft",
                                                        readOnlyFolder, readOnly, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Where the store lives ----

class DefaultPrefsPath : public ::testing::Test {
 protected:
  static constexpr const char* vars[] = {"TRELVADO_DATA_DIR", "XDG_DATA_HOME", "HOME"};
  void SetUp() override {
    for (const char* v : vars) {
      const char* value = std::getenv(v);
      // An unset variable is kept as nullopt and an empty one as an empty string, since the
      // restore must tell them apart. Entries follow the order of vars, which TearDown uses to
      // pair them.
      saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i])
        setenv(vars[i], saved_[i]->c_str(), 1);
      else
        unsetenv(vars[i]);
    }
  }
  static void set(const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(DefaultPrefsPath, FollowsTheEnvironment) {
  struct Case {
    const char* dataDir;
    const char* xdg;
    const char* home;
    // Null means the path built from the password database.
    const char* expected;
  };
  // Each row drops the sources ahead of the one it expects. The data folder is used directly,
  // while the others get a trelvado subfolder. An empty variable counts as unset, and a relative
  // XDG_DATA_HOME or HOME is passed over, so the path never depends on the current folder.
  const Case cases[] = {
      {"/srv/td", "/x/data", "/home/u", "/srv/td/prefs.sqlite"},
      {nullptr, "/x/data", "/home/u", "/x/data/trelvado/prefs.sqlite"},
      {"", "/x/data", "/home/u", "/x/data/trelvado/prefs.sqlite"},
      {nullptr, nullptr, "/home/u", "/home/u/.local/share/trelvado/prefs.sqlite"},
      {nullptr, "", "/home/u", "/home/u/.local/share/trelvado/prefs.sqlite"},
      {nullptr, "relative/data", "/home/u", "/home/u/.local/share/trelvado/prefs.sqlite"},
      // No usable HOME: the user's home folder from the password database.
      {nullptr, nullptr, nullptr, nullptr},
      {nullptr, "", "", nullptr},
      {nullptr, "relative/data", "relative/home", nullptr},
  };
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  // Copied into a path before the loop, because getpwuid returns static storage that a later call
  // may overwrite.
  const fs::path fromPasswd = fs::path(user->pw_dir) / ".local/share/trelvado/prefs.sqlite";
  for (const auto& c : cases) {
    set("TRELVADO_DATA_DIR", c.dataDir);
    set("XDG_DATA_HOME", c.xdg);
    set("HOME", c.home);
    EXPECT_EQ(tv::defaultPrefsPath(), c.expected ? fs::path(c.expected) : fromPasswd)
        << (c.dataDir ? c.dataDir : "-") << " " << (c.xdg ? c.xdg : "-") << " "
        << (c.home ? c.home : "-");
  }
}

// A user with no home folder anywhere: the store is not made in whatever folder the game was
// started from; the game runs on memory and says progress will not be kept.
TEST_F(DefaultPrefsPath, NoFolderAnywhereKeepsProgressInMemoryAndSaysSo) {
  constexpr uid_t unknownUser = 54321;
  // An ordinary user is skipped only if the password database knows them. One it does not know
  // already is the case under test, and becomeOrdinaryUser then changes nothing.
  if (geteuid() != 0 && getpwuid(geteuid()) != nullptr) {
    GTEST_SKIP() << "needs root to become a user the password database does not know";
  }
  ASSERT_EQ(getpwuid(unknownUser), nullptr) << "pick a user id the system does not have";
  TempDir startedFrom;
  // Opened to everyone so that the child could create a file here. Otherwise an empty folder at
  // the end would prove nothing.
  fs::permissions(startedFrom.path(), fs::perms::all);
  const auto child = tv::testing::runInChild([&] {
    if (!becomeOrdinaryUser(unknownUser)) return std::string("cannot become that user");
    if (chdir(startedFrom.path().c_str()) != 0) return std::string("cannot enter the folder");
    for (const char* v : vars) unsetenv(v);
    const fs::path where = tv::defaultPrefsPath();
    auto p = tv::SqlitePrefs::open(where);
    p->setInt("currentGold_", 8);
    return "[" + where.string() + "] " + std::to_string(p->persistent()) + " " +
           std::to_string(p->getInt("currentGold_")) +
           (Log::instance().containsSubstring("progress will not be kept after this launch")
                ? " told"
                : " not told");
  });
  ASSERT_TRUE(child.exitedNormally);
  // The parts are an empty path, a store that is not persistent, the 8 still readable in this
  // launch, and the warning in the log.
  EXPECT_EQ(child.report, "[] 0 8 told");
  EXPECT_TRUE(fs::is_empty(startedFrom.path())) << "nothing is created where the game started";
}

// ---- The catalogue ----

TEST(StoredKeys, FormLockKeysNameEverySlotAndForm) {
  EXPECT_EQ(tv::keys::formalarLockStatus(tv::keys::formSlot::RedGuard, 17),
            "formalarLockStatusRedGuard17");
  EXPECT_EQ(tv::keys::formalarLockStatus(tv::keys::formSlot::BluePivot, 0),
            "formalarLockStatusBluePivot0");
  // A set drops duplicates, so two slot and form pairs that produced the same key would make the
  // count fall short of 160 and would share one lock state in the store.
  std::set<std::string> all;
  for (const auto& slot : tv::keys::formLockSlots) {
    for (int k = 0; k < tv::keys::formCount; ++k)
      all.insert(tv::keys::formalarLockStatus(slot.name, k));
  }
  EXPECT_EQ(all.size(), 160u);
  EXPECT_TRUE(all.count("formalarLockStatusBlueGuard39"));
  EXPECT_TRUE(all.count("formalarLockStatusRedPivot1"));
}

}  // namespace
