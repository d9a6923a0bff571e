#include "platform/physics_guard.h"

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "platform/log.h"
#include "platform/scene.h"

namespace tv {

namespace {
std::mutex mutex;
std::set<std::pair<std::string, uint32_t>> told;  // file and line of each place that spoke
}  // namespace

void forgetFiniteGuards() {
  const std::lock_guard<std::mutex> lock(mutex);
  told.clear();
}

bool guardFinite(bool ok, std::string_view what, const GameObject& on, const char* file,
                 unsigned line) {
  if (ok) return true;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    if (!told.emplace(file, line).second) return false;
  }
  logLine("physics: " + std::string(what) + " on '" + on.name() +
          "' is not a finite number and was ignored (said once for this place)");
  return false;
}

}  // namespace tv
