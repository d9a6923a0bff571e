#include "platform/log.h"

#include <cstdio>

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
    ring_[next_].assign(line);
    next_ = (next_ + 1) % capacity;
  }
  if (echo_) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
}

std::vector<std::string> Log::lines() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(ring_.size());
  for (std::size_t i = 0; i < ring_.size(); ++i) {
    out.push_back(ring_[(next_ + i) % ring_.size()]);
  }
  return out;
}

template <typename Pred>
bool Log::any(Pred pred) const {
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
  next_ = 0;
}

void Log::setEcho(bool toStderr) {
  std::lock_guard lock(mutex_);
  echo_ = toStderr;
}

void logLine(std::string_view line) { Log::instance().write(line); }

}  // namespace tv
