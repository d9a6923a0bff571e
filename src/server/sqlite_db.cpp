#include "server/sqlite_db.h"

#include <atomic>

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
  // WAL: readers never wait for the writer. FULL syncs the log at every commit, so a result
  // that was answered survives a power cut as well as a killed process.
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=FULL");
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
  std::unique_lock lock(queueMutex_);
  queue_.push_back(&job);
  while (!job.done) {
    if (committing_) {
      committed_.wait(lock);
      continue;
    }
    committing_ = true;
    std::vector<WriteJob*> group;
    while (!queue_.empty() && group.size() < kMaxGroup) {
      group.push_back(queue_.front());
      queue_.pop_front();
    }
    lock.unlock();
    commitGroup(group);
    lock.lock();
    for (WriteJob* j : group) j->done = true;
    committing_ = false;
    committed_.notify_all();
  }
}

void Pool::commitGroup(const std::vector<WriteJob*>& group) {
  Connection* c = acquire();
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
    return;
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
        return;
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
    return;
  }
  for (WriteJob* j : group) {
    for (auto& action : j->afterCommit) action();
  }
}

void Pool::discard(Connection* c) {
  std::lock_guard lock(poolMutex_);
  std::erase_if(all_, [c](const std::unique_ptr<Connection>& owned) { return owned.get() == c; });
}

}  // namespace tv::server::sqlite
