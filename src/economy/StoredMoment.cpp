/*
 * Keeps a moment in the preferences as round-trip text, and reads text that doesn't parse or lies
 * later than the given time as absent.
 */
#include "economy/StoredMoment.h"

#include "platform/log.h"

namespace tv {

std::optional<DateTime> StoredMoment::read(Prefs& prefs, const DateTime& now) {
  const std::string text = prefs.get(key_);
  if (text.empty() && !prefs.hasKey(key_.name)) return std::nullopt;
  std::string why;
  std::optional<DateTime> t = parseRoundTrip(text, &why);
  if (t && t->secondsSince(now) > 0.0) {
    why = "later than the device clock (" + formatRoundTrip(now) + ")";
    t.reset();
  }
  // Remembering the refused text keeps repeated reads of it from logging again.
  if (!t && lastRefused_ != text) {
    lastRefused_ = text;
    logLine(std::string(what_) + ": the stored \"" + key_.name + "\" \"" + text +
            "\" cannot be used: " + why + "; " + absentMeans_);
  }
  return t;
}

void StoredMoment::write(Prefs& prefs, const DateTime& moment) const {
  prefs.set(key_, formatRoundTrip(moment));
}

}  // namespace tv
