#pragma once
// The device's calendar clock: the local date-time with its offset from UTC, behind a small
// interface so tests and development runs set it. Apart from the frame clock (clock.h), which
// only counts seconds since the scene began. The text form is the ISO 8601 round trip with
// seven fraction digits and the offset, e.g. "2026-12-23T10:52:48.2095100+01:00".
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

class Clock;

// A moment and the UTC offset it was read in. Moments compare and subtract by the instant alone,
// so a change of offset (summer time, travel) moves no countdown.
struct DateTime {
  static constexpr int64_t kTicksPerSecond = 10'000'000;  // 100 ns ticks, the text's resolution

  int64_t utcTicks = 0;       // since 1970-01-01T00:00:00Z
  int32_t offsetMinutes = 0;  // local time minus UTC

  // Whole calendar fields, the year 1 to 9999.
  static std::optional<DateTime> fromLocal(int year, int month, int day, int hour, int minute,
                                           int second, int32_t offsetMinutes);

  DateTime plusSeconds(double seconds) const;
  // this minus earlier, in seconds.
  double secondsSince(const DateTime& earlier) const;
  bool operator==(const DateTime& o) const = default;
};

// "2026-12-23T10:52:48.2095100+01:00": the local time of the moment and its offset.
std::string formatRoundTrip(const DateTime& t);

// Reads the round-trip form: the date, "T", the time with up to seven fraction digits, then the
// offset as "+hh:mm", "-hh:mm" or "Z". The offset is required: a local time without one names no
// moment. Nothing may follow. On a refusal, *why (when given) says what is wrong.
std::optional<DateTime> parseRoundTrip(std::string_view text, std::string* why = nullptr);

// The device's local date-time.
class WallClock {
 public:
  virtual ~WallClock();
  virtual DateTime now() const = 0;
};

// The operating system's clock and its local time zone.
class SystemWallClock : public WallClock {
 public:
  DateTime now() const override;

 private:
  mutable std::time_t offsetSecond_ = 0;
  mutable int32_t offsetMinutes_ = 0;
  mutable bool offsetKnown_ = false;
};

// A clock set to a moment, which then runs on with the real time of a frame clock (or stands
// still without one): tests and development runs start the game on any day they like.
class SettableWallClock : public WallClock {
 public:
  explicit SettableWallClock(DateTime start, const Clock* follow = nullptr);
  DateTime now() const override;
  void set(DateTime moment);
  void advanceSeconds(double seconds);

 private:
  double followed() const;
  DateTime base_;
  double baseRealTime_ = 0.0;
  const Clock* follow_;
};

}  // namespace tv
