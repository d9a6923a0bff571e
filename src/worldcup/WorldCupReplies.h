#pragma once
// The world cup service's replies, read by position from their JSON arrays. A reply of another
// shape is refused as a whole, with the reason, so a handler changes nothing on a broken one.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::worldcup {

// The league has 48 countries; a fixture is a country's seven matches.
inline constexpr std::size_t kCountries = 48;
inline constexpr std::size_t kFixtureMatches = 7;
// A whole league reply is a few kilobytes: a body far beyond that is refused unread.
inline constexpr std::size_t kMaxReplyBytes = 1u << 20;

struct Country {
  std::string name;
  std::string code;  // IOC code, also the name of its flag sprite
};

struct Standing {
  std::string name;
  std::string points;  // shown as it came: a number or a text
};

struct Fixture {
  std::string opponent;
  std::string team;
  std::string time;
};

// The country's current match: today's (flag 0) or the next one, tomorrow (flag 1).
struct CurrentMatch {
  std::string opponent;
  std::string team;
  std::string time;
  bool today = false;
};

// Each gives the reply's entries (the first 48 or 7 of a longer array), or nothing with the
// reason in *why when the body is not an array of that shape.
std::optional<std::vector<Country>> readCountries(std::string_view body, std::string* why);
std::optional<std::vector<Standing>> readLeague(std::string_view body, std::string* why);
std::optional<std::string> readSessionId(std::string_view body, std::string* why);
std::optional<std::vector<Fixture>> readFixture(std::string_view body, std::string* why);
std::optional<CurrentMatch> readCurrentMatch(std::string_view body, std::string* why);
// Entry 0 of the send-score reply, as text.
std::optional<std::string> readScoreReply(std::string_view body, std::string* why);

}  // namespace tv::worldcup
