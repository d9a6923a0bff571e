/*
 * Converts calendar fields and round-trip text to UTC ticks and back, and supplies the system
 * clock and the settable one. Parsing reads the fields, hands them to fromLocal for the range
 * checks and the offset, then adds the fraction; formatting adds the offset back and splits the
 * local ticks into a day number and a time of day. These conversions use integers throughout, so
 * the seven fraction digits survive both ways, while plusSeconds and secondsSince take or give
 * doubles.
 */
#include "platform/wallclock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/clock.h"

namespace tv {

namespace {

constexpr int64_t kTicksPerSecond = DateTime::kTicksPerSecond;
constexpr int64_t kTicksPerMinute = kTicksPerSecond * 60;
constexpr int64_t kTicksPerDay = kTicksPerSecond * 86400;
constexpr int kMaxOffsetMinutes = 14 * 60;  // the widest offset any zone uses

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March here, which puts the leap day last; January and February
  // therefore belong to the year before.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: April is
  // 1 and gives 155 / 5 = 31.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years or 146097 days. For 1970-01-01 the year becomes 1969, era 4 and yoe 369,
  // doy is 306 and doe 135080; 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

struct Civil {
  int64_t year;
  int month;
  int day;
};

Civil civilFromDays(int64_t z) {
  z += 719468;
  // Division truncates towards zero, so negative days are shifted first: -1 gives -146097 / 146097
  // = era -1, not 0.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The corrections take out the leap days before dividing by 365. Day 1460, the leap day closing
  // the fourth year, gives 1459 / 365 = 3; a plain division would give 4.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close the March-based year, so their calendar year is one higher.
  return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

int daysInMonth(int64_t year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Rounds down where plain division rounds towards zero: floorDiv(-1, 86400) is -1.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Reads exactly n digits at text[*at]; false when any is not a digit.
bool digits(std::string_view text, size_t* at, size_t n, int* out) {
  // The length is checked before any character is read, and *at and *out change only after all n
  // digits have passed.
  if (*at + n > text.size()) return false;
  int v = 0;
  for (size_t i = 0; i < n; ++i) {
    const char c = text[*at + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *at += n;
  *out = v;
  return true;
}

bool expect(std::string_view text, size_t* at, char c) {
  if (*at >= text.size() || text[*at] != c) return false;
  ++*at;
  return true;
}

std::optional<DateTime> refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return std::nullopt;
}

}  // namespace

std::optional<DateTime> DateTime::fromLocal(int year, int month, int day, int hour, int minute,
                                            int second, int32_t offsetMinutes) {
  // The month test must stand before daysInMonth, which uses the month as an array index. Second
  // 60 is refused, so a leap second cannot be expressed.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > daysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59 || offsetMinutes < -kMaxOffsetMinutes ||
      offsetMinutes > kMaxOffsetMinutes)
    return std::nullopt;
  const int64_t localSeconds = daysFromCivil(year, month, day) * 86400 + int64_t{hour} * 3600 +
                               int64_t{minute} * 60 + second;
  DateTime t;
  // The offset is local minus UTC, so it is subtracted: 10:52:48 at +60 minutes is stored as
  // 09:52:48 UTC.
  t.utcTicks = (localSeconds - int64_t{offsetMinutes} * 60) * kTicksPerSecond;
  t.offsetMinutes = offsetMinutes;
  return t;
}

DateTime DateTime::plusSeconds(double seconds) const {
  DateTime t = *this;
  t.utcTicks += static_cast<int64_t>(std::llround(seconds * kTicksPerSecond));
  return t;
}

double DateTime::secondsSince(const DateTime& earlier) const {
  // The ticks are subtracted as integers first, which keeps small differences between two large
  // values exact until the conversion.
  return static_cast<double>(utcTicks - earlier.utcTicks) / kTicksPerSecond;
}

std::string formatRoundTrip(const DateTime& t) {
  const int64_t local = t.utcTicks + int64_t{t.offsetMinutes} * kTicksPerMinute;
  // Rounding down keeps inDay from being negative before 1970: one tick before the epoch is day -1
  // with 863999999999 ticks, printed as 1969-12-31T23:59:59.9999999.
  const int64_t days = floorDiv(local, kTicksPerDay);
  const int64_t inDay = local - days * kTicksPerDay;
  const Civil c = civilFromDays(days);
  const int64_t secs = inDay / kTicksPerSecond;
  const int64_t fraction = inDay % kTicksPerSecond;
  // The sign is printed apart from the size, so -90 becomes "-01:30" with no second minus from the
  // remainder.
  const int off = t.offsetMinutes < 0 ? -t.offsetMinutes : t.offsetMinutes;
  char out[96];
  std::snprintf(out, sizeof out, "%04lld-%02d-%02dT%02lld:%02lld:%02lld.%07lld%c%02d:%02d",
                static_cast<long long>(c.year), c.month, c.day, static_cast<long long>(secs / 3600),
                static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60),
                static_cast<long long>(fraction), t.offsetMinutes < 0 ? '-' : '+', off / 60,
                off % 60);
  return out;
}

std::optional<DateTime> parseRoundTrip(std::string_view text, std::string* why) {
  if (text.empty()) return refuse(why, "empty");
  size_t at = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!digits(text, &at, 4, &year) || !expect(text, &at, '-') || !digits(text, &at, 2, &month) ||
      !expect(text, &at, '-') || !digits(text, &at, 2, &day))
    return refuse(why, "not a date of the form yyyy-mm-dd");
  if (!expect(text, &at, 'T') || !digits(text, &at, 2, &hour) || !expect(text, &at, ':') ||
      !digits(text, &at, 2, &minute) || !expect(text, &at, ':') || !digits(text, &at, 2, &second))
    return refuse(why, "no time of the form Thh:mm:ss after the date");
  int64_t fraction = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    size_t n = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++n) {
      // An eighth digit is refused rather than rounded, since a tick cannot hold it.
      if (n == 7) return refuse(why, "more than seven fraction digits");
      fraction = fraction * 10 + (text[at] - '0');
    }
    if (n == 0) return refuse(why, "no digits after the decimal point");
    // Pads the fraction to whole ticks: ".5" reads as 5 and becomes 5000000.
    for (; n < 7; ++n) fraction *= 10;
  }
  int offset = 0;
  if (at < text.size() && text[at] == 'Z') {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const bool negative = text[at++] == '-';
    int oh = 0, om = 0;
    if (!digits(text, &at, 2, &oh) || !expect(text, &at, ':') || !digits(text, &at, 2, &om) ||
        om > 59)
      return refuse(why, "an offset not of the form +hh:mm");
    // The sign covers hours and minutes together, so "-00:30" gives -30. An offset beyond 14 hours
    // passes here and is refused by fromLocal.
    offset = (negative ? -1 : 1) * (oh * 60 + om);
  } else {
    return refuse(why, "no offset from UTC after the time");
  }
  if (at != text.size()) return refuse(why, "more text after the offset");
  std::optional<DateTime> t = DateTime::fromLocal(year, month, day, hour, minute, second, offset);
  if (!t) return refuse(why, "a date or time that does not exist");
  t->utcTicks += fraction;
  return t;
}

WallClock::~WallClock() = default;

DateTime SystemWallClock::now() const {
  using namespace std::chrono;
  const auto since = system_clock::now().time_since_epoch();
  DateTime t;
  t.utcTicks =
      duration_cast<duration<int64_t, std::ratio<1, DateTime::kTicksPerSecond>>>(since).count();
  const std::time_t secs = static_cast<std::time_t>(floorDiv(t.utcTicks, kTicksPerSecond));
  // The zone's offset is the same all through a second: the C library is asked once a second,
  // not at every frame's reading.
  if (!offsetKnown_ || secs != offsetSecond_) {
    std::tm local{};
    // tm_gmtoff is in seconds east of UTC, with summer time included. If the conversion fails, the
    // offset is 0 and the time is given as UTC.
    offsetMinutes_ = localtime_r(&secs, &local) ? static_cast<int32_t>(local.tm_gmtoff / 60) : 0;
    offsetSecond_ = secs;
    offsetKnown_ = true;
  }
  t.offsetMinutes = offsetMinutes_;
  return t;
}

SettableWallClock::SettableWallClock(DateTime start, const Clock* follow)
    : base_(start), follow_(follow) {
  // base_ and baseRealTime_ belong together: the moment, and the followed clock's reading at which
  // it held. The followed clock is kept as a plain pointer and must outlive this one.
  baseRealTime_ = followed();
}

double SettableWallClock::followed() const { return follow_ ? follow_->realTime() : 0.0; }

// With base_ set when the followed clock read 12.0, a reading at 15.0 gives base_ plus 3 seconds.
DateTime SettableWallClock::now() const { return base_.plusSeconds(followed() - baseRealTime_); }

void SettableWallClock::set(DateTime moment) {
  base_ = moment;
  // Without a new reading here, the time that ran before the call would be added to the new
  // moment.
  baseRealTime_ = followed();
}

// Only base_ moves, so the time already run since baseRealTime_ still counts on top.
void SettableWallClock::advanceSeconds(double seconds) { base_ = base_.plusSeconds(seconds); }

}  // namespace tv
