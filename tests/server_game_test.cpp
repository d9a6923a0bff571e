// The game server's endpoints, spoken to over HTTP as the game speaks to them, against every
// store kind.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/ServerProcess.h"

namespace tv::testing {
namespace {

using nlohmann::json;

// Everything a player could see of the store: every board page and the player count.
std::vector<json> boardSnapshot(const ServerProcess& server, const GameDevice& device) {
  std::vector<json> pages;
  json first = server.game("getBoard&user_id=" + device.userId + "&page=1&hash=" + device.hash());
  pages.push_back(first);
  const int count = first.value("page_count", 0);
  for (int p = 2; p <= count; ++p)
    pages.push_back(server.game("getBoard&user_id=" + device.userId + "&page=" + std::to_string(p) +
                                "&hash=" + device.hash()));
  return pages;
}

json myInfo(const ServerProcess& server, const GameDevice& d) {
  return server.game("getMyInfo&user_id=" + d.userId + "&phone_id=" + d.phoneId +
                     "&hash=" + d.hash());
}

// The opponents of a room search, each [id, name, score].
json searchRoom(const ServerProcess& server, const GameDevice& d) {
  return server.game("getUsers2&user_id=" + d.userId + "&score_limit=200&hash=" + d.hash());
}

json startGame(const ServerProcess& server, const GameDevice& d, int64_t opponent) {
  return server.game("startGame&user_id=" + d.userId + "&other_user=" + std::to_string(opponent) +
                     "&phone_id=" + d.phoneId + "&hash=" + d.hash());
}

json gameData(const ServerProcess& server, const GameDevice& d, int64_t opponent,
              const std::string& baskets) {
  return server.game("gameData&user_ids=" + d.userId + "," + std::to_string(opponent) +
                     "&baskets=" + baskets + "&phone_id=" + d.phoneId + "&hash=" + d.hash());
}

// The score of a player on the board, found by name.
json boardRow(const ServerProcess& server, const GameDevice& viewer, const std::string& name) {
  for (const json& page : boardSnapshot(server, viewer))
    for (const json& row : page["users"])
      if (row["username"] == name) return row;
  return json();
}

class ServerGame : public ::testing::TestWithParam<std::string> {};

TEST_P(ServerGame, RegistersLogsInAndReadsItsProfileAsTheGameDoes) {
  ServerProcess server(GetParam());
  GameDevice d{"123456"};
  EXPECT_EQ(server.game("openGame&phone_id=123456&hash=" + d.hash()), json({{"status", 1}}));
  const std::string phoneHash = d.hash();
  json reg = server.game("saveName&username=Kaptan&hash=" + phoneHash);
  ASSERT_EQ(reg["status"], 1) << reg;
  ASSERT_TRUE(reg["user_id"].is_number_integer());
  d.userId = std::to_string(reg["user_id"].get<int64_t>());
  // From now on the identity is "<user id>_<phone id>" with its own hash.
  EXPECT_NE(d.hash(), phoneHash);
  EXPECT_EQ(server.game("openGame&phone_id=" + d.identity() + "&hash=" + d.hash())["status"], 1);

  json board = server.game("getBoard&user_id=" + d.userId + "&page=1&hash=" + d.hash());
  ASSERT_EQ(board["status"], 1);
  ASSERT_EQ(board["users"].size(), 10u);
  EXPECT_TRUE(board["page_count"].is_number_integer());
  // 54 residents and the new player.
  EXPECT_EQ(board["page_count"], 6);
  int64_t previous = INT64_MAX;
  for (const json& row : board["users"]) {
    EXPECT_TRUE(row["is_me"].is_number_integer());
    EXPECT_EQ(row["is_me"], 0);
    EXPECT_LE(row["score"].get<int64_t>(), previous);
    previous = row["score"].get<int64_t>();
  }

  json info = myInfo(server, d);
  ASSERT_EQ(info["status"], 1) << info;
  EXPECT_EQ(info["user_status"], 0);
  EXPECT_TRUE(info["user_status"].is_number_integer());
  EXPECT_EQ(info["score"], 1000);
  EXPECT_EQ(info["win"], 0);
  EXPECT_EQ(info["loss"], 0);
  // The player's row is on the page its position names, marked as its own.
  const int64_t position = info["position"].get<int64_t>();
  json page = server.game("getBoard&user_id=" + d.userId +
                          "&page=" + std::to_string((position + 9) / 10) + "&hash=" + d.hash());
  const json& row = page["users"][static_cast<std::size_t>((position - 1) % 10)];
  EXPECT_EQ(row["username"], "Kaptan");
  EXPECT_EQ(row["is_me"], 1);

  json season =
      server.game("getSeasonInfo&user_id=" + d.userId + "&phone_id=123456&hash=" + d.hash());
  EXPECT_EQ(season, json({{"status", 1}, {"season", 1}, {"days_left", 29}}));

  // Rooms hold 24, 18 and 12 residents; the device counts in each room it looked at.
  const std::vector<int> residents = {24, 18, 12};
  for (int room = 1; room <= 3; ++room) {
    json count = server.game("getOnlineCount&room_id=" + std::to_string(room) +
                             "&phone_id=123456&hash=" + d.hash());
    EXPECT_EQ(count, json({{"status", 1}, {"online_count", residents[room - 1] + 1}}));
  }
  EXPECT_EQ(server.game("getOnlineCount&room_id=4&phone_id=123456&hash=" + d.hash())["status"], 0);
  // A page past the last is empty, not a failure.
  json past = server.game("getBoard&user_id=" + d.userId + "&page=7&hash=" + d.hash());
  EXPECT_EQ(past["status"], 1);
  EXPECT_TRUE(past["users"].empty());
}

TEST_P(ServerGame, NicknamesArriveAsTypedOrAreRefused) {
  // The viewer reads the whole board after each name: far more often than a player would.
  ServerProcess server(GetParam(), {"--rate-burst", "1000"});
  struct Case {
    std::string name;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"a&b=c#d", true},
      {"it's 100% me", true},
      {"x'; DROP TABLE p", true},  // 16 characters of SQL: just a name
      {"Robert\"); --", true},
      {"Çağlar Öztürk", true},       // 13 characters, more bytes
      {"sixteen-chars-16", true},    // exactly 16
      {"seventeen-chars17", false},  // 17
      {"", false},
      {"   ", false},
      {"tab\there", false},
      {"ÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇ", false},  // 17 characters in 34 bytes
  };
  int phone = 200000;
  int registered = 0;
  GameDevice viewer{"199999"};
  ASSERT_EQ(registerDevice(server, viewer, "Viewer")["status"], 1);
  ++registered;
  for (const Case& c : cases) {
    GameDevice d{std::to_string(++phone)};
    json reply = registerDevice(server, d, c.name);
    EXPECT_EQ(reply["status"], c.accepted ? 1 : 0) << c.name << " " << reply;
    if (!c.accepted) continue;
    ++registered;
    // The board shows the name exactly as it was typed.
    EXPECT_FALSE(boardRow(server, viewer, c.name).is_null()) << c.name;
  }
  json board = server.game("getBoard&user_id=" + viewer.userId + "&page=1&hash=" + viewer.hash());
  EXPECT_EQ(board["page_count"], (54 + registered + 9) / 10);

  // Names are unique whatever their letter case; the same device asking again gets its player.
  GameDevice other{"300000"};
  EXPECT_EQ(registerDevice(server, other, "VIEWER")["code"], "name_taken");
  EXPECT_EQ(registerDevice(server, other, "keeperkaan")["code"], "name_taken");  // a resident's
  GameDevice again{"199999"};
  json repeat = registerDevice(server, again, "Viewer");
  EXPECT_EQ(repeat["status"], 1) << repeat;
  EXPECT_EQ(again.userId, viewer.userId);
  // A nickname request from a device that never announced itself.
  GameDevice stranger{"400000"};
  EXPECT_EQ(server.game("saveName&username=Nobody&hash=" + stranger.hash())["code"],
            "unknown_device");
}

TEST_P(ServerGame, RefusesWhatIsNotTheDevicesOwnAndChangesNothing) {
  ServerProcess server(GetParam());
  GameDevice me{"111111"};
  GameDevice other{"222222"};
  ASSERT_EQ(registerDevice(server, me, "Me")["status"], 1);
  ASSERT_EQ(registerDevice(server, other, "Other")["status"], 1);
  json offer = searchRoom(server, me);
  ASSERT_EQ(offer["status"], 1);
  const int64_t opponent = offer["users"][0][0].get<int64_t>();
  int64_t notOffered = 1;
  for (const json& u : offer["users"])
    if (u[0] == notOffered) ++notOffered;  // ids come from 1 up; the offer is shuffled
  for (bool found = true; found;) {
    found = false;
    for (const json& u : offer["users"]) found = found || u[0] == notOffered;
    if (found || std::to_string(notOffered) == me.userId) ++notOffered, found = true;
  }
  const std::vector<json> before = boardSnapshot(server, me);
  const json infoBefore = myInfo(server, me);

  const std::string wrong(32, '0');
  const std::string mine = "&phone_id=111111&hash=" + me.hash();
  const std::string u = me.userId;
  const std::string o = other.userId;
  const std::vector<std::string> refused = {
      // A wrong hash.
      "getMyInfo&user_id=" + u + "&phone_id=111111&hash=" + wrong,
      "getBoard&user_id=" + u + "&page=1&hash=" + wrong,
      "getSeasonInfo&user_id=" + u + "&phone_id=111111&hash=" + wrong,
      "getOnlineCount&room_id=1&phone_id=111111&hash=" + wrong,
      "getUsers2&user_id=" + u + "&score_limit=200&hash=" + wrong,
      "saveName&username=Again&hash=" + wrong,
      "openGame&phone_id=111111&hash=" + wrong,
      // The phone's own hash no longer opens a registered player's profile.
      "getMyInfo&user_id=" + u + "&phone_id=111111&hash=" + identityHash("111111", 11),
      // Another device's user id with this device's phone id and hash.
      "getMyInfo&user_id=" + o + mine,
      "getSeasonInfo&user_id=" + o + mine,
      "getUsers2&user_id=" + o + "&score_limit=200&hash=" + me.hash(),
      "penalty&user_id=" + o + mine,
      "startGame&user_id=" + o + "&other_user=" + std::to_string(opponent) + mine,
      "gameData&user_ids=" + o + "," + u + "&baskets=3,0" + mine,
      "openGame&phone_id=" + o + "_111111&hash=" + identityHash(o + "_111111", 11),
      // A result for a pairing never handed out.
      "gameData&user_ids=" + u + "," + std::to_string(opponent) + "&baskets=3,1" + mine,
      "gameData&user_ids=" + u + "," + o + "&baskets=3,1" + mine,
      // An opponent the search did not offer.
      "startGame&user_id=" + u + "&other_user=" + std::to_string(notOffered) + mine,
      "startGame&user_id=" + u + "&other_user=999999" + mine,
      // A missing key, keys out of order, an extra key, a repeated key.
      "getMyInfo&user_id=" + u + "&hash=" + me.hash(),
      "getMyInfo&phone_id=111111&user_id=" + u + "&hash=" + me.hash(),
      "getMyInfo&user_id=" + u + mine + "&extra=1",
      "getBoard&user_id=" + u + "&page=1&page=2&hash=" + me.hash(),
      // Values the game never sends.
      "getBoard&user_id=" + u + "&page=0&hash=" + me.hash(),
      "getBoard&user_id=-1&page=1&hash=" + me.hash(),
      "getMyInfo&user_id=" + u + "&phone_id=111111%27&hash=" + me.hash(),
      "getUsers2&user_id=" + u + "&score_limit=abc&hash=" + me.hash(),
      "gameData&user_ids=" + u + "&baskets=3,1" + mine,
      "penalty&user_id=" + u + mine,  // no match was left
      // A question mark in place of the first "&".
      "getMyInfo?user_id=" + u + mine,
      // A 100 kB query.
      "getBoard&user_id=" + u + "&page=1&hash=" + std::string(std::size_t{100} * 1024, 'a'),
      "getBoard&user_id=" + u + "&page=1&hash=" + std::string(5000, 'a'),
  };
  for (const std::string& query : refused) {
    ServerProcess::Response r = server.get("/games/Trelvado/import/" + query);
    const json reply = r.json();
    ASSERT_TRUE(reply.is_object()) << query.substr(0, 80) << " -> " << r.status << " " << r.body;
    EXPECT_EQ(reply["status"], 0) << query.substr(0, 80);
    EXPECT_TRUE(reply.contains("code")) << query.substr(0, 80);
  }
  EXPECT_EQ(server.get("/games/Trelvado/import/noSuchThing&a=1").json()["status"], 0);
  EXPECT_EQ(boardSnapshot(server, me), before);
  EXPECT_EQ(myInfo(server, me), infoBefore);
  EXPECT_EQ(server.get("/health").json()["status"], "ok");
}

TEST_P(ServerGame, AResultCountsOnceAndOnlyForAPairingHandedOut) {
  ServerProcess server(GetParam());
  GameDevice me{"555555"};
  ASSERT_EQ(registerDevice(server, me, "Striker")["status"], 1);
  json offer = searchRoom(server, me);
  ASSERT_EQ(offer["status"], 1);
  ASSERT_EQ(offer["users"].size(), 24u);
  for (const json& u : offer["users"]) {
    ASSERT_TRUE(u.is_array() && u.size() == 3);
    EXPECT_TRUE(u[0].is_number_integer());
    EXPECT_TRUE(u[1].is_string());
    EXPECT_NE(u[0].get<int64_t>(), std::stoll(me.userId));
  }
  // Those within 200 of the player's score come first.
  EXPECT_LE(std::abs(offer["users"][0][2].get<int64_t>() - 1000), 200);
  const int64_t opponent = offer["users"][0][0].get<int64_t>();
  const std::string opponentName = offer["users"][0][1];
  const int64_t opponentScore = boardRow(server, me, opponentName)["score"];

  EXPECT_EQ(gameData(server, me, opponent, "3,1")["code"], "no_pairing");
  ASSERT_EQ(startGame(server, me, opponent)["status"], 1);
  EXPECT_EQ(gameData(server, me, opponent, "2,2")["code"], "bad_baskets");
  EXPECT_EQ(gameData(server, me, opponent, "3,1"), json({{"status", 1}}));
  EXPECT_EQ(gameData(server, me, opponent, "3,1")["code"], "no_pairing");
  json info = myInfo(server, me);
  EXPECT_EQ(info["score"], 1025);
  EXPECT_EQ(info["win"], 1);
  EXPECT_EQ(boardRow(server, me, opponentName)["score"], opponentScore - 25);

  // A forfeit ("0,5") is a loss; the opponent wins.
  ASSERT_EQ(startGame(server, me, opponent)["status"], 1);
  EXPECT_EQ(gameData(server, me, opponent, "0,5")["status"], 1);
  info = myInfo(server, me);
  EXPECT_EQ(info["score"], 1000);
  EXPECT_EQ(info["loss"], 1);
  EXPECT_EQ(boardRow(server, me, opponentName)["score"], opponentScore);
}

TEST_P(ServerGame, AMatchLeftWithoutAResultCostsTwentyFiveOnce) {
  ServerProcess server(GetParam(), {"--abandon-after", "1"});
  GameDevice me{"666666"};
  ASSERT_EQ(registerDevice(server, me, "Leaver")["status"], 1);
  const int64_t opponent = searchRoom(server, me)["users"][0][0].get<int64_t>();
  ASSERT_EQ(startGame(server, me, opponent)["status"], 1);
  EXPECT_EQ(myInfo(server, me)["user_status"], 0);  // a match running is not a match left
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  EXPECT_EQ(myInfo(server, me)["user_status"], 1);
  const std::string q = "penalty&user_id=" + me.userId + "&phone_id=666666&hash=" + me.hash();
  EXPECT_EQ(server.game(q), json({{"status", 1}}));
  json info = myInfo(server, me);
  EXPECT_EQ(info["user_status"], 0);
  EXPECT_EQ(info["score"], 975);
  EXPECT_EQ(server.game(q)["status"], 0);
  EXPECT_EQ(myInfo(server, me)["score"], 975);
  // The penalised pairing takes no late result.
  EXPECT_EQ(gameData(server, me, opponent, "3,0")["code"], "no_pairing");
}

TEST_P(ServerGame, ConcurrentResultsForTheSamePlayersLoseNoUpdate) {
  ServerProcess server(GetParam(), {"--rate-burst", "100000", "--rate-limit", "1000000"});
  GameDevice me{"777777"};
  ASSERT_EQ(registerDevice(server, me, "Busy")["status"], 1);
  const json opponentRow = searchRoom(server, me)["users"][0];
  const int64_t opponent = opponentRow[0];
  const json before = boardRow(server, me, opponentRow[1]);
  constexpr int kResults = 200;
  for (int i = 0; i < kResults; ++i) ASSERT_EQ(startGame(server, me, opponent)["status"], 1);
  std::atomic<int> accepted{0};
  std::vector<std::thread> senders;
  senders.reserve(16);
  for (int t = 0; t < 16; ++t) {
    senders.emplace_back([&, t] {
      for (int i = t; i < kResults; i += 16)
        if (gameData(server, me, opponent, i % 2 ? "3,1" : "1,3")["status"] == 1) ++accepted;
    });
  }
  for (std::thread& t : senders) t.join();
  EXPECT_EQ(accepted.load(), kResults);
  json info = myInfo(server, me);
  EXPECT_EQ(info["win"], kResults / 2);
  EXPECT_EQ(info["loss"], kResults / 2);
  const json after = boardRow(server, me, opponentRow[1]);
  EXPECT_EQ(after["win"].get<int64_t>(), before["win"].get<int64_t>() + kResults / 2);
  EXPECT_EQ(after["loss"].get<int64_t>(), before["loss"].get<int64_t>() + kResults / 2);
  // Every further result finds no open pairing.
  EXPECT_EQ(gameData(server, me, opponent, "3,1")["status"], 0);
}

TEST_P(ServerGame, ANewSeasonStartsEveryRecordAgain) {
  GameDevice me{"888888"};
  TempDir storeDir;
  const std::string store = storeUrlFor(GetParam(), storeDir.path());
  json seeded;
  {
    ServerProcess server(GetParam(), {"--season-days", "30"}, store);
    ASSERT_EQ(registerDevice(server, me, "Champion")["status"], 1);
    json offer = searchRoom(server, me);
    const int64_t opponent = offer["users"][0][0];
    seeded = boardRow(server, me, offer["users"][0][1]);
    ASSERT_EQ(startGame(server, me, opponent)["status"], 1);
    ASSERT_EQ(gameData(server, me, opponent, "3,0")["status"], 1);
    EXPECT_EQ(myInfo(server, me)["score"], 1025);
    EXPECT_EQ(server.terminate(), 0);
  }
  // The same store a season later.
  ServerProcess later(GetParam(), {"--season-days", "30", "--time-shift", "2592000"}, store);
  json season =
      later.game("getSeasonInfo&user_id=" + me.userId + "&phone_id=888888&hash=" + me.hash());
  ASSERT_EQ(season["status"], 1) << season << later.log();
  EXPECT_EQ(season["season"], 2);
  EXPECT_EQ(season["days_left"], 29);
  json info = myInfo(later, me);
  EXPECT_EQ(info["score"], 1000);
  EXPECT_EQ(info["win"], 0);
  EXPECT_EQ(boardRow(later, me, seeded["username"]), seeded);
}

TEST_P(ServerGame, AnAnsweredResultOutlivesAKilledServer) {
  GameDevice me{"919191"};
  TempDir storeDir;
  const std::string store = storeUrlFor(GetParam(), storeDir.path());
  {
    ServerProcess server(GetParam(), {}, store);
    ASSERT_EQ(registerDevice(server, me, "Survivor")["status"], 1);
    const int64_t opponent = searchRoom(server, me)["users"][0][0];
    ASSERT_EQ(startGame(server, me, opponent)["status"], 1);
    ASSERT_EQ(gameData(server, me, opponent, "3,2")["status"], 1);
  }  // SIGKILL: no drain, no clean close
  ServerProcess again(GetParam(), {}, store);
  json info = myInfo(again, me);
  EXPECT_EQ(info["score"], 1025);
  EXPECT_EQ(info["win"], 1);
}

TEST_P(ServerGame, ADeviceThatAsksTooOftenIsHeldBack) {
  ServerProcess server(GetParam(), {"--rate-burst", "5", "--rate-limit", "1"});
  GameDevice me{"121212"};
  GameDevice other{"343434"};
  const std::string open = "openGame&phone_id=121212&hash=" + me.hash();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(server.game(open)["status"], 1);
  EXPECT_EQ(server.game(open)["code"], "rate_limited");
  EXPECT_EQ(server.game("openGame&phone_id=343434&hash=" + other.hash())["status"], 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, ServerGame, ::testing::ValuesIn(serverStoreKinds()),
                         storeKindName);

}  // namespace
}  // namespace tv::testing
