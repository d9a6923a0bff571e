#pragma once
// A thin owner of SQLite connections and statements for the server's store: bound parameters
// only, every statement prepared once per connection, every error a StoreError.
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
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

 private:
  sqlite3* db_ = nullptr;
  std::map<const char*, sqlite3_stmt*> statements_;  // keyed by the literal's address
};

// Connections to one file, handed out one per caller at a time; each thread keeps the one it
// used last in a slot of its own, so a request takes no lock to find its connection. Writers also
// take the write lock, so the process queues its own writers instead of spinning on SQLite's busy
// handler; other processes on the same file wait on the busy timeout.
class Pool {
 public:
  explicit Pool(std::string path);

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
  template <typename F>
  auto write(F&& body) {
    std::lock_guard lock(writeMutex_);
    return writeTransaction(std::forward<F>(body));
  }
  const std::string& path() const { return path_; }

 private:
  Connection* acquire();
  void release(Connection* c);
  void discard(Connection* c);

  template <typename F>
  auto writeTransaction(F&& body) {
    Connection* c = acquire();
    struct Back {
      Pool& pool;
      Connection*& c;
      ~Back() {
        if (c) pool.release(c);
      }
    } back{*this, c};
    c->query("BEGIN IMMEDIATE").run();
    try {
      if constexpr (std::is_void_v<decltype(body(*c))>) {
        body(*c);
        c->query("COMMIT").run();
      } else {
        auto result = body(*c);
        c->query("COMMIT").run();
        return result;
      }
    } catch (...) {
      try {
        c->query("ROLLBACK").run();
      } catch (const StoreError&) {
        // The connection is unusable; drop it rather than hand it out again.
        discard(c);
        c = nullptr;
      }
      throw;
    }
  }

  std::string path_;
  uint64_t generation_;  // tells this pool's connections in a thread's slot from a dead pool's
  std::mutex poolMutex_;
  std::vector<std::unique_ptr<Connection>> all_;
  std::vector<Connection*> idle_;
  std::mutex writeMutex_;
};

}  // namespace tv::server::sqlite
