// The server under attack and in trouble: guesses at a player's identity throttled while the real
// device plays on, world cup writes limited per address and per day, nicknames compared as people
// see them, /health on a store that cannot be written, the connection cap and the open-file limit.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <pqxx/pqxx>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "server/nickname.h"
#include "server/rate_limit.h"
#include "support/GameClient.h"
#include "support/ServerProcess.h"

namespace tv::testing {
namespace {

using nlohmann::json;

// One keep-alive HTTP/1.1 connection from a loopback address of the test's choosing (127.0.0.2 is
// another client than 127.0.0.1 to the server).
class ClientAt {
 public:
  ClientAt(const std::string& from, int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = bound_ && connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
    timeval timeout{20, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }
  ~ClientAt() { close(fd_); }
  ClientAt(const ClientAt&) = delete;
  ClientAt& operator=(const ClientAt&) = delete;

  bool connected() const { return connected_; }

  // The status and body of one request; status -1 when no whole reply came.
  std::pair<int, std::string> request(const std::string& method, const std::string& path,
                                      const std::string& body = "",
                                      const std::string& headers = "") {
    std::string text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers;
    if (!body.empty())
      text += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
              std::to_string(body.size()) + "\r\n";
    text += "\r\n" + body;
    if (::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size()))
      return {-1, ""};
    std::string in;
    std::size_t headEnd = std::string::npos;
    std::size_t length = 0;
    char buffer[4096];
    for (;;) {
      if (headEnd == std::string::npos && (headEnd = in.find("\r\n\r\n")) != std::string::npos) {
        // The match points into the head, so the head must outlive it.
        const std::string head = in.substr(0, headEnd);
        std::smatch found;
        std::regex_search(head, found, std::regex("Content-Length: (\\d+)", std::regex::icase));
        length = found.empty() ? 0 : std::stoul(found[1].str());
      }
      if (headEnd != std::string::npos && in.size() >= headEnd + 4 + length) break;
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return {-1, in};
      in.append(buffer, static_cast<std::size_t>(n));
    }
    return {std::stoi(in.substr(9, 3)), in.substr(headEnd + 4, length)};
  }
  json game(const std::string& query) {
    return json::parse(request("GET", "/games/Trelvado/import/" + query).second, nullptr, false);
  }
  // Everything until the server closes the connection (or the timeout).
  std::string readAll() {
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd_, buffer, sizeof buffer, 0)) > 0;)
      out.append(buffer, static_cast<std::size_t>(n));
    return out;
  }

 private:
  int fd_ = -1;
  bool bound_ = false;
  bool connected_ = false;
};

std::string myInfoQuery(const GameDevice& d) {
  return "getMyInfo&user_id=" + d.userId + "&phone_id=" + d.phoneId + "&hash=" + d.hash();
}

int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class ServerGuarding : public ::testing::TestWithParam<std::string> {};

TEST_P(ServerGuarding, GuessesAtAPlayerAreLockedOutWhileItsOwnDevicePlaysOn) {
  ServerProcess server(GetParam());
  GameClient home(server.port());  // the real players, from 127.0.0.1
  GameDevice me{"5550001"};
  GameDevice rival{"5550002"};
  home.registerPlayer(me, "Victim");
  home.registerPlayer(rival, "Rival");
  ASSERT_EQ(
      home.get("getMyInfo", {{"user_id", me.userId}, {"phone_id", me.phoneId}, {"hash", me.hash()}})
          ->value("status", 0),
      1);

  // From another address, 4,000 guesses at the player's phone id, each one a new "device", as
  // the guesser computes the hash for each.
  ClientAt guesser("127.0.0.2", server.port());
  ASSERT_TRUE(guesser.connected());
  int checked = 0, locked = 0, other = 0;
  for (int i = 0; i < 4000; ++i) {
    GameDevice guess{std::to_string(7000000 + i)};
    guess.userId = me.userId;
    const json reply = guesser.game(myInfoQuery(guess));
    const std::string code = reply.value("code", "");
    if (code == "bad_identity")
      ++checked;
    else if (code == "locked")
      ++locked;
    else
      ++other;
  }
  EXPECT_LE(checked, 30);
  EXPECT_EQ(checked + locked, 4000);
  EXPECT_EQ(other, 0);
  // The right phone id from the guessing address is refused too: a lock answers no guess. Nor
  // does the room count, which takes a player's identity by its phone id.
  EXPECT_EQ(guesser.game(myInfoQuery(me))["code"], "locked");
  const auto onlineCount = [&](ClientAt& from, const GameDevice& d) {
    return from.game("getOnlineCount&room_id=1&phone_id=" + d.phoneId + "&hash=" + d.hash());
  };
  EXPECT_EQ(onlineCount(guesser, me)["code"], "locked");
  GameDevice wrong{"7999999"};
  wrong.userId = me.userId;
  EXPECT_EQ(onlineCount(guesser, wrong)["code"], "locked");
  // From a fresh address, a right guess at the locked player reads as a wrong one.
  ClientAt fresh("127.0.0.5", server.port());
  EXPECT_EQ(onlineCount(fresh, me)["code"], "bad_identity");
  EXPECT_EQ(onlineCount(fresh, wrong)["code"], "bad_identity");

  // The real device still plays: its profile, the room counts, a search, a match and its result.
  EXPECT_EQ(
      home.get("getOnlineCount", {{"room_id", "1"}, {"phone_id", me.phoneId}, {"hash", me.hash()}})
          ->value("status", 0),
      1);
  EXPECT_EQ(
      home.get("getMyInfo", {{"user_id", me.userId}, {"phone_id", me.phoneId}, {"hash", me.hash()}})
          ->value("status", 0),
      1);
  ASSERT_TRUE(home.searchUntilOffered(me, rival));
  EXPECT_TRUE(GameClient::succeeded(home.startGame(me, rival)));
  EXPECT_TRUE(GameClient::succeeded(home.gameData(me, rival, "3,1")));
  // Another player's checks from the guessing address are held too, and it shows in the log
  // once per lock, without the guesses.
  GameDevice bystander{"5550003"};
  bystander.userId = rival.userId;
  bystander.phoneId = rival.phoneId;
  EXPECT_EQ(guesser.game(myInfoQuery(bystander))["code"], "locked");
  const std::string log = server.log();
  EXPECT_EQ(countOf(log, "identity checks for player " + me.userId + " locked for 60 s"), 1)
      << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
  EXPECT_EQ(countOf(log, "identity checks for address 127.0.0.2 locked"), 1);
  EXPECT_EQ(log.find("7000001"), std::string::npos);
}

TEST_P(ServerGuarding, BehindATrustedProxyTheForwardedClientIsCounted) {
  ServerProcess server(GetParam(), {"--trusted-proxy", "127.0.0.1"});
  GameClient home(server.port());
  GameDevice me{"5560001"};
  home.registerPlayer(me, "Proxied");
  // Guesses forwarded for one client by the load balancer at 127.0.0.1.
  ClientAt proxy("127.0.0.1", server.port());
  const std::string forwarded = "X-Forwarded-For: 198.51.100.7, 203.0.113.9\r\n";
  for (int i = 0; i < 60; ++i) {
    GameDevice guess{std::to_string(8000000 + i)};
    guess.userId = me.userId;
    proxy.request("GET", "/games/Trelvado/import/" + myInfoQuery(guess), "", forwarded);
  }
  const std::string log = server.log();
  EXPECT_NE(log.find("identity checks for address 203.0.113.9 locked"), std::string::npos) << log;
  EXPECT_EQ(log.find("identity checks for address 127.0.0.1 locked"), std::string::npos) << log;
  // The player, registered through the balancer's own address, plays on.
  EXPECT_EQ(proxy.game(myInfoQuery(me))["status"], 1);
  // Another peer's X-Forwarded-For is not believed: it does not pass as the player's address.
  ClientAt other("127.0.0.2", server.port());
  const json refused = json::parse(other
                                       .request("GET", "/games/Trelvado/import/" + myInfoQuery(me),
                                                "", "X-Forwarded-For: 127.0.0.1\r\n")
                                       .second,
                                   nullptr, false);
  EXPECT_EQ(refused["code"], "locked") << refused;
}

TEST_P(ServerGuarding, NamesAreComparedAsPeopleSeeThem) {
  ServerProcess server(GetParam(), {"--rate-burst", "1000"});
  struct Case {
    std::string name;
    std::string code;  // "" when accepted
  };
  const std::vector<Case> cases = {
      {"\u200B", "bad_name"},                     // only a zero-width space
      {"\u200B\u200B\u3164 \u2800", "bad_name"},  // zero-widths, a Hangul filler, blanks
      {"\u0301\u0301", "bad_name"},               // combining marks with nothing under them
      {"ab\u202Ecd", "bad_name"},                 // right-to-left override
      {"\u2066name\u2069", "bad_name"},           // an isolate
      {"Keeper\u200BKaan", "name_taken"},         // the resident "KeeperKaan"
      {"keeperKAAN", "name_taken"},               // the same resident, letter case aside
      {"K\u0435\u0435perKaan", "name_taken"},     // Cyrillic "е" for the Latin "e"
      {"\uFF2B\uFF45\uFF45\uFF50\uFF45\uFF52Kaan", "name_taken"},  // full-width letters
      {"Zo\u00EB", ""},                                            // "Zoë" in one code point
      {"Zoe\u0308", "name_taken"},                                 // and with a combining diaeresis
      {"ZO\u00CB", "name_taken"},                                  // and in capitals
      {"Çağlar Öztürk", ""},
      {"\u0627\u0644\u0644\u0627\u0639\u0628", ""},  // Arabic, right to left by itself
      {"\u26BD\U0001F525", ""},                      // emoji
  };
  int phone = 600000;
  for (const Case& c : cases) {
    GameDevice d{std::to_string(++phone)};
    const json reply = registerDevice(server, d, c.name);
    if (c.code.empty())
      EXPECT_EQ(reply["status"], 1) << c.name << " " << reply;
    else
      EXPECT_EQ(reply["code"], c.code) << c.name << " " << reply;
  }
  // The names kept, as typed, after a restart: the same device gets its player back, a look-alike
  // from another device is still refused.
  const std::string store = server.storeUrl();
  server.terminate();
  ServerProcess again(GetParam(), {}, store);
  GameDevice owner{"600010"};  // registered "Zoë"
  const json repeat = registerDevice(again, owner, "Zo\u00EB");
  EXPECT_EQ(repeat["status"], 1) << repeat;
  GameDevice other{"600099"};
  EXPECT_EQ(registerDevice(again, other, "\u00C7A\u011ELAR \u00D6ZT\u00DCRK")["code"],
            "name_taken");
  EXPECT_EQ(registerDevice(again, other, "Zo\u00EB")["code"], "name_taken");
}

TEST_P(ServerGuarding, LookAlikesRegisteredAtOnceGoToOneDevice) {
  ServerProcess server(GetParam());
  const std::vector<std::string> variants = {"Marta",           "M\u0430rta", "\uFF2Darta",
                                             "marta",           "MARTA",      "Mar\u200Bta",
                                             "M\u0430rt\u0430", "Marta\u00AD"};
  std::atomic<int> won{0};
  std::vector<std::thread> devices;
  devices.reserve(variants.size());
  for (std::size_t i = 0; i < variants.size(); ++i)
    devices.emplace_back([&, i] {
      GameDevice d{std::to_string(610000 + i)};
      if (registerDevice(server, d, variants[i]).value("status", 0) == 1) ++won;
    });
  for (std::thread& t : devices) t.join();
  EXPECT_EQ(won.load(), 1);
}

// A name stored by an older server under its older key (only A-Z lowered): its device sending it
// again gets its own player back, and its look-alikes stay refused.
TEST(ServerGuardingSqlite, ANameStoredUnderTheOlderKeyKeepsWorking) {
  TempDir dir("trelvado-older-key");
  const std::string store = "sqlite:" + (dir.path() / "server.sqlite").string();
  GameDevice owner{"620001"};
  {
    ServerProcess server("sqlite:", {}, store);
    ASSERT_EQ(registerDevice(server, owner, "\u00C7A\u011ELAR")["status"], 1);
    server.terminate();
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(store.substr(7).c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "UPDATE players SET name_key = '\u00C7a\u011Elar' WHERE name_key = "
                         "'\u00E7a\u011Flar'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(sqlite3_changes(db), 1);
  sqlite3_close(db);

  ServerProcess server("sqlite:", {}, store);
  GameDevice again{"620001"};
  const json repeat = registerDevice(server, again, "\u00C7A\u011ELAR");
  EXPECT_EQ(repeat["status"], 1) << repeat;
  EXPECT_EQ(again.userId, owner.userId);
  GameDevice other{"620002"};
  EXPECT_EQ(registerDevice(server, other, "\u00E7a\u011Flar")["code"], "name_taken");
  const json board =
      server.game("getBoard&user_id=" + again.userId + "&page=1&hash=" + again.hash());
  EXPECT_EQ(board["page_count"], (54 + 1 + 9) / 10);
}

TEST(Nicknames, KeysAndSkeletons) {
  using server::nameKey;
  using server::nameSkeleton;
  // ASCII names keep the key they always had: the stored keys stay valid.
  EXPECT_EQ(nameKey("KeeperKaan"), "keeperkaan");
  EXPECT_EQ(nameKey("x'; DROP TABLE p"), "x'; drop table p");
  EXPECT_EQ(nameKey("Keeper\u200BKaan"), "keeperkaan");
  EXPECT_EQ(nameSkeleton("K\u0435\u0435perKaan"), nameSkeleton("keeperKAAN"));
  EXPECT_EQ(nameSkeleton("Pau1"), nameSkeleton("paul"));
  EXPECT_NE(nameSkeleton("Paula"), nameSkeleton("Paul"));
  EXPECT_TRUE(server::isValidNickname("\u0627\u0644\u0644\u0627\u0639\u0628"));
  EXPECT_FALSE(server::isValidNickname("a\u200Fb"));  // a right-to-left mark
}

// The throttle on its own clock: a few failures, then locks that double, one log line each, and
// the device that passed before plays through them.
TEST(GuessThrottle, LocksGrowAndSpareTheDeviceThatPassed) {
  std::vector<std::string> lines;
  server::GuessThrottle throttle({}, [&](const std::string& line) { lines.push_back(line); });
  throttle.passed(7, "10.0.0.1");
  double t = 1000;
  int checks = 0;
  for (int i = 0; i < 100; ++i) {
    if (!throttle.mayCheck(7, "10.0.0.2", t)) continue;
    ++checks;
    throttle.failed(7, "10.0.0.2", t);
  }
  EXPECT_EQ(checks, 6);         // the burst of five, and the one that sets the lock
  ASSERT_EQ(lines.size(), 2u);  // the player, then the address that kept knocking
  EXPECT_EQ(lines[0], "identity checks for player 7 locked for 60 s after failed checks");
  EXPECT_EQ(lines[1], "identity checks for address 10.0.0.2 locked for 60 s after failed checks");
  EXPECT_TRUE(throttle.mayCheck(7, "10.0.0.1", t));   // the real device
  EXPECT_FALSE(throttle.mayCheck(7, "10.0.0.3", t));  // a new address waits the lock out
  EXPECT_FALSE(throttle.mayCheck(7, "10.0.0.2", t + 59));
  // After the lock one guess, which fails, locks it again for twice as long.
  t += 61;
  lines.clear();
  ASSERT_TRUE(throttle.mayCheck(7, "10.0.0.4", t));
  throttle.failed(7, "10.0.0.4", t);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "identity checks for player 7 locked for 120 s after failed checks");
  EXPECT_FALSE(throttle.mayCheck(7, "10.0.0.4", t + 119));
  EXPECT_TRUE(throttle.mayCheck(7, "10.0.0.4", t + 121));
  // A failure at the real device's address is someone else there: its pass through locks ends.
  throttle.failed(7, "10.0.0.1", t + 121);
  EXPECT_FALSE(throttle.mayCheck(7, "10.0.0.1", t + 122));
}

TEST(GuessThrottle, AnIPv6ClientIsCountedByItsNetwork) {
  EXPECT_EQ(server::clientKey("203.0.113.9"), "203.0.113.9");
  EXPECT_EQ(server::clientKey("2001:db8:1:2:aaaa::1"), "2001:db8:1:2::/64");
  EXPECT_EQ(server::clientKey("2001:db8:1:2:bbbb::7"), server::clientKey("2001:db8:1:2:aaaa::1"));
  EXPECT_NE(server::clientKey("2001:db8:1:3::1"), server::clientKey("2001:db8:1:2::1"));
  EXPECT_EQ(server::clientKey("::ffff:198.51.100.4"), "198.51.100.4");
}

TEST_P(ServerGuarding, WorldCupWritesAreLimitedPerAddressAndPerDay) {
  // 10:15 UTC: Turkey plays New Zealand.
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const int64_t shift = now / 86400 * 86400 + int64_t{10} * 3600 + int64_t{15} * 60 - now;
  ServerProcess server(GetParam(), {"--time-shift", std::to_string(shift), "--worldcup-rate-limit",
                                    "8", "--worldcup-daily-scores", "2"});
  ClientAt flood("127.0.0.3", server.port());
  std::vector<std::string> sessions;
  int refused = 0;
  for (int i = 0; i < 40; ++i) {
    const auto [status, body] = flood.request("GET", "/worldcup/export.php?start_match");
    if (status == 200)
      sessions.push_back(json::parse(body)[0].get<std::string>());
    else if (status == 429)
      ++refused;
  }
  EXPECT_GE(sessions.size(), 8u);
  EXPECT_LE(sessions.size(), 10u);  // the bucket, and what refilled during the flood
  EXPECT_EQ(sessions.size() + static_cast<std::size_t>(refused), 40u);
  // Reads are not limited, and another address starts its match.
  EXPECT_EQ(flood.request("GET", "/worldcup/export.php?league").first, 200);
  ClientAt player("127.0.0.4", server.port());
  const auto [status, body] = player.request("GET", "/worldcup/export.php?start_match");
  ASSERT_EQ(status, 200);
  const std::string mine = json::parse(body)[0].get<std::string>();
  const std::string spare = player.request("GET", "/worldcup/export.php?start_match").second;

  // Two scores a country a day: Turkey's first two count (a spent session sent again uses up
  // nothing), a third is refused; New Zealand's counts.
  const auto send = [&](const std::string& team, const std::string& session) {
    return player.request("POST", "/worldcup/import.php?send_score",
                          "team=" + team + "&score=1-2&sess_id=" + session);
  };
  EXPECT_EQ(send("TUR", mine).first, 200);
  EXPECT_EQ(send("TUR", mine).first, 409);
  EXPECT_EQ(send("TUR", sessions[0]).first, 200);
  const auto third = send("TUR", sessions[1]);
  EXPECT_EQ(third.first, 429);
  EXPECT_NE(third.second.find("full for today"), std::string::npos) << third.second;
  EXPECT_EQ(send("NZL", sessions[2]).first, 200);
  EXPECT_EQ(json::parse(player.request("GET", "/worldcup/export.php?league").second)[0],
            json({"Turkey", 6}));
  (void)spare;
}

TEST_P(ServerGuarding, HealthFailsWithItsReasonWhenTheStoreTakesNoWrite) {
  ServerProcess server(GetParam());
  GameDevice d{"8080"};
  ASSERT_EQ(registerDevice(server, d, "Reader")["status"], 1);
  EXPECT_EQ(server.get("/health").status, 200);

  const std::string& url = server.storeUrl();
  const bool sqlite = url.starts_with("sqlite:");
  const std::string file = sqlite ? url.substr(7) : "";
  const std::string database = sqlite ? "" : url.substr(url.rfind('/') + 1);
  const auto readOnly = [&](bool on) {
    if (sqlite) {
      // Immutable even to root: the store's reads go on, its writes fail.
      const std::string flag = on ? "+i" : "-i";
      ASSERT_EQ(std::system(("chattr " + flag + " '" + file + "' '" + file + "-wal'").c_str()), 0);
    } else {
      pqxx::connection admin(url);
      pqxx::nontransaction t(admin);
      t.exec("SET default_transaction_read_only = off");
      t.exec("ALTER DATABASE " + t.quote_name(database) +
             " SET default_transaction_read_only = " + (on ? "on" : "off"));
      // Every session of the store ends: the new ones it opens are read-only.
      t.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = " +
             t.quote(database) + " AND pid <> pg_backend_pid()");
    }
  };
  readOnly(true);
  const ServerProcess::Response health = server.get("/health");
  // The board still reads.
  const json board = server.game("getBoard&user_id=" + d.userId + "&page=1&hash=" + d.hash());
  readOnly(false);
  EXPECT_EQ(health.status, 503);
  EXPECT_EQ(json::parse(health.body, nullptr, false)["status"], "failing");
  EXPECT_EQ(board["status"], 1) << board;
  const std::string log = server.log();
  EXPECT_TRUE(std::regex_search(
      log, std::regex(sqlite ? "health check failed: sqlite: .*(readonly|I/O)"
                             : "health check failed: postgresql: .*read-only transaction")))
      << log;
  // Writable again, healthy again.
  EXPECT_EQ(server.get("/health").status, 200);
}

TEST_P(ServerGuarding, ConnectionsPastTheCapGetA503AndTheOpenFileLimitIsRaised) {
  // The server starts with a low soft limit under a higher hard one, as `ulimit -Sn 256` leaves
  // it, and raises it.
  rlimit before{};
  getrlimit(RLIMIT_NOFILE, &before);
  rlimit low = before;
  low.rlim_cur = std::min<rlim_t>(256, before.rlim_max);
  setrlimit(RLIMIT_NOFILE, &low);
  ServerProcess server(GetParam(), {"--max-connections", "20"});
  setrlimit(RLIMIT_NOFILE, &before);
  EXPECT_NE(server.log().find("open-file limit " + std::to_string(before.rlim_max) +
                              ", at most 20 connections"),
            std::string::npos)
      << server.log();

  std::vector<std::unique_ptr<ClientAt>> idle;
  for (int i = 0; i < 20; ++i) {
    idle.push_back(std::make_unique<ClientAt>("127.0.0.1", server.port()));
    ASSERT_TRUE(idle.back()->connected());
  }
  // The idle ones are counted once the server has taken them.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ClientAt past("127.0.0.1", server.port());
  const std::string refusal = past.readAll();
  EXPECT_NE(refusal.find("503 Service Unavailable"), std::string::npos) << refusal;
  const std::size_t bodyAt = refusal.find("\r\n\r\n");
  ASSERT_NE(bodyAt, std::string::npos) << refusal;
  const std::string busy = refusal.substr(bodyAt + 4);
  EXPECT_EQ(json::parse(busy, nullptr, false)["code"], "server_busy") << refusal;
  EXPECT_NE(refusal.find("Content-Length: " + std::to_string(busy.size()) + "\r\n"),
            std::string::npos)
      << refusal;
  EXPECT_NE(server.log().find("connection cap of 20 reached"), std::string::npos) << server.log();
  // A connection of the twenty is served; once some close, new ones are taken again.
  EXPECT_EQ(idle[0]->request("GET", "/health").first, 200);
  idle.resize(10);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ClientAt later("127.0.0.1", server.port());
  EXPECT_EQ(later.request("GET", "/health").first, 200);
}

INSTANTIATE_TEST_SUITE_P(Stores, ServerGuarding, ::testing::ValuesIn(serverStoreKinds()),
                         storeKindName);

// A PostgreSQL restart under a server with many pooled connections costs no failed read.
TEST(ServerGuardingPostgres, ARestartedDatabaseCostsNoFailedRead) {
  PostgresServer pg;
  ServerProcess server("postgresql:", {"--rate-burst", "10000"}, pg.url());
  GameDevice d{"9090"};
  ASSERT_EQ(registerDevice(server, d, "Steady")["status"], 1);
  // Sixteen clients at once leave sixteen connections in the pool.
  std::vector<std::thread> clients;
  clients.reserve(16);
  for (int i = 0; i < 16; ++i)
    clients.emplace_back([&] {
      GameClient c(server.port());
      for (int k = 0; k < 20; ++k)
        c.get("getMyInfo", {{"user_id", d.userId}, {"phone_id", d.phoneId}, {"hash", d.hash()}});
    });
  for (std::thread& t : clients) t.join();
  pg.restart();
  int failed = 0;
  for (int i = 0; i < 20; ++i)
    if (server.game(myInfoQuery(d)).value("status", 0) != 1) ++failed;
  EXPECT_EQ(failed, 0);
}

}  // namespace
}  // namespace tv::testing
