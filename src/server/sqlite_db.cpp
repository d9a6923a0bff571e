#include "server/sqlite_db.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace tv::server::sqlite {

namespace {

// SQLite waits this long for another process's write lock before it reports the store busy.
constexpr int kBusyTimeoutMs = 5000;

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw StoreError("sqlite: " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

Query& Query::bind(int index, int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(sqlite3_db_handle(stmt_), "bind");
  return *this;
}

Query& Query::bind(int index, const std::string& value) {
  if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK)
    fail(sqlite3_db_handle(stmt_), "bind");
  return *this;
}

Query& Query::bindNull(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail(sqlite3_db_handle(stmt_), "bind");
  return *this;
}

bool Query::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(sqlite3_db_handle(stmt_), "step");
}

std::string Query::text(int column) const {
  const auto* p = sqlite3_column_text(stmt_, column);
  if (!p) return {};
  return {reinterpret_cast<const char*>(p),
          static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

Connection::Connection(const std::string& path) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError("sqlite: cannot open " + path + ": " + why);
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // WAL: readers never wait for the writer. The log is synced before a write is answered, so a
  // result that was answered survives a power cut as well as a killed process.
  {
    Query mode = query("PRAGMA journal_mode=WAL");
    wal_ = mode.step() && mode.text(0) == "wal";
  }
  // In the log's mode the pool syncs the log itself after each commit, outside the write lock
  // (see Pool); in any other the commit syncs.
  exec(wal_ ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL");
  exec("PRAGMA foreign_keys=ON");
  // The file mapped, so a read of a row costs the same at a million players as at ten thousand
  // once the pages are in memory (no read call per page), and one writer's cache that holds the
  // index pages a group of writes touches.
  exec("PRAGMA mmap_size=4294967296");
  exec("PRAGMA cache_size=-65536");
}

Connection::~Connection() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

void Connection::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string why = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw StoreError(std::string("sqlite: ") + why);
  }
}

Query Connection::query(const char* sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
      fail(db_, "prepare");
    it = statements_.emplace(sql, stmt).first;
  }
  return Query(it->second);
}

namespace {

struct Slot {
  uint64_t generation = 0;
  Connection* connection = nullptr;
};
thread_local Slot slot;
std::atomic<uint64_t> generations{0};

}  // namespace

Pool::Pool(std::string path) : path_(std::move(path)), generation_(++generations) {
  // SQLite's memory statistics take a global lock on every allocation; the server reads none.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  copier_ = std::thread([this] { copyLoop(); });
  syncer_ = std::thread([this] { syncLoop(); });
  committer_ = std::thread([this] { commitLoop(); });
}

Pool::~Pool() {
  {
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  committer_.join();
  {
    std::lock_guard lock(syncMutex_);
    syncStopping_ = true;
  }
  syncWanted_.notify_all();
  syncer_.join();
  {
    std::lock_guard lock(copyMutex_);
    copyStopping_ = true;
  }
  copyWanted_.notify_all();
  copier_.join();
}

Connection* Pool::acquire() {
  if (slot.generation == generation_ && slot.connection) {
    Connection* c = slot.connection;
    slot.connection = nullptr;
    return c;
  }
  std::lock_guard lock(poolMutex_);
  if (!idle_.empty()) {
    Connection* c = idle_.back();
    idle_.pop_back();
    return c;
  }
  all_.push_back(std::make_unique<Connection>(path_));
  // In place of SQLite's own copying inside the commit that fills the log.
  sqlite3_wal_hook(all_.back()->handle(), &Pool::logGrew, this);
  return all_.back().get();
}

void Pool::release(Connection* c) {
  if (slot.generation != generation_ || !slot.connection) {
    // The slot may still name a connection of a pool that is gone: it is simply replaced.
    slot = Slot{generation_, c};
    return;
  }
  std::lock_guard lock(poolMutex_);
  idle_.push_back(c);
}

void Pool::submit(WriteJob& job) {
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(&job);
  }
  queued_.notify_one();
  job.committed.acquire();
}

void Pool::finish(const std::vector<WriteJob*>& group, const std::exception_ptr& error) {
  for (WriteJob* j : group) {
    for (auto& action : j->afterCommit) action();
    if (error && !j->error) j->error = error;
  }
  for (WriteJob* j : group) j->committed.release();
}

void Pool::syncLoop() {
  int fd = -1;
  for (;;) {
    std::vector<WriteJob*> batch;
    {
      std::unique_lock lock(syncMutex_);
      syncWanted_.wait(lock, [this] { return syncStopping_ || !toSync_.empty(); });
      if (toSync_.empty()) break;
      batch.swap(toSync_);
    }
    // One sync of the log covers every commit written before it began.
    std::exception_ptr error;
    const std::string log = path_ + "-wal";
    struct stat named {};
    struct stat open {};
    if (fd >= 0 && (::stat(log.c_str(), &named) != 0 || ::fstat(fd, &open) != 0 ||
                    named.st_ino != open.st_ino || named.st_dev != open.st_dev)) {
      ::close(fd);
      fd = -1;
    }
    if (fd < 0) fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fdatasync(fd) != 0) {
      error = std::make_exception_ptr(
          StoreError("sqlite: cannot sync " + log + ": " + std::strerror(errno)));
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
    finish(batch, error);
  }
  if (fd >= 0) ::close(fd);
}

void Pool::commitLoop() {
  for (;;) {
    std::vector<WriteJob*> group;
    {
      std::unique_lock lock(queueMutex_);
      queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      while (!queue_.empty() && group.size() < kMaxGroup) {
        group.push_back(queue_.front());
        queue_.pop_front();
      }
    }
    if (!commitGroup(group)) {
      finish(group, nullptr);
    } else {
      // What waits for no sync is answered now; an action in memory keeps its place in order.
      std::vector<WriteJob*> now;
      std::vector<WriteJob*> later;
      for (WriteJob* j : group) {
        (j->sync == Sync::ByLaterWrite && j->afterCommit.empty() ? now : later).push_back(j);
      }
      finish(now, nullptr);
      if (!later.empty()) {
        {
          std::lock_guard lock(syncMutex_);
          toSync_.insert(toSync_.end(), later.begin(), later.end());
        }
        syncWanted_.notify_one();
      }
    }
    int pages = 0;
    {
      std::lock_guard lock(copyMutex_);
      pages = logPages_;
    }
    if (pages >= kRestartFrom) {
      // The copying thread did most of it: the rest is copied here, where no write can come
      // in between, so the next transaction starts the log again from its beginning.
      try {
        read([](Connection& c) {
          sqlite3_wal_checkpoint_v2(c.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                    nullptr);
        });
      } catch (const StoreError&) {
        // No connection to be had now: the next group tries again.
      }
    }
  }
}

int Pool::logGrew(void* pool, sqlite3* /*db*/, const char* /*name*/, int pages) {
  auto* self = static_cast<Pool*>(pool);
  {
    std::lock_guard lock(self->copyMutex_);
    self->logPages_ = pages;
    if (pages >= kCopyFrom) self->copyAsked_ = true;
  }
  if (pages >= kCopyFrom) self->copyWanted_.notify_one();
  return SQLITE_OK;
}

void Pool::copyLoop() {
  std::unique_ptr<Connection> c;
  for (;;) {
    {
      std::unique_lock lock(copyMutex_);
      // Past kRestartFrom the committing thread copies: a copy running here would keep it out.
      copyWanted_.wait(
          lock, [this] { return copyStopping_ || (copyAsked_ && logPages_ < kRestartFrom); });
      if (copyStopping_) return;
      copyAsked_ = false;
    }
    try {
      if (!c) c = std::make_unique<Connection>(path_);
      // PASSIVE: copies what no reader still needs, never waiting for the writer or a reader.
      sqlite3_wal_checkpoint_v2(c->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } catch (const StoreError&) {
      // The file cannot be opened now: the committing thread copies the log once it is long.
      c.reset();
    }
  }
}

bool Pool::commitGroup(const std::vector<WriteJob*>& group) {
  Connection* c = acquire();
  const bool wal = c->wal();
  bool usable = true;
  struct Back {
    Pool& pool;
    Connection* c;
    bool& usable;
    ~Back() {
      if (usable)
        pool.release(c);
      else
        pool.discard(c);
    }
  } back{*this, c, usable};
  auto failAll = [&](const std::exception_ptr& error) {
    for (WriteJob* j : group) {
      if (!j->error) j->error = error;
      j->afterCommit.clear();
    }
  };
  try {
    c->query("BEGIN IMMEDIATE").run();
  } catch (...) {
    failAll(std::current_exception());
    return false;
  }
  for (WriteJob* j : group) {
    try {
      c->query("SAVEPOINT request").run();
      j->run(*c);
      c->query("RELEASE request").run();
    } catch (...) {
      j->error = std::current_exception();
      j->afterCommit.clear();
      try {
        c->query("ROLLBACK TO request").run();
        c->query("RELEASE request").run();
      } catch (...) {
        // The transaction itself is gone (a full disk, an I/O error): nothing of it stands.
        failAll(std::current_exception());
        try {
          c->query("ROLLBACK").run();
        } catch (const StoreError&) {
          usable = false;
        }
        return false;
      }
    }
  }
  try {
    c->query("COMMIT").run();
  } catch (...) {
    failAll(std::current_exception());
    try {
      c->query("ROLLBACK").run();
    } catch (const StoreError&) {
      usable = false;
    }
    return false;
  }
  return wal;
}

void Pool::discard(Connection* c) {
  std::lock_guard lock(poolMutex_);
  std::erase_if(all_, [c](const std::unique_ptr<Connection>& owned) { return owned.get() == c; });
}

}  // namespace tv::server::sqlite
