#pragma once
// A thin owner of SQLite connections and statements for the server's store: bound parameters
// only, every statement prepared once per connection, every error a StoreError.
#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "server/Store.h"

namespace tv::server::sqlite {

// One prepared statement in use: binds, steps and reads; reset when it goes out of scope.
class Query {
 public:
  explicit Query(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~Query() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Query& bind(int index, int64_t value);
  Query& bind(int index, const std::string& value);
  Query& bindNull(int index);
  // True while a row is available.
  bool step();
  // Runs the statement to its end.
  void run() {
    while (step()) {
    }
  }
  int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
  bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  std::string text(int column) const;

 private:
  sqlite3_stmt* stmt_;
};

class Connection {
 public:
  explicit Connection(const std::string& path);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs statements that take no parameters (schema, pragmas, transaction control).
  void exec(const char* sql);
  Query query(const char* sql);
  int64_t changes() const { return sqlite3_changes64(db_); }
  int64_t lastId() const { return sqlite3_last_insert_rowid(db_); }
  sqlite3* handle() const { return db_; }
  // True when the file is in the write-ahead log's mode.
  bool wal() const { return wal_; }

 private:
  sqlite3* db_ = nullptr;
  bool wal_ = false;
  std::map<const char*, sqlite3_stmt*> statements_;  // keyed by the literal's address
};

// When a write is answered. Durable: once its commit is synced to disk. ByLaterWrite: once it is
// committed (a killed process loses nothing of it; a power cut may), for what only leads up to a
// durable write of the same player, whose sync then covers it too, the log being written in
// order: the device of a registration, the opponents handed out, a match begun.
enum class Sync { Durable, ByLaterWrite };

// One write request's work in a shared transaction: run inside a savepoint of its own, so a
// request that fails undoes only its own changes.
class WriteJob {
 public:
  virtual ~WriteJob() = default;
  virtual void run(Connection& c) = 0;
  std::exception_ptr error;
  // What the request does in memory once its changes are durable, in commit order.
  std::vector<std::function<void()>> afterCommit;
  std::binary_semaphore committed{0};  // released once the job's group is committed or failed
  Sync sync = Sync::Durable;
};

// Connections to one file, handed out one per caller at a time; each thread keeps the one it
// used last in a slot of its own, so a request takes no lock to find its connection.
//
// Writes are committed in groups: a writer queues its work, and the pool's committing thread
// runs every queued one in one transaction (each in a savepoint) and one commit. The log is
// synced by another thread, outside SQLite's write lock, so the next group runs while the last
// one's sync is on its way, and one sync answers every group committed before it began. Each
// writer returns only after its commit is on disk, with its own result or its own error. Other
// processes on the same file wait on the busy timeout.
//
// The log is copied into the database file by a thread of its own while the commits go on, not
// inside a commit: only the last few pages are copied by the committing thread, between groups,
// so the log can start again from its beginning.
class Pool {
 public:
  explicit Pool(std::string path);
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // A read of one statement: SQLite runs it as its own transaction, on one snapshot.
  template <typename F>
  auto read(F&& body) {
    Connection* c = acquire();
    struct Back {
      Pool& pool;
      Connection* c;
      ~Back() { pool.release(c); }
    } back{*this, c};
    return body(*c);
  }

  // body(Connection&, WriteJob&) runs in a transaction shared with other writers; it may queue
  // actions in job.afterCommit, run after the commit in commit order.
  template <typename F>
  auto write(F&& body, Sync sync = Sync::Durable) {
    using Result = decltype(body(std::declval<Connection&>(), std::declval<WriteJob&>()));
    if constexpr (std::is_void_v<Result>) {
      struct Job final : WriteJob {
        explicit Job(F& b) : body(b) {}
        F& body;
        void run(Connection& c) override { body(c, *this); }
      } job(body);
      job.sync = sync;
      submit(job);
      if (job.error) std::rethrow_exception(job.error);
    } else {
      struct Job final : WriteJob {
        explicit Job(F& b) : body(b) {}
        F& body;
        std::optional<Result> result;
        void run(Connection& c) override { result.emplace(body(c, *this)); }
      } job(body);
      job.sync = sync;
      submit(job);
      if (job.error) std::rethrow_exception(job.error);
      return std::move(*job.result);
    }
  }
  const std::string& path() const { return path_; }

 private:
  // A group holds at most this many writes: a long queue is committed in several groups.
  static constexpr std::size_t kMaxGroup = 512;
  // Pages in the log past which the copying thread starts, and past which the committing
  // thread copies the rest itself so the log is reused from its start.
  static constexpr int kCopyFrom = 1000;
  static constexpr int kRestartFrom = 4000;

  Connection* acquire();
  void release(Connection* c);
  void discard(Connection* c);
  void submit(WriteJob& job);
  void commitLoop();
  // True when the group's commit still wants the sync of the log (done by the syncing thread).
  bool commitGroup(const std::vector<WriteJob*>& group);
  void syncLoop();
  // Runs the group's actions in commit order and answers its writers.
  static void finish(const std::vector<WriteJob*>& group, const std::exception_ptr& error);
  void copyLoop();
  static int logGrew(void* pool, sqlite3* db, const char* name, int pages);

  std::string path_;
  uint64_t generation_;  // tells this pool's connections in a thread's slot from a dead pool's
  std::mutex poolMutex_;
  std::vector<std::unique_ptr<Connection>> all_;
  std::vector<Connection*> idle_;

  std::mutex queueMutex_;
  std::condition_variable queued_;
  std::deque<WriteJob*> queue_;
  bool stopping_ = false;

  std::mutex copyMutex_;
  std::condition_variable copyWanted_;
  int logPages_ = 0;  // pages in the log after the last commit
  bool copyAsked_ = false;
  bool copyStopping_ = false;

  std::mutex syncMutex_;
  std::condition_variable syncWanted_;
  std::vector<WriteJob*> toSync_;  // committed, in commit order, not yet synced
  bool syncStopping_ = false;

  // Last: started once everything above exists, joined before any of it goes.
  std::thread copier_;
  std::thread syncer_;
  std::thread committer_;
};

}  // namespace tv::server::sqlite
