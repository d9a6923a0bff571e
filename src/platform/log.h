#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// The engine's diagnostic log: the last lines written, kept for tests and tools to read back.
// Lines are stored exactly as given. Safe to call from any thread.
class Log {
 public:
  static constexpr std::size_t capacity = 4096;

  static Log& instance();

  void write(std::string_view line);

  // Oldest first.
  std::vector<std::string> lines() const;
  bool contains(std::string_view exactLine) const;
  bool containsSubstring(std::string_view part) const;
  void clear();

  // When on, every line is also printed to stderr as it is written. Off by default so test
  // output stays readable; the executables turn it on.
  void setEcho(bool toStderr);

 private:
  Log() = default;

  template <typename Pred>
  bool any(Pred pred) const;

  mutable std::mutex mutex_;
  std::vector<std::string> ring_;  // grows to capacity, then wraps at next_
  std::size_t next_ = 0;
  bool echo_ = false;
};

void logLine(std::string_view line);

}  // namespace tv
