/*
 * Formats Unix seconds as UTC text, with gmtime_r filling a local tm that threads don't share.
 */
#include "server/calendar.h"

#include <ctime>

namespace tv::server {

std::string utcText(int64_t t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &tm);
  return text;
}

}  // namespace tv::server
