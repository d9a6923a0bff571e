/*
 * Turns the text of a service reply into plain structs, or into nothing plus a reason. Each reader
 * goes through readArray, which checks the size, the JSON syntax and the entry count in that
 * order. Lists then pass through readRows, which turns each entry into a row of texts and lets a
 * small lambda build the struct. Single values are taken from entry 0, and the current match is
 * read from four fixed positions. No state is kept between calls.
 */
#include "worldcup/WorldCupReplies.h"

#include <nlohmann/json.hpp>

namespace tv::worldcup {

namespace {

using nlohmann::json;

// Returns false so that a bool function can refuse and give its reason in one statement. A null
// why drops the reason but not the refusal.
bool fail(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return false;
}

// The body as a JSON array of at least `least` entries.
std::optional<json> readArray(std::string_view body, std::size_t least, std::string* why) {
  if (body.size() > kMaxReplyBytes) {
    fail(why, "reply of " + std::to_string(body.size()) + " bytes is too large");
    return std::nullopt;
  }
  // The last argument turns exceptions off: bad syntax gives a discarded value, which the next
  // check catches.
  json doc = json::parse(body, nullptr, false);
  if (doc.is_discarded()) {
    fail(why, "reply is not JSON");
    return std::nullopt;
  }
  if (!doc.is_array()) {
    fail(why, "reply is not an array");
    return std::nullopt;
  }
  // Extra entries are accepted, so a league reply of 50 rows passes with least = 48 and one of 47
  // is refused.
  if (doc.size() < least) {
    fail(why,
         "reply has " + std::to_string(doc.size()) + " entries, needs " + std::to_string(least));
    return std::nullopt;
  }
  return doc;
}

// A value read as text: a text as it is, a whole number in decimals; anything else is no text.
std::optional<std::string> text(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  // 12 becomes "12", while 12.5, true and null are no text.
  if (v.is_number_integer()) return v.dump();
  return std::nullopt;
}

// Entry i as an array of at least n texts, into out.
bool texts(const json& doc, std::size_t i, std::size_t n, std::vector<std::string>& out,
           std::string* why) {
  // Indexing a const array past its end is not checked by the library, so i must be below the
  // count that readArray has already proved.
  const json& e = doc[i];
  if (!e.is_array() || e.size() < n)
    return fail(why, "entry " + std::to_string(i) + " is not an array of " + std::to_string(n));
  out.clear();
  for (std::size_t k = 0; k < n; ++k) {
    std::optional<std::string> t = text(e[k]);
    if (!t)
      return fail(why, "entry " + std::to_string(i) + " item " + std::to_string(k) + " is no text");
    out.push_back(std::move(*t));
  }
  return true;
}

// The first `count` entries, each an array of n texts, made into T by make.
template <class T, class Make>
std::optional<std::vector<T>> readRows(std::string_view body, std::size_t count, std::size_t n,
                                       std::string* why, Make make) {
  std::optional<json> doc = readArray(body, count, why);
  if (!doc) return std::nullopt;
  std::vector<T> rows;
  rows.reserve(count);
  std::vector<std::string> row;
  for (std::size_t i = 0; i < count; ++i) {
    // The same row vector serves every entry: make may move its strings out, because texts clears
    // and refills it on the next pass.
    if (!texts(*doc, i, n, row, why)) return std::nullopt;
    rows.push_back(make(row));
  }
  return rows;
}

std::optional<std::string> readFirst(std::string_view body, std::string* why) {
  std::optional<json> doc = readArray(body, 1, why);
  if (!doc) return std::nullopt;
  std::optional<std::string> t = text((*doc)[0]);
  if (!t) fail(why, "entry 0 is no text");
  return t;
}

}  // namespace

std::optional<std::vector<Country>> readCountries(std::string_view body, std::string* why) {
  return readRows<Country>(body, kCountries, 2, why, [](std::vector<std::string>& r) {
    return Country{std::move(r[0]), std::move(r[1])};
  });
}

std::optional<std::vector<Standing>> readLeague(std::string_view body, std::string* why) {
  return readRows<Standing>(body, kCountries, 2, why, [](std::vector<std::string>& r) {
    return Standing{std::move(r[0]), std::move(r[1])};
  });
}

std::optional<std::string> readSessionId(std::string_view body, std::string* why) {
  return readFirst(body, why);
}

std::optional<std::vector<Fixture>> readFixture(std::string_view body, std::string* why) {
  return readRows<Fixture>(body, kFixtureMatches, 3, why, [](std::vector<std::string>& r) {
    return Fixture{std::move(r[0]), std::move(r[1]), std::move(r[2])};
  });
}

std::optional<CurrentMatch> readCurrentMatch(std::string_view body, std::string* why) {
  std::optional<json> doc = readArray(body, 4, why);
  if (!doc) return std::nullopt;
  std::optional<std::string> opponent = text((*doc)[0]), team = text((*doc)[1]),
                             time = text((*doc)[2]);
  if (!opponent || !team || !time) {
    fail(why, "opponent, team and time are not all texts");
    return std::nullopt;
  }
  // The integer test comes first, since get on a text would throw. A flag written as true, "0" or
  // 1.0 is refused too.
  const json& flag = (*doc)[3];
  // 0: the match is today, 1: the next one is tomorrow; nothing else is a flag.
  if (!flag.is_number_integer() || (flag.get<long long>() != 0 && flag.get<long long>() != 1)) {
    fail(why, "flag is not 0 or 1");
    return std::nullopt;
  }
  return CurrentMatch{std::move(*opponent), std::move(*team), std::move(*time),
                      flag.get<long long>() == 0};
}

std::optional<std::string> readScoreReply(std::string_view body, std::string* why) {
  return readFirst(body, why);
}

}  // namespace tv::worldcup
