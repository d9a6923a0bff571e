#pragma once
// A moment the reward clocks keep in the store as round-trip text, read back with care: the
// store can be edited by hand or damaged, and a moment that cannot be used must never block the
// menu. Such a text counts as absent and says so in one log line.
#include <optional>
#include <string>

#include "platform/prefs.h"
#include "platform/wallclock.h"

namespace tv {

class StoredMoment {
 public:
  // what names the moment in the log line; absentMeans says how an unusable text is taken.
  StoredMoment(TextKey key, const char* what, const char* absentMeans)
      : key_(key), what_(what), absentMeans_(absentMeans) {}

  // The stored moment; none when the key is absent or its text is unusable: not the round-trip
  // form, a day that does not exist, or later than now (a claim cannot come from the future).
  std::optional<DateTime> read(Prefs& prefs, const DateTime& now);
  void write(Prefs& prefs, const DateTime& moment) const;

 private:
  TextKey key_;
  const char* what_;
  const char* absentMeans_;
  // The text last logged, so a bad text is reported once, not at every read.
  std::optional<std::string> lastRefused_;
};

}  // namespace tv
