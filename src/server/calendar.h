#pragma once
// Day arithmetic shared by the season and the world cup league: UTC days counted from the
// store's first start.
#include <cstdint>
#include <string>

namespace tv::server {

inline constexpr int64_t kSecondsPerDay = 86400;

inline int64_t utcDay(int64_t t) {
  return t >= 0 ? t / kSecondsPerDay : (t - 86399) / kSecondsPerDay;
}

// Days since the first start's day; 0 on that day (and before it, should the clock go back).
inline int64_t dayIndex(int64_t createdAt, int64_t now) {
  const int64_t d = utcDay(now) - utcDay(createdAt);
  return d < 0 ? 0 : d;
}

// "2026-12-25 18:30 UTC".
std::string utcText(int64_t t);

}  // namespace tv::server
