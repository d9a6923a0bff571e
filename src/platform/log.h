#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// The engine's diagnostic log: the last lines written, kept for tests and tools to read back,
// and appended to a log file once one is opened. Lines are stored exactly as given. In the file and
// on the terminal a line that repeats the one before it is held back and counted: the first one
// is written as it is, the repeats as one line "(the line above N more times)" once another line
// comes or the file closes. Safe to call from any thread.
class Log {
 public:
  static constexpr std::size_t capacity = 4096;
  static constexpr std::uintmax_t defaultRotateBytes = std::uintmax_t{1} << 20;  // 1 MiB
  static constexpr int keptOldFiles = 2;  // "<file>.1" (newer) and "<file>.2"

  static Log& instance();

  void write(std::string_view line);

  // Oldest first.
  std::vector<std::string> lines() const;
  bool contains(std::string_view exactLine) const;
  bool containsSubstring(std::string_view part) const;
  void clear();

  // When on, every line is also printed to stderr as it is written. Off by default so test
  // output stays readable; the game turns it on for --verbose.
  void setEcho(bool toStderr);

  // Appends every line from now on to file, one write per line so a crash loses none. A file
  // that has reached rotateBytes is moved to "<file>.1" first ("<file>.1" to "<file>.2", the
  // oldest dropped), at open and whenever it grows that large while the game runs. The file
  // starts each opening with a line of its own giving the time and process. False with the
  // reason when the file cannot be opened: lines then stay in the ring (and the terminal).
  bool openFile(const std::filesystem::path& file, std::string* error,
                std::uintmax_t rotateBytes = defaultRotateBytes);
  void closeFile();

 private:
  Log() = default;

  template <typename Pred>
  bool any(Pred pred) const;

  // With mutex_ held.
  bool openFileLocked(std::string* error);
  void rotateLocked();
  void appendLocked(std::string_view text);
  // Writes a line to the file and the terminal, or counts it when it repeats the last one.
  void emitLocked(std::string_view line);
  void flushRepeatsLocked();
  void outputLocked(std::string_view line);

  mutable std::mutex mutex_;
  std::vector<std::string> ring_;  // grows to capacity, then wraps at next_
  std::size_t next_ = 0;
  bool echo_ = false;
  std::filesystem::path file_;
  int fd_ = -1;
  std::uintmax_t fileBytes_ = 0;
  std::uintmax_t rotateBytes_ = defaultRotateBytes;
  std::string lastEmitted_;
  bool anyEmitted_ = false;
  std::uint64_t repeats_ = 0;  // lines equal to lastEmitted_ held back since it was written
};

void logLine(std::string_view line);

}  // namespace tv
