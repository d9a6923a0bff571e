/*
 * Keeps the latest log lines in a ring in memory and passes each one on to stderr and a file when
 * those are on. A line enters the ring first, then goes through the repeat filter, then to the
 * outputs, where the file may be rotated. One mutex guards all of this state: public methods take
 * it, and the helpers ending in Locked rely on it being held already.
 */
#include "platform/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

namespace tv {

Log& Log::instance() {
  static Log log;
  return log;
}

void Log::write(std::string_view line) {
  std::lock_guard lock(mutex_);
  if (ring_.size() < capacity) {
    ring_.emplace_back(line);
  } else {
    // Once full, next_ is the oldest line's slot: it is overwritten, and next_ moves to the new
    // oldest.
    ring_[next_].assign(line);
    next_ = (next_ + 1) % capacity;
  }
  emitLocked(line);
}

void Log::emitLocked(std::string_view line) {
  // Without an output nothing is compared or counted, so repeats_ only covers lines held back from
  // a real output.
  if (!echo_ && fd_ < 0) return;
  if (anyEmitted_ && line == lastEmitted_) {
    ++repeats_;  // a line written every frame would bury everything else
    return;
  }
  flushRepeatsLocked();
  lastEmitted_.assign(line);
  anyEmitted_ = true;
  outputLocked(line);
}

void Log::flushRepeatsLocked() {
  if (repeats_ == 0) return;
  const std::string count =
      "(the line above " + std::to_string(repeats_) + " more time" + (repeats_ == 1 ? ")" : "s)");
  // Three equal lines in a row give the line itself, then "(the line above 2 more times)".
  repeats_ = 0;
  outputLocked(count);
}

void Log::outputLocked(std::string_view line) {
  if (echo_) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (fd_ >= 0) {
    std::string text(line);
    text += '\n';
    appendLocked(text);
    // Checked after the append, so a file can pass the limit by its last line. If reopening fails,
    // fd_ stays -1 and later lines skip the file.
    if (fileBytes_ >= rotateBytes_) {
      rotateLocked();
      openFileLocked(nullptr);
    }
  }
}

bool Log::openFile(const std::filesystem::path& file, std::string* error,
                   std::uintmax_t rotateBytes) {
  std::lock_guard lock(mutex_);
  // The pending count belongs to the old outputs, so it goes out before they change; clearing
  // anyEmitted_ then makes the new file's first line appear in full even if it equals the last
  // one.
  flushRepeatsLocked();
  anyEmitted_ = false;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  file_ = file;
  rotateBytes_ = rotateBytes;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file_, ec);
  if (!ec && size >= rotateBytes_) rotateLocked();
  if (!openFileLocked(error)) return false;

  // Many launches append to one file: each begins with a line saying when and which process.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S %z", &local);
  // Written straight to the file, so the ring, the terminal and the repeat filter never see it.
  appendLocked("--- log opened " + std::string(stamp) + ", process " + std::to_string(getpid()) +
               " ---\n");
  return true;
}

void Log::closeFile() {
  std::lock_guard lock(mutex_);
  flushRepeatsLocked();
  anyEmitted_ = false;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  file_.clear();
}

bool Log::openFileLocked(std::string* error) {
  // Close-on-exec: a program the game starts does not inherit the log.
  fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    if (error) *error = "cannot open " + file_.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Appending continues an existing file, so its present size counts towards rotation.
  fileBytes_ = ::fstat(fd_, &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
  return true;
}

void Log::rotateLocked() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  auto numbered = [&](int n) {
    std::filesystem::path p = file_;
    p += "." + std::to_string(n);
    return p;
  };
  std::error_code ec;
  // Highest number first: ".1" replaces ".2", then the file becomes ".1". The other order would
  // overwrite ".1" before it was moved. A missing old file only sets ec.
  for (int n = keptOldFiles; n > 1; --n) std::filesystem::rename(numbered(n - 1), numbered(n), ec);
  std::filesystem::rename(file_, numbered(1), ec);
}

void Log::appendLocked(std::string_view text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + sent, text.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a full disk: the line stays in the ring
    sent += static_cast<std::size_t>(n);
  }
  fileBytes_ += text.size();
}

std::vector<std::string> Log::lines() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(ring_.size());
  for (std::size_t i = 0; i < ring_.size(); ++i) {
    // While the ring is still growing next_ is 0, so this also gives plain insertion order.
    out.push_back(ring_[(next_ + i) % ring_.size()]);
  }
  return out;
}

template <typename Pred>
bool Log::any(Pred pred) const {
  // The lock is held while pred runs, so pred must not call back into the log.
  std::lock_guard lock(mutex_);
  for (const auto& line : ring_) {
    if (pred(line)) return true;
  }
  return false;
}

bool Log::contains(std::string_view exactLine) const {
  return any([&](const std::string& line) { return line == exactLine; });
}

bool Log::containsSubstring(std::string_view part) const {
  return any([&](const std::string& line) { return line.find(part) != std::string::npos; });
}

void Log::clear() {
  std::lock_guard lock(mutex_);
  ring_.clear();
  // The ring grows from the front again, and a leftover next_ would make lines() start in the
  // middle.
  next_ = 0;
}

void Log::setEcho(bool toStderr) {
  std::lock_guard lock(mutex_);
  flushRepeatsLocked();
  anyEmitted_ = false;
  echo_ = toStderr;
}

void logLine(std::string_view line) { Log::instance().write(line); }

}  // namespace tv
