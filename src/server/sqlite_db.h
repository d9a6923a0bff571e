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

// Connections to one file, handed out one per caller at a time. Writers also take the write
// lock, so the process queues its own writers instead of spinning on SQLite's busy handler;
// other processes on the same file wait on the busy timeout.
class Pool {
 public:
  explicit Pool(std::string path) : path_(std::move(path)) {}

  template <typename F>
  auto read(F&& body) {
    return transaction(false, std::forward<F>(body));
  }
  template <typename F>
  auto write(F&& body) {
    std::lock_guard lock(writeMutex_);
    return transaction(true, std::forward<F>(body));
  }
  const std::string& path() const { return path_; }

 private:
  std::unique_ptr<Connection> acquire();
  void release(std::unique_ptr<Connection> c);

  template <typename F>
  auto transaction(bool writing, F&& body) {
    std::unique_ptr<Connection> c = acquire();
    struct Back {
      Pool& pool;
      std::unique_ptr<Connection>& c;
      ~Back() { pool.release(std::move(c)); }
    } back{*this, c};
    c->exec(writing ? "BEGIN IMMEDIATE" : "BEGIN");
    try {
      if constexpr (std::is_void_v<decltype(body(*c))>) {
        body(*c);
        c->exec("COMMIT");
      } else {
        auto result = body(*c);
        c->exec("COMMIT");
        return result;
      }
    } catch (...) {
      try {
        c->exec("ROLLBACK");
      } catch (const StoreError&) {
        // The connection is unusable; drop it rather than hand it out again.
        c.reset();
      }
      throw;
    }
  }

  std::string path_;
  std::mutex poolMutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::mutex writeMutex_;
};

}  // namespace tv::server::sqlite
