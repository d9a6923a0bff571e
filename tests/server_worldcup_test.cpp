// The world cup service over HTTP: the countries in the game's flag order and the daily league,
// its sessions and sent scores, against every store kind. The server's clock is shifted to a
// known time of the day, so the day's matches are known.
#include <gtest/gtest.h>

#include <chrono>

#include "content/Countries.h"
#include "support/ServerProcess.h"

namespace tv::testing {
namespace {

using nlohmann::json;

int64_t wallNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The flag that shifts the server's clock to `secondsIntoToday` of today (UTC), and that day.
std::vector<std::string> atTimeOfDay(int64_t secondsIntoToday) {
  const int64_t now = wallNow();
  const int64_t target = now / 86400 * 86400 + secondsIntoToday;
  return {"--time-shift", std::to_string(target - now)};
}

std::string dateText(int64_t dayOffset, const std::string& time) {
  const std::time_t t = static_cast<std::time_t>((wallNow() / 86400 + dayOffset) * 86400);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return std::string(text) + " " + time + " UTC";
}

std::string session(const ServerProcess& server) {
  json reply = server.get("/worldcup/export.php?start_match").json();
  return reply.is_array() && !reply.empty() && reply[0].is_string() ? reply[0].get<std::string>()
                                                                    : "";
}

ServerProcess::Response sendScore(const ServerProcess& server, const std::string& team,
                                  const std::string& score, const std::string& sessionId) {
  return server.postForm("/worldcup/import.php?send_score",
                         "team=" + team + "&score=" + score + "&sess_id=" + sessionId);
}

json table(const ServerProcess& server) { return server.get("/worldcup/export.php?league").json(); }

class ServerWorldCup : public ::testing::TestWithParam<std::string> {};

TEST_P(ServerWorldCup, CountriesComeInTheGamesFlagOrder) {
  ServerProcess server(GetParam());
  json countries = server.get("/worldcup/export.php?countries").json();
  ASSERT_TRUE(countries.is_array());
  ASSERT_EQ(countries.size(), 48u);
  const std::vector<std::string>& codes = countryCodes();
  for (std::size_t i = 0; i < 48; ++i) {
    ASSERT_TRUE(countries[i].is_array() && countries[i].size() == 2);
    EXPECT_TRUE(countries[i][0].is_string());
    EXPECT_EQ(countries[i][1], codes[i]);
  }
  // A fresh league: every country, no points yet, in the same order.
  json league = table(server);
  ASSERT_EQ(league.size(), 48u);
  for (std::size_t i = 0; i < 48; ++i) {
    EXPECT_EQ(league[i][0], countries[i][0]);
    EXPECT_EQ(league[i][1], 0);
  }
}

TEST_P(ServerWorldCup, TodaysMatchTakesEachSessionsScoreOnce) {
  // 10:15 UTC on the league's first day: Turkey and New Zealand kicked off at 10:00.
  ServerProcess server(GetParam(), atTimeOfDay(10 * 3600 + 15 * 60));
  EXPECT_EQ(server.get("/worldcup/export.php?now_playing&team=TUR").json(),
            json({"NZL", "TUR", dateText(0, "10:00"), 0}));
  json fixture = server.get("/worldcup/export.php?my_matches&team=TUR").json();
  ASSERT_EQ(fixture.size(), 7u);
  EXPECT_EQ(fixture[0], json({"NZL", "TUR", dateText(0, "10:00")}));
  EXPECT_EQ(fixture[1], json({"BRA", "TUR", dateText(1, "10:30")}));
  // Over seven days seven different opponents.
  std::set<std::string> opponents;
  for (const json& m : fixture) opponents.insert(m[0].get<std::string>());
  EXPECT_EQ(opponents.size(), 7u);

  // A Turkish player wins 2-1 ("<computer>-<player>").
  const std::string first = session(server);
  ASSERT_EQ(first.size(), 32u);
  ServerProcess::Response sent = sendScore(server, "TUR", "1-2", first);
  EXPECT_EQ(sent.status, 200);
  EXPECT_EQ(sent.json(), json({"score recorded"}));
  // The same session again counts nothing.
  EXPECT_EQ(sendScore(server, "TUR", "1-2", first).status, 409);
  // A New Zealand player draws the same match 3-3.
  EXPECT_EQ(sendScore(server, "NZL", "3-3", session(server)).status, 200);
  json league = table(server);
  EXPECT_EQ(league[0], json({"Turkey", 4}));
  EXPECT_EQ(league[1], json({"New Zealand", 1}));
  EXPECT_EQ(league[2][1], 0);

  // Refused, each changing nothing: a broken score, an unknown team, an unknown session, the
  // fields out of order, a GET.
  const std::string spare = session(server);
  EXPECT_EQ(sendScore(server, "TUR", "one-2", spare).status, 400);
  EXPECT_EQ(sendScore(server, "TUR", "1-200", spare).status, 400);
  EXPECT_EQ(sendScore(server, "XYZ", "1-2", spare).status, 400);
  EXPECT_EQ(sendScore(server, "TUR", "1-2", std::string(32, 'f')).status, 404);
  EXPECT_EQ(
      server.postForm("/worldcup/import.php?send_score", "score=1-2&team=TUR&sess_id=" + spare)
          .status,
      400);
  EXPECT_EQ(server.get("/worldcup/import.php?send_score").status, 405);
  EXPECT_EQ(server.get("/worldcup/export.php?my_matches&team=XYZ").status, 400);
  EXPECT_EQ(table(server), league);
  // The spare session is still good.
  EXPECT_EQ(sendScore(server, "TUR", "0-1", spare).status, 200);
  EXPECT_EQ(table(server)[0], json({"Turkey", 7}));

  // Argentina's match of the day is listed for later: played now, it counts all the same.
  const json argentina = server.get("/worldcup/export.php?now_playing&team=ARG").json();
  ASSERT_EQ(argentina.size(), 4u);
  EXPECT_EQ(argentina[3], 0);
  EXPECT_GT(argentina[2].get<std::string>(), dateText(0, "10:15"));
  EXPECT_EQ(sendScore(server, "ARG", "0-1", session(server)).status, 200);
  EXPECT_EQ(table(server)[1], json({"Argentina", 3}));
}

// A player plays the day's match when they have the time: hours after its listed kick-off it
// still takes its score.
TEST_P(ServerWorldCup, LateInTheDayTodaysMatchStillTakesItsScore) {
  // 23:00 UTC, long after Turkey's 10:00 kick-off.
  ServerProcess server(GetParam(), atTimeOfDay(int64_t{23} * 3600));
  EXPECT_EQ(server.get("/worldcup/export.php?now_playing&team=TUR").json(),
            json({"NZL", "TUR", dateText(0, "10:00"), 0}));
  EXPECT_EQ(sendScore(server, "TUR", "0-3", session(server)).status, 200);
  EXPECT_EQ(table(server)[0], json({"Turkey", 3}));
}

INSTANTIATE_TEST_SUITE_P(Stores, ServerWorldCup, ::testing::ValuesIn(serverStoreKinds()),
                         storeKindName);

}  // namespace
}  // namespace tv::testing
