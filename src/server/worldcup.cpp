/*
 * Answers the world cup requests with JSON arrays, refusals included. handle() splits the request
 * into script, action and fields and passes it to one method per action. A scored match takes two
 * requests: start_match stores a new session id for today and returns it, and send_score hands
 * that id back with the result, which the store accepts once and only on the session's own day.
 * The daily limits of both share dayCounts_, guarded by dayMutex_.
 */
#include "server/worldcup.h"

#include <openssl/rand.h>

#include <charconv>
#include <chrono>

#include "server/calendar.h"
#include "server/countries.h"
#include "server/url_query.h"

namespace tv::server {

namespace {

constexpr int kFixtureLength = 7;  // the days a fixture reply covers, today first
// The largest number that fits the two digits parseGoals accepts.
constexpr int kMaxGoals = 99;

// The outcome is a short label set on the reply beside its JSON body.
Reply arrayReply(const nlohmann::json& value, int status = 200, std::string outcome = "ok") {
  Reply r = jsonReply(value, status);
  r.outcome = std::move(outcome);
  return r;
}

// The braces make a one-element array, so the body reads ["unknown team"], and the same words
// serve as the outcome.
Reply refusal(int status, const std::string& why) { return arrayReply({why}, status, why); }

// Sixteen random bytes become 32 hex digits, high half first: 0x3f gives "3f". If RAND_bytes fails
// the buffer can't be relied on, so this throws instead of returning an id.
std::string newSessionId() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw StoreError("worldcup: no random bytes");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    id.push_back(kHex[b >> 4]);
    id.push_back(kHex[b & 15]);
  }
  return id;
}

// Takes one or two digits and nothing else: "7" and "07" give 7, "100" is too long, "1a" leaves a
// character unread, and "-1" parses but fails the range test.
std::optional<int> parseGoals(std::string_view text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > kMaxGoals)
    return std::nullopt;
  return v;
}

// A form value: percent-decoded, "+" a space.
std::optional<std::string> formValue(const std::string& raw) {
  // The plus signs must change before the percent-decoding; the other way round, a real plus sent
  // as %2B would turn into a space.
  std::string spaced = raw;
  for (char& c : spaced)
    if (c == '+') c = ' ';
  return percentDecode(spaced);
}

}  // namespace

// Counts against a daily bound: country -1 holds the sessions started, any other index that
// country's recorded scores. With a bound of 2, two calls return true and the third returns false
// without adding. With peek it only tells whether there is room.
bool WorldCup::countForDay(int64_t day, int country, bool peek) {
  const int64_t bound = country < 0 ? limits_.sessionsPerDay : limits_.scoresPerCountryDay;
  std::lock_guard lock(dayMutex_);
  // Only today's and yesterday's counts matter: a session is spent on its own day.
  std::erase_if(dayCounts_, [&](const auto& entry) { return entry.first.first < day - 1; });
  // A pair seen for the first time starts at 0.
  int64_t& count = dayCounts_[{day, country}];
  if (count >= bound) return false;
  if (!peek) ++count;
  return true;
}

Reply WorldCup::handle(std::string_view method, std::string_view path, std::string_view body,
                       int64_t now, std::string_view address) {
  // Without a "?" the whole path is the script and form stays empty, which ends in a 404.
  const std::size_t mark = path.find('?');
  const std::string_view script = path.substr(0, mark);
  const std::optional<QueryForm> form =
      mark == std::string_view::npos ? std::nullopt : splitQueryForm(path.substr(mark + 1));
  Reply reply;
  // The method is left out of this test so that a send_score with the wrong one gets a 405 and not
  // a 404.
  const bool sending =
      form && script == "import.php" && form->endpoint == "send_score" && form->pairs.empty();
  const bool starting = form && script == "export.php" && form->endpoint == "start_match" &&
                        form->pairs.empty() && method == "GET";
  // The two requests that write, counted per client address; reads are free.
  const bool writes = (sending && method == "POST") || starting;
  // The limiter runs on the steady clock, apart from now, so setting the system time does not
  // disturb it.
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // writes is tested first, so a read never reaches the limiter or uses up its allowance.
  if (writes && !writes_.allow("a:" + std::string(address), seconds)) {
    reply = arrayReply({"too many requests: try again in a minute"}, 429, "rate_limited");
  } else if (sending) {
    reply = method == "POST" ? sendScore(body, now) : refusal(405, "send_score takes a POST form");
  } else if (!form || script != "export.php") {
    reply = refusal(404, "unknown request");
  } else if (method != "GET") {
    reply = refusal(405, "export.php takes GET");
  } else {
    const std::string& action = form->endpoint;
    const auto team = valuesInOrder(*form, {"team"});
    if (action == "countries" && form->pairs.empty())
      reply = countriesReply();
    else if (action == "league" && form->pairs.empty())
      reply = leagueReply(now);
    else if (action == "start_match" && form->pairs.empty())
      reply = startMatch(now);
    else if (action == "my_matches" && team)
      reply = myMatches((*team)[0], now);
    else if (action == "now_playing" && team)
      reply = nowPlaying((*team)[0], now);
    else
      reply = refusal(404, "unknown request");
  }
  // Set after the branches so that refusals carry it too, for example
  // "worldcup/export.php?league".
  reply.endpoint = "worldcup/" + std::string(script) + (form ? "?" + form->endpoint : "");
  return reply;
}

Reply WorldCup::countriesReply() const {
  nlohmann::json out = nlohmann::json::array();
  for (const Country& c : countries()) out.push_back({c.name, c.code});
  return arrayReply(out);
}

Reply WorldCup::leagueReply(int64_t now) const {
  nlohmann::json out = nlohmann::json::array();
  for (const TableRow& row : league_.table(store_, now))
    out.push_back({countries()[static_cast<std::size_t>(row.country)].name, row.standing.points});
  return arrayReply(out);
}

Reply WorldCup::startMatch(int64_t now) {
  const int64_t today = league_.today(now);
  // The place is taken before the session is created, so a full day leaves no new session in the
  // store.
  if (!countForDay(today, -1))
    return arrayReply({"today's matches are full: try again tomorrow"}, 429, "day_full");
  const std::string id = newSessionId();
  store_.createSession(id, today, now);
  return arrayReply({id});
}

Reply WorldCup::myMatches(std::string_view team, int64_t now) const {
  const int country = countryIndex(team);
  if (country < 0) return refusal(400, "unknown team");
  nlohmann::json out = nlohmann::json::array();
  const int64_t today = league_.today(now);
  // Day 0 is today. Each entry lists the opponent's code first, then the team as it was asked for,
  // then the kick-off.
  for (int d = 0; d < kFixtureLength; ++d) {
    const LeagueMatch m = league_.matchOf(country, today + d);
    out.push_back(
        {countries()[static_cast<std::size_t>(m.opponent)].code, team, utcText(m.kickOff)});
  }
  return arrayReply(out);
}

Reply WorldCup::nowPlaying(std::string_view team, int64_t now) const {
  const int country = countryIndex(team);
  if (country < 0) return refusal(400, "unknown team");
  const int64_t today = league_.today(now);
  const LeagueMatch m = league_.matchOf(country, today);
  // 0: today's match, which takes a score until the day ends. The game tells the player the
  // next one is tomorrow once its own score for today's went in.
  return arrayReply(
      {countries()[static_cast<std::size_t>(m.opponent)].code, team, utcText(m.kickOff), 0});
}

Reply WorldCup::sendScore(std::string_view body, int64_t now) {
  // Putting the action's name in front gives the body the shape of a query string, so the same
  // splitter reads both: send_score&team=TUR&score=1-2 and so on.
  const std::optional<QueryForm> form = splitQueryForm("send_score&" + std::string(body));
  const auto values = form ? valuesInOrder(*form, {"team", "score", "sess_id"}) : std::nullopt;
  if (!values) return refusal(400, "want the fields team, score, sess_id");
  const std::optional<std::string> team = formValue((*values)[0]);
  const std::optional<std::string> score = formValue((*values)[1]);
  const std::optional<std::string> session = formValue((*values)[2]);
  const int country = team ? countryIndex(*team) : -1;
  if (country < 0) return refusal(400, "unknown team");
  // "<computer's goals>-<player's goals>".
  const std::size_t dash = score ? score->find('-') : std::string::npos;
  // "1-2" gives 1 against and 2 for the player. With no dash both stay empty and the score is
  // refused.
  const std::optional<int> against = dash == std::string::npos
                                         ? std::nullopt
                                         : parseGoals(std::string_view(*score).substr(0, dash));
  const std::optional<int> goals = dash == std::string::npos
                                       ? std::nullopt
                                       : parseGoals(std::string_view(*score).substr(dash + 1));
  if (!against || !goals) return refusal(400, "want a score like 1-2");
  // The day comes from the stored session and not from the form. A session started before the
  // league's day changed is refused with a 409.
  const std::optional<int64_t> day = session ? store_.sessionDay(*session) : std::nullopt;
  if (!day) return refusal(404, "unknown session");
  if (*day != league_.today(now)) return refusal(409, "the session is not for today's match");
  // The opponent is looked up in the fixtures, so the sender has no say in it.
  const LeagueMatch m = league_.matchOf(country, *day);
  // Counted once recorded below, so a spent session sent again uses up nothing.
  if (!countForDay(*day, country, true))
    return arrayReply({"this country's scores are full for today"}, 429, "day_full");
  LeagueScore s;
  s.sessionId = *session;
  s.day = *day;
  s.team = *team;
  s.opponent = std::string(countries()[static_cast<std::size_t>(m.opponent)].code);
  s.teamGoals = *goals;
  s.opponentGoals = *against;
  // The same rule is applied from each side, with the goals swapped.
  s.teamPoints = League::points(*goals, *against);
  s.opponentPoints = League::points(*against, *goals);
  // The store has the last word on whether the session is still unused. Only a recorded score adds
  // to the country's count; an unknown session falls through to the 404 below.
  switch (store_.recordLeagueScore(s, now)) {
    case SessionOutcome::Recorded:
      countForDay(*day, country);
      return arrayReply({"score recorded"});
    case SessionOutcome::AlreadyUsed:
      return refusal(409, "the session was used");
    case SessionOutcome::Unknown:
      break;
  }
  return refusal(404, "unknown session");
}

}  // namespace tv::server
