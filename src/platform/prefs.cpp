#include "platform/prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <limits>
#include <system_error>

#include "platform/log.h"
#include "platform/user_dirs.h"

namespace tv {

Prefs::~Prefs() = default;

namespace {

using detail::PrefValue;

bool holdsInt(const PrefValue& v, int32_t x) {
  const auto* p = std::get_if<int32_t>(&v);
  return p && *p == x;
}

bool holdsText(const PrefValue& v, std::string_view x) {
  const auto* p = std::get_if<std::string>(&v);
  return p && *p == x;
}

int32_t asInt(const PrefValue* v) {
  const auto* p = v ? std::get_if<int32_t>(v) : nullptr;
  return p ? *p : 0;
}

std::string asText(const PrefValue* v) {
  const auto* p = v ? std::get_if<std::string>(v) : nullptr;
  return p ? *p : std::string();
}

std::string inQuotes(std::string_view s) {
  std::string out = "\"";
  out += s;
  out += '"';
  return out;
}

}  // namespace

// ---- MemoryPrefs ----

int32_t MemoryPrefs::getInt(std::string_view key) {
  auto it = values_.find(key);
  return asInt(it == values_.end() ? nullptr : &it->second);
}

void MemoryPrefs::setInt(std::string_view key, int32_t value) {
  auto it = values_.find(key);
  if (it == values_.end()) it = values_.emplace(std::string(key), PrefValue{}).first;
  it->second = value;
}

std::string MemoryPrefs::getString(std::string_view key) {
  auto it = values_.find(key);
  return asText(it == values_.end() ? nullptr : &it->second);
}

void MemoryPrefs::setString(std::string_view key, std::string_view value) {
  auto it = values_.find(key);
  if (it == values_.end()) it = values_.emplace(std::string(key), PrefValue{}).first;
  it->second = std::string(value);
}

void MemoryPrefs::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

bool MemoryPrefs::hasKey(std::string_view key) { return values_.find(key) != values_.end(); }

// ---- SqlitePrefs ----

namespace {

constexpr int busyTimeoutMs =
    50;  // long enough for a passing lock, short enough not to stall a frame

// Runs a statement and joins the first column of its first maxRows rows with "; ".
bool queryText(sqlite3* db, const char* sql, std::string& out, std::string& error,
               int maxRows = 1) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db);
    return false;
  }
  out.clear();
  int rc = SQLITE_DONE;
  for (int row = 0; row < maxRows && (rc = sqlite3_step(stmt)) == SQLITE_ROW; ++row) {
    if (row > 0) out += "; ";
    if (const auto* text = sqlite3_column_text(stmt, 0)) {
      out.append(reinterpret_cast<const char*>(text),
                 static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    }
  }
  const bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
  if (!ok) error = sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  return ok;
}

bool exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

std::filesystem::path withSuffix(const std::filesystem::path& p, std::string_view suffix) {
  std::filesystem::path out = p;
  out += std::string(suffix);
  return out;
}

constexpr std::string_view companionSuffixes[] = {"-wal", "-shm", "-journal"};

// Moves the store and its companion files to "<name>.corrupt-<unix-seconds>" so nothing is lost
// and a fresh store can take the name. Returns the new path, or empty with the reason set.
std::filesystem::path setAside(const std::filesystem::path& file, std::string& error) {
  namespace fs = std::filesystem;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  const fs::path base = withSuffix(file, ".corrupt-" + std::to_string(seconds));
  fs::path target = base;
  std::error_code ec;
  for (int n = 1; fs::exists(fs::symlink_status(target, ec)); ++n) {
    target = withSuffix(base, "-" + std::to_string(n));
  }
  fs::rename(file, target, ec);
  if (ec) {
    error = ec.message();
    return {};
  }
  for (auto suffix : companionSuffixes) {
    const fs::path companion = withSuffix(file, suffix);
    if (!fs::exists(fs::symlink_status(companion, ec))) continue;
    fs::rename(companion, withSuffix(target, suffix), ec);
    // A stale log left beside a fresh store would be replayed into it: it must go.
    if (ec && !fs::remove(companion, ec)) {
      error = "cannot move " + companion.string() + ": " + ec.message();
      return {};
    }
  }
  return target;
}

// A file URI for SQLite: every byte outside the unreserved set is percent-encoded, so a path with
// '?', '#' or '%' in it names the file it says.
std::string fileUri(const std::filesystem::path& file, std::string_view query) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out = "file:";
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(file, ec);
  if (ec) full = file;
  for (const unsigned char c : full.string()) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  out += '?';
  out += query;
  return out;
}

bool writable(const std::filesystem::path& p) { return ::access(p.c_str(), W_OK) == 0; }

}  // namespace

SqlitePrefs::SqlitePrefs(std::filesystem::path file) : file_(std::move(file)) {}

SqlitePrefs::~SqlitePrefs() {
  // The lock goes last: closing folds the write-ahead log into the file, which is still a write.
  closeDb();
  if (lockFd_ >= 0) ::close(lockFd_);
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::open(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::unique_ptr<SqlitePrefs> prefs(new SqlitePrefs(file));
  const std::string where = file.string();
  const std::string inMemory = "; keeping preferences in memory for this launch";

  if (file.empty()) {
    prefs->noteTrouble(PrefsTrouble::Kind::NotKept, file);
    logLine(
        "prefs: no folder for the player's data could be found (HOME and XDG_DATA_HOME are not "
        "set and the user has no home folder); progress will not be kept after this launch");
    return prefs;
  }

  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (ec) {
    prefs->noteTrouble(PrefsTrouble::Kind::NotKept, file);
    logLine("prefs: cannot create the folder " + file.parent_path().string() + " (" + ec.message() +
            ")" + inMemory);
    return prefs;
  }

  // Two games writing one store would each work from their own copy and overwrite the other's
  // progress. The second one runs on with the first one's progress in view and writes nothing:
  // friendlier than refusing to start, and the first game's writes are never touched.
  const LockResult lock = prefs->lock();
  const bool exists = fs::exists(fs::symlink_status(file, ec));
  if (lock == LockResult::HeldByAnother) {
    prefs->access_ = PrefsAccess::OwnedByAnotherGame;
    prefs->noteTrouble(PrefsTrouble::Kind::HeldByAnotherGame, file);
    if (std::string reason = exists ? prefs->readCopy(false) : ""; !reason.empty()) {
      logLine("prefs: store file " + where +
              " is in use by another running game and cannot be read (" + reason +
              "); changes will not be kept after this launch");
    } else {
      logLine("prefs: store file " + where +
              " is in use by another running game; its progress shows here, but changes will not "
              "be kept after this launch");
    }
    return prefs;
  }
  // Without the lock nothing is written; it cannot be had only where the folder is read-only.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  if (exists && fs::is_regular_file(fs::status(file, ec)) &&
      (lock == LockResult::Unavailable || !writable(file) || !writable(folder))) {
    if (std::string reason = prefs->readCopy(true); !reason.empty()) {
      prefs->noteTrouble(PrefsTrouble::Kind::NotKept, file);
      logLine("prefs: store file " + where + " is read-only and unreadable (" + reason +
              "); it is left as it is" + inMemory);
      return prefs;
    }
    prefs->access_ = PrefsAccess::ReadOnly;
    prefs->noteTrouble(PrefsTrouble::Kind::ReadOnly, file);
    logLine("prefs: store file " + where +
            " is read-only; progress shows, but changes will not be kept after this launch");
    return prefs;
  }
  if (lock == LockResult::Unavailable) {
    prefs->noteTrouble(PrefsTrouble::Kind::NotKept, file);
    logLine("prefs: cannot create the store file " + where + " in a read-only folder" + inMemory);
    return prefs;
  }

  OpenError failure = prefs->tryOpen();
  if (failure.reason.empty()) return prefs;
  const std::string& reason = failure.reason;

  const auto status = fs::status(file, ec);
  if (!fs::exists(status) || !fs::is_regular_file(status) || !failure.fileAtFault)
    prefs->noteTrouble(PrefsTrouble::Kind::NotKept, file);
  if (!fs::exists(status)) {
    logLine("prefs: cannot create the store file " + where + " (" + reason + ")" + inMemory);
    return prefs;
  }
  if (!fs::is_regular_file(status)) {
    logLine("prefs: the store path " + where + " is not a regular file (" + reason + ")" +
            inMemory);
    return prefs;
  }

  if (!failure.fileAtFault) {
    logLine("prefs: store file " + where + " cannot be opened now (" + reason + ")" + inMemory);
    return prefs;
  }

  std::string moveError;
  const fs::path aside = setAside(file, moveError);
  if (aside.empty()) {
    prefs->noteTrouble(PrefsTrouble::Kind::NotKept, file);
    logLine("prefs: store file " + where + " is unreadable (" + reason +
            ") and cannot be set aside (" + moveError + ")" + inMemory);
    return prefs;
  }
  logLine("prefs: store file " + where + " is unreadable (" + reason + "); set aside as " +
          aside.string() + ", starting a fresh store");
  prefs->noteTrouble(PrefsTrouble::Kind::SetAside, file, aside);

  failure = prefs->tryOpen();
  if (!failure.reason.empty()) {
    prefs->noteTrouble(PrefsTrouble::Kind::NotKept, file);
    logLine("prefs: cannot create a fresh store file " + where + " (" + failure.reason + ")" +
            inMemory);
  }
  return prefs;
}

SqlitePrefs::LockResult SqlitePrefs::lock() {
  const std::filesystem::path lockFile = withSuffix(file_, ".lock");
  // Close-on-exec: a program the game starts must not keep the store locked after the game ends.
  int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A lock file left in a folder that is read-only now can still be locked.
  if (fd < 0) fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return LockResult::Unavailable;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? LockResult::HeldByAnother : LockResult::Unavailable;
  }
  lockFd_ = fd;
  return LockResult::Held;
}

std::string SqlitePrefs::readCopy(bool mayBeImmutable) {
  std::string error;
  auto attempt = [&](std::string_view query) -> int {
    const std::string uri = fileUri(file_, query);
    int code = SQLITE_OK;
    if (sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
        SQLITE_OK) {
      error = db_ ? sqlite3_errmsg(db_) : "out of memory";
      code = db_ ? sqlite3_extended_errcode(db_) : SQLITE_NOMEM;
      closeDb();
      return code;
    }
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    std::string check;
    const bool checked = queryText(db_, "PRAGMA integrity_check", check, error, 2);
    if (checked && check != "ok") {
      error = "integrity_check: " + check;
      code = SQLITE_CORRUPT;
    } else if (!checked || !(error = loadAll()).empty()) {
      code = sqlite3_extended_errcode(db_);
    }
    closeDb();
    return code;
  };
  const int code = attempt("mode=ro");
  if (code == SQLITE_OK) return {};
  // A WAL store with no shared-memory file beside it, in a folder where none can be made, opens
  // only as immutable: nobody can be writing to it there.
  const int primary = code & 0xff;
  if (mayBeImmutable && (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN)) {
    cache_.clear();
    if (attempt("immutable=1") == SQLITE_OK) return {};
  }
  cache_.clear();
  return error.empty() ? std::string("unknown error") : error;
}

SqlitePrefs::OpenError SqlitePrefs::tryOpen() {
  std::string error;
  auto fail = [&](std::string reason) {
    OpenError result{reason.empty() ? std::string("unknown error") : std::move(reason), false};
    const int code = db_ ? sqlite3_errcode(db_) & 0xff : SQLITE_NOMEM;
    // A lock held by another program or a lack of memory says nothing about the file itself.
    result.fileAtFault = code != SQLITE_BUSY && code != SQLITE_LOCKED && code != SQLITE_NOMEM;
    closeDb();
    cache_.clear();
    return result;
  };

  if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    return fail(db_ ? sqlite3_errmsg(db_) : "out of memory");
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, busyTimeoutMs);
  // Until the file passes its checks, closing must not fold a write-ahead log into it or delete
  // the log: a file that is set aside keeps its companions as they were.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  // Check and read before changing anything, so a file that is not ours is set aside as it was.
  // The full check, not quick_check: an index that disagrees with its table passes the quick one,
  // and the store is small enough that the full check costs little at open.
  std::string check;
  if (!queryText(db_, "PRAGMA integrity_check", check, error, 2)) return fail(error);
  if (check != "ok") return fail("integrity_check: " + check);
  if (!exec(db_,
            "CREATE TABLE IF NOT EXISTS prefs(name TEXT PRIMARY KEY NOT NULL, value NOT NULL) "
            "WITHOUT ROWID",
            error)) {
    return fail(error);
  }
  if (std::string loadError = loadAll(); !loadError.empty()) return fail(loadError);

  std::string mode;
  if (!queryText(db_, "PRAGMA journal_mode=WAL", mode, error)) return fail(error);
  if (mode == "wal") {
    // Under WAL a commit is in the OS's hands once write() returns, so a killed process loses
    // nothing; a power cut may roll back the newest commits but never corrupts the file.
    if (!exec(db_, "PRAGMA synchronous=NORMAL", error)) return fail(error);
  } else {
    // Rollback journals need a sync per commit to stay safe against power loss.
    logLine("prefs: store file " + file_.string() + " cannot use a write-ahead log (journal mode " +
            mode + "); every write is synced instead");
    if (!exec(db_, "PRAGMA synchronous=FULL", error)) return fail(error);
  }

  // The value column has no declared type, so SQLite keeps each value as the integer or text it was
  // given.
  if (sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO prefs(name, value) VALUES(?1, ?2)", -1,
                         SQLITE_PREPARE_PERSISTENT, &upsertStmt_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE name = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                         &deleteStmt_, nullptr) != SQLITE_OK) {
    return fail(sqlite3_errmsg(db_));
  }
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  access_ = PrefsAccess::Owned;
  return {};
}

std::string SqlitePrefs::loadAll() {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT name, value FROM prefs", -1, &stmt, nullptr) != SQLITE_OK) {
    return sqlite3_errmsg(db_);
  }
  cache_.clear();
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* nameText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    std::string name(nameText ? nameText : "",
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    Entry entry;
    entry.stored = true;
    switch (sqlite3_column_type(stmt, 1)) {
      case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
        if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
          entry.value = static_cast<int32_t>(v);
        }
        break;
      }
      case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        entry.value =
            std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 1)));
        break;
      }
      default:
        break;
    }
    if (std::holds_alternative<std::monostate>(entry.value)) {
      // Only an outside edit can put such a value here; reading it as absent is the clear outcome.
      logLine("prefs: key " + inQuotes(name) + " in " + file_.string() +
              " holds neither an int32 nor a text; it reads as absent");
      continue;
    }
    cache_.emplace(std::move(name), std::move(entry));
  }
  std::string error;
  if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
  sqlite3_finalize(stmt);
  if (!error.empty()) cache_.clear();
  return error;
}

void SqlitePrefs::closeDb() {
  sqlite3_finalize(upsertStmt_);
  sqlite3_finalize(deleteStmt_);
  upsertStmt_ = deleteStmt_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

const detail::PrefValue* SqlitePrefs::find(std::string_view key) const {
  auto it = cache_.find(key);
  return it == cache_.end() ? nullptr : &it->second.value;
}

int32_t SqlitePrefs::getInt(std::string_view key) { return asInt(find(key)); }

std::string SqlitePrefs::getString(std::string_view key) { return asText(find(key)); }

bool SqlitePrefs::hasKey(std::string_view key) {
  const auto* v = find(key);
  return v && !std::holds_alternative<std::monostate>(*v);
}

void SqlitePrefs::setInt(std::string_view key, int32_t value) {
  // The game writes some keys every frame with the value they already hold: skip the commit.
  auto it = cache_.find(key);
  if (it != cache_.end() && it->second.stored && holdsInt(it->second.value, value)) return;
  put(key, value);
}

void SqlitePrefs::setString(std::string_view key, std::string_view value) {
  auto it = cache_.find(key);
  if (it != cache_.end() && it->second.stored && holdsText(it->second.value, value)) return;
  put(key, std::string(value));
}

void SqlitePrefs::deleteKey(std::string_view key) {
  auto it = cache_.find(key);
  if (it == cache_.end())
    return;  // the cache holds every stored key, so the file has none by this name
  put(key, std::monostate{});
}

void SqlitePrefs::put(std::string_view key, detail::PrefValue value) {
  const bool ok = db_ == nullptr || storeRow(key, value);
  auto it = cache_.find(key);
  if (ok && std::holds_alternative<std::monostate>(value)) {
    if (it != cache_.end()) cache_.erase(it);
  } else {
    if (it == cache_.end()) it = cache_.emplace(std::string(key), Entry{}).first;
    it->second.value = std::move(value);
    it->second.stored = ok;
  }
  if (db_) noteWrite(ok, key);
}

bool SqlitePrefs::storeRow(std::string_view key, const detail::PrefValue& value) {
  sqlite3_stmt* stmt = std::holds_alternative<std::monostate>(value) ? deleteStmt_ : upsertStmt_;
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (const auto* i = std::get_if<int32_t>(&value)) {
    sqlite3_bind_int(stmt, 2, *i);
  } else if (const auto* s = std::get_if<std::string>(&value)) {
    sqlite3_bind_text(stmt, 2, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
  }
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    lastCode_ = rc;
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc == SQLITE_DONE;
}

void SqlitePrefs::noteWrite(bool ok, std::string_view key) {
  if (!ok) {
    ++failedWrites_;
    // One line per spell of failures: a full disk must not flood the log every frame.
    if (!failing_) {
      noteTrouble((lastCode_ & 0xff) == SQLITE_FULL ? PrefsTrouble::Kind::DiskFull
                                                    : PrefsTrouble::Kind::WriteFailed,
                  file_);
      logLine("prefs: cannot store key " + inQuotes(key) + " in " + file_.string() + " (" +
              lastError_ +
              "); its value lasts for this launch and is written again after the next successful "
              "write");
    }
    failing_ = true;
    return;
  }
  if (!failing_) return;
  // Writes work again: store what failed meanwhile, so a passing lock loses nothing.
  for (auto it = cache_.begin(); it != cache_.end();) {
    Entry& entry = it->second;
    if (!entry.stored) {
      if (!storeRow(it->first, entry.value)) return;
      if (std::holds_alternative<std::monostate>(entry.value)) {
        it = cache_.erase(it);
        continue;
      }
      entry.stored = true;
    }
    ++it;
  }
  logLine("prefs: writes to " + file_.string() + " work again after " +
          std::to_string(failedWrites_) + " failed; every value is stored");
  failing_ = false;
  failedWrites_ = 0;
}

std::filesystem::path dataDirectory() {
  namespace fs = std::filesystem;
  if (const char* dir = environmentValue("TRELVADO_DATA_DIR")) return dir;
  // The XDG rules say a relative value is to be ignored.
  if (const char* xdg = environmentValue("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / "trelvado";
  }
  const fs::path home = homeDirectory();
  if (home.empty()) return {};
  return home / ".local" / "share" / "trelvado";
}

std::filesystem::path defaultPrefsPath() {
  std::filesystem::path dir = dataDirectory();
  return dir.empty() ? dir : dir / "prefs.sqlite";
}

}  // namespace tv
