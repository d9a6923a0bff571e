#include "platform/physics_guard.h"

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

#include "platform/log.h"
#include "platform/scene.h"

namespace tv {

namespace {
std::mutex mutex;
// File, line and what of each place that spoke: a place shared by several classes speaks once
// for each.
std::set<std::tuple<std::string, uint32_t, std::string>> told;
}  // namespace

void forgetFiniteGuards() {
  const std::lock_guard<std::mutex> lock(mutex);
  told.clear();
}

bool guardFinite(bool ok, std::string_view type, std::string_view member, const GameObject& on,
                 const char* file, unsigned line) {
  if (ok) return true;
  std::string what(type);
  if (!member.empty()) what += "." + std::string(member);
  {
    const std::lock_guard<std::mutex> lock(mutex);
    if (!told.emplace(file, line, what).second) return false;
  }
  logLine("physics: " + what + " on '" + on.name() +
          "' is not a finite number and was ignored (said once for this place)");
  return false;
}

bool guardFinite(bool ok, std::string_view what, const GameObject& on, const char* file,
                 unsigned line) {
  return guardFinite(ok, what, {}, on, file, line);
}

}  // namespace tv
