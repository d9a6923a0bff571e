#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tv {

// A stored key of a fixed type; the catalogue in match/StoredKeys.h spells every one.
struct IntKey {
  const char* name;
};
struct TextKey {
  const char* name;
};

// Something about a store on disk its player should be told, noted as it happens.
struct PrefsTrouble {
  enum class Kind {
    HeldByAnotherGame,  // another running game holds it: its progress shows, nothing is kept
    ReadOnly,           // the file or its folder can only be read: progress shows, nothing is kept
    NotKept,            // no file could be used: nothing outlives this launch
    SetAside,           // the file could not be read: kept under another name, a fresh store began
    WriteFailed,        // a change could not be written now; it is written once writes work again
    DiskFull,           // the same, because the disk is full
  };
  Kind kind;
  std::filesystem::path file;   // the store's file; empty when no folder could be found
  std::filesystem::path aside;  // SetAside: where the unreadable file was kept
};

// The preference store: one flat table of int32 and text values by key.
// A key holds one type at a time: writing the other type replaces it, and reading a key as the
// type it does not hold gives the absent value (0 or ""). Not thread-safe: the game thread owns it.
class Prefs {
 public:
  virtual ~Prefs();

  virtual int32_t getInt(std::string_view key) = 0;
  virtual void setInt(std::string_view key, int32_t value) = 0;
  virtual std::string getString(std::string_view key) = 0;
  virtual void setString(std::string_view key, std::string_view value) = 0;
  virtual void deleteKey(std::string_view key) = 0;
  virtual bool hasKey(std::string_view key) = 0;

  int32_t get(IntKey key) { return getInt(key.name); }
  void set(IntKey key, int32_t value) { setInt(key.name, value); }
  std::string get(TextKey key) { return getString(key.name); }
  void set(TextKey key, std::string_view value) { setString(key.name, value); }
  void remove(IntKey key) { deleteKey(key.name); }
  void remove(TextKey key) { deleteKey(key.name); }

  // Every trouble since the store opened, oldest first; a spell of failed writes is one.
  const std::vector<PrefsTrouble>& troubles() const { return troubles_; }

 protected:
  void noteTrouble(PrefsTrouble::Kind kind, std::filesystem::path file,
                   std::filesystem::path aside = {}) {
    troubles_.push_back({kind, std::move(file), std::move(aside)});
  }

 private:
  std::vector<PrefsTrouble> troubles_;
};

namespace detail {

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
};

using PrefValue = std::variant<std::monostate, int32_t, std::string>;

}  // namespace detail

// The store for unit tests: the same semantics, nothing on disk.
class MemoryPrefs : public Prefs {
 public:
  int32_t getInt(std::string_view key) override;
  void setInt(std::string_view key, int32_t value) override;
  std::string getString(std::string_view key) override;
  void setString(std::string_view key, std::string_view value) override;
  void deleteKey(std::string_view key) override;
  bool hasKey(std::string_view key) override;

 private:
  std::unordered_map<std::string, detail::PrefValue, detail::StringHash, std::equal_to<>> values_;
};

// How a store on disk holds its file.
enum class PrefsAccess {
  Owned,               // this game holds the store and writes every change to the file
  ReadOnly,            // the file can only be read: its values show, changes last for this launch
  OwnedByAnotherGame,  // another running game holds the store: its values as they were when this
                       // one opened show, changes last for this launch
  MemoryOnly,          // no file could be used: nothing outlives this launch
};

// The store on disk: one SQLite file in WAL mode. Every write is committed before it returns;
// reads come from a write-through copy in memory, so reading keys every frame costs a hash lookup.
// A store belongs to one running game: an advisory lock on "<file>.lock", held for the life of
// the object, keeps a second game (or a second object in this process) from writing to it.
class SqlitePrefs : public Prefs {
 public:
  // Never fails: an unreadable file is set aside and a fresh store started; a file that cannot be
  // written, or that another game holds, is read and left alone; if no file can be used at all,
  // the store lives in memory for this launch. Each such event writes a log line. An empty path
  // means no folder for the store could be found.
  static std::unique_ptr<SqlitePrefs> open(const std::filesystem::path& file);

  ~SqlitePrefs() override;
  SqlitePrefs(const SqlitePrefs&) = delete;
  SqlitePrefs& operator=(const SqlitePrefs&) = delete;

  int32_t getInt(std::string_view key) override;
  void setInt(std::string_view key, int32_t value) override;
  std::string getString(std::string_view key) override;
  void setString(std::string_view key, std::string_view value) override;
  void deleteKey(std::string_view key) override;
  bool hasKey(std::string_view key) override;

  // False when changes will not outlive this launch (read-only, held by another game, in memory).
  bool persistent() const { return db_ != nullptr; }
  PrefsAccess access() const { return access_; }
  // True when another running game holds this store: the app tells the player so.
  bool ownedByAnotherGame() const { return access_ == PrefsAccess::OwnedByAnotherGame; }
  const std::filesystem::path& file() const { return file_; }

 private:
  struct Entry {
    detail::PrefValue value;  // monostate: deleted
    bool stored = false;      // false after a failed write: the file may still hold an older value
  };

  explicit SqlitePrefs(std::filesystem::path file);

  struct OpenError {
    std::string reason;       // empty: opened
    bool fileAtFault = true;  // false when the file may be fine (locked by another program)
  };

  enum class LockResult { Held, HeldByAnother, Unavailable };

  // Takes the store's lock without waiting; the kernel drops it when the process ends, however.
  LockResult lock();
  // Opens, checks and loads file_ for writing; on failure leaves nothing open.
  OpenError tryOpen();
  // Checks and loads file_ without writing to it, then closes it; the reason on failure.
  std::string readCopy(bool mayBeImmutable);
  void closeDb();
  std::string loadAll();
  void put(std::string_view key, detail::PrefValue value);
  bool storeRow(std::string_view key, const detail::PrefValue& value);
  void noteWrite(bool ok, std::string_view key);
  const detail::PrefValue* find(std::string_view key) const;

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsertStmt_ = nullptr;
  sqlite3_stmt* deleteStmt_ = nullptr;
  std::unordered_map<std::string, Entry, detail::StringHash, std::equal_to<>> cache_;
  std::string lastError_;
  int lastCode_ = 0;  // SQLite's result code of the last failed write
  bool failing_ = false;
  int64_t failedWrites_ = 0;
  PrefsAccess access_ = PrefsAccess::MemoryOnly;
  int lockFd_ = -1;
};

// The folder of the player's data, by the XDG rules: $TRELVADO_DATA_DIR when set (tests and
// tools), else $XDG_DATA_HOME/trelvado when that is absolute, else <home>/.local/share/trelvado
// with <home> from $HOME when absolute or else the user's entry in the password database.
// Empty when none of these gives a folder.
std::filesystem::path dataDirectory();

// The store in dataDirectory(): <folder>/prefs.sqlite; empty when there is no folder.
std::filesystem::path defaultPrefsPath();

}  // namespace tv
