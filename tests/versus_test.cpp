// Two games in lockstep through the real trelvado-server on loopback (trelvado-sim's pairs, each
// side pressing at random): the server relays, compares hashes, replays the log and scores only
// its own result.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/ServerProcess.h"

namespace tv::testing {
namespace {

namespace fs = std::filesystem;
namespace net = boost::asio;
namespace beast = boost::beast;

// Resolved through the running test binary, so trelvado-sim is found beside it whatever the
// working directory is.
fs::path binDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Blocks until trelvado-sim exits. A bad document is reported with the sim's output and the
// server's log but still returned, since ASSERT cannot be used in a function that returns a value.
nlohmann::json pair(const ServerProcess& server, const std::string& extra, int matches = 1) {
  // The shell splits this line, so extra can carry several options in one string.
  const std::string command =
      (binDir() / "trelvado-sim").string() + " --online-pair " + std::to_string(matches) +
      " --json --server ws://127.0.0.1:" + std::to_string(server.port()) + " " + extra;
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> buf{};
    for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
    ::pclose(p);
  }
  // With exceptions off, broken or empty output parses to a discarded value, which is no object
  // and so fails the check below instead of throwing.
  nlohmann::json doc = nlohmann::json::parse(out, nullptr, false);
  EXPECT_TRUE(doc.is_object()) << out << server.log();
  return doc;
}

// The scores of the pair's two players, by name.
std::map<std::string, int64_t> scores(const std::string& storeUrl) {
  std::map<std::string, int64_t> out;
  sqlite3* db = nullptr;
  // The first 7 characters are the "sqlite:" prefix; the rest is the file path. Opened read-only,
  // a missing file is an error and is not created, so the map stays empty and the caller's size
  // check fails.
  if (sqlite3_open_v2(storeUrl.substr(7).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, score FROM players WHERE name LIKE 'Pair%'", -1, &q,
                       nullptr);
    // q stays null when the statement cannot be prepared; the loop is then skipped, and finalizing
    // null does nothing.
    while (q && sqlite3_step(q) == SQLITE_ROW)
      out[reinterpret_cast<const char*>(sqlite3_column_text(q, 0))] = sqlite3_column_int64(q, 1);
    sqlite3_finalize(q);
  }
  // Outside the if because SQLite usually hands back a handle even when opening fails, and that
  // handle has to be closed too.
  sqlite3_close(db);
  return out;
}

TEST(Versus, AWholeMatchAndItsRematchEndTheSameInBothGamesAndTheServersReplayScoredOverAKill) {
  TempDir dir;
  const std::string url = "sqlite:" + (dir.path() / "server.sqlite").string();
  int blueWins = 0;
  {
    // The store is a file that outlives the process: the scores are read only after this block has
    // ended the server, so they must already have been written by then.
    ServerProcess server("sqlite:", {}, url);
    const nlohmann::json doc = pair(server, "--seed 21 --rematch", 2);
    ASSERT_EQ(doc["results"].size(), 2u);
    for (const nlohmann::json& match : doc["results"]) {
      const nlohmann::json& games = match["games"];
      ASSERT_EQ(games.size(), 2u);
      for (const nlohmann::json& g : games) {
        EXPECT_EQ(g["outcome"], "finished");
        // games[0] is the reference: for the first game this compares it with itself, for the
        // second it shows that both ended in the same state.
        EXPECT_EQ(g["hash"], games[0]["hash"]);
        EXPECT_EQ(g["server_hash"], games[0]["hash"]);
        EXPECT_EQ(g["server_score"], g["score"]);
        // Loopback: 2, or a step more when a loaded machine answers a ping late.
        EXPECT_GE(g["input_delay_steps"].get<int>(), 2);
        EXPECT_LE(g["input_delay_steps"].get<int>(), 4);
      }
      // Anything but "blue" counts as a win for red, so the two matches always give 2 - blueWins
      // losses in the sum below.
      blueWins += games[0]["winner"] == "blue" ? 1 : 0;
    }
  }  // ended by SIGKILL
  // The map is sorted by name, and its first entry is taken as blue's. Two blue wins give 1000 +
  // 25 * (2 - 0) = 1050, one gives 1000, none gives 950.
  const std::map<std::string, int64_t> after = scores(url);
  ASSERT_EQ(after.size(), 2u);
  // Each result moved both by 25 from 1000: blue is up 50 for two wins, even for one.
  EXPECT_EQ(after.begin()->second, 1000 + 25 * (blueWins - (2 - blueWins))) << blueWins;
  // What one player gains the other loses, for example 1050 + 950.
  EXPECT_EQ(after.begin()->second + std::next(after.begin())->second, 2000);
}

TEST(Versus, ThroughADelayProxyTheInputDelayGrowsAndNoDesyncFollows) {
  ServerProcess server("sqlite:");
  const nlohmann::json doc = pair(server, "--seed 22 --added-delay 50");
  for (const nlohmann::json& g : doc["results"][0]["games"]) {
    EXPECT_EQ(g["outcome"], "finished");
    EXPECT_EQ(g["server_hash"], g["hash"]);
    // About 100 ms round trip a side: a press needs some 100 ms from one game to the other.
    EXPECT_GE(g["input_delay_steps"].get<int>(), 5);
    // The whole range lies above the 4 steps allowed on plain loopback, so the two tests together
    // show the delay growing with the latency.
    EXPECT_LE(g["input_delay_steps"].get<int>(), 14);
  }
}

TEST(Versus, ASideSilentForTenSecondsLosesADesyncIsNoContestAForgedClaimIsRefused) {
  ServerProcess server("sqlite:");
  {
    const nlohmann::json doc = pair(server, "--seed 23 --red-quits-at 200");
    // Index 0 is the blue game and index 1 the red one. Only blue is checked, as red is the side
    // that quit.
    const nlohmann::json& blue = doc["results"][0]["games"][0];
    EXPECT_EQ(blue["outcome"], "opponent left");
    EXPECT_EQ(blue["winner"], "blue");
    // The win must not be given before the ten seconds of silence have passed.
    EXPECT_GE(blue["seconds"].get<double>(), 10.0);
  }
  {
    const nlohmann::json doc = pair(server, "--seed 24 --quick --red-desyncs-at 120");
    for (const nlohmann::json& g : doc["results"][0]["games"])
      EXPECT_EQ(g["outcome"], "no contest");
    // Red diverges at step 120 but the log names step 150: the mismatch shows at a later
    // comparison of hashes, not at once.
    EXPECT_NE(server.log().find("no contest (desync at step 150)"), std::string::npos)
        << server.log();
  }
  {
    const nlohmann::json doc = pair(server, "--seed 25 --red-claims 9-0");
    const nlohmann::json& red = doc["results"][0]["games"][1];
    EXPECT_EQ(red["outcome"], "finished");
    EXPECT_NE(red["server_score"], nlohmann::json::array({9, 0}));
    EXPECT_NE(server.log().find("refused the result 9-0 claimed by"), std::string::npos)
        << server.log();
  }
}

TEST(Versus, AServerStoppedMidMatchEndsItAsNoContestOnBothSides) {
  ServerProcess server("sqlite:");
  nlohmann::json doc;
  // pair() blocks until the sim ends, so it runs in its own thread while this one stops the
  // server. doc belongs to that thread until the join.
  std::thread games([&] { doc = pair(server, "--seed 26 --realtime"); });
  // Once the match is under way: its pairing is in the log.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (server.log().find("input delay") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // EXPECT and not ASSERT: returning here would destroy a thread not yet joined, which ends the
  // whole test program.
  EXPECT_EQ(server.terminate(), 0);
  games.join();
  for (const nlohmann::json& g : doc["results"][0]["games"]) EXPECT_EQ(g["outcome"], "no contest");
  EXPECT_NE(server.log().find("no contest (the server is stopping)"), std::string::npos)
      << server.log();
}

// A WebSocket to the relay, as a game opens it.
struct Socket {
  // Declared before ws, which is built on it and must be destroyed first.
  net::io_context io;
  beast::websocket::stream<net::ip::tcp::socket> ws{io};
  // Throws when connecting or the handshake fails, unlike read() and write(), which take the error
  // into ec.
  explicit Socket(int port) {
    net::ip::tcp::resolver resolver(io);
    net::connect(ws.next_layer(), resolver.resolve("127.0.0.1", std::to_string(port)));
    ws.handshake("127.0.0.1", "/versus");
  }
  // The next message, or "" once the server closed the connection.
  std::string read() {
    beast::flat_buffer b;
    beast::error_code ec;
    // Blocks until a whole message or an error arrives.
    ws.read(b, ec);
    return ec ? "" : beast::buffers_to_string(b.data());
  }
  // Errors are dropped because the server may already have closed the connection; the next read()
  // then shows it as "".
  void write(const std::string& text) {
    beast::error_code ec;
    ws.write(net::buffer(text), ec);
  }
};

TEST(Versus, AMalformedOrOversizedMessageClosesOnlyItsConnection) {
  ServerProcess server("sqlite:");
  GameDevice device("55512340001");
  registerDevice(server, device, "Steady");
  Socket steady(server.port()), garbled(server.port()), oversized(server.port()),
      unknown(server.port()), forged(server.port());
  garbled.write("{not json");
  EXPECT_EQ(garbled.read(), "");
  // Well-formed JSON, so that its size alone is what the server objects to.
  oversized.write(R"({"t":"hello","id":")" + std::string(5000, '1') + R"("})");
  EXPECT_EQ(oversized.read(), "");
  unknown.write(R"({"t":"in","s":3,"b":1})");  // before any hello
  EXPECT_EQ(unknown.read(), "");
  // The registered device's own id with a hash not taken from the device. This socket gets a
  // message back, where the three above read only the close.
  forged.write(R"({"t":"hello","id":")" + device.userId +
               R"(","hash":"00000000000000000000000000000000","build":"b","libc":"2.36"})");
  EXPECT_NE(forged.read().find("refused"), std::string::npos);
  // Opened with the others but used last, so its answer shows that their closing left it alone.
  steady.write(R"({"t":"hello","id":")" + device.userId + R"(","hash":")" + device.hash() +
               R"(","build":"b","libc":"2.36"})");
  EXPECT_NE(steady.read().find("\"ping\""), std::string::npos);
  EXPECT_NE(server.log().find("malformed message"), std::string::npos);
  EXPECT_NE(server.log().find("message too large"), std::string::npos);
}

// Says hello and answers the round-trip pings until welcomed.
void welcome(Socket& s, const GameDevice& d, const std::string& build) {
  s.write(R"({"t":"hello","id":")" + d.userId + R"(","hash":")" + d.hash() + R"(","build":")" +
          build + R"(","libc":"2.36"})");
  for (std::string m = s.read(); !m.empty(); m = s.read()) {
    const nlohmann::json j = nlohmann::json::parse(m);
    if (j["t"] == "welcome") return;
    // The pong returns the ping's own n. Messages of other types are passed over, and a closed
    // connection ends the loop in the failure below.
    if (j["t"] == "ping") s.write(nlohmann::json{{"t", "pong"}, {"n", j["n"]}}.dump());
  }
  ADD_FAILURE() << "no welcome";
}

TEST(Versus, TwoGamesOfDifferentBuildsAreNeverPairedAndCodesCannotBeGuessed) {
  ServerProcess server("sqlite:");
  GameDevice hostDevice("55512340002"), guestDevice("55512340003");
  registerDevice(server, hostDevice, "Hosting");
  registerDevice(server, guestDevice, "Guest");
  Socket host(server.port()), guest(server.port());
  // The two hellos give the same libc and differ in build, so the build is what keeps these games
  // apart. welcome() reads up to the welcome itself, which leaves the reply to "host" as the next
  // message.
  welcome(host, hostDevice, "build-one");
  welcome(guest, guestDevice, "build-two");
  host.write(R"({"t":"host"})");
  const nlohmann::json code = nlohmann::json::parse(host.read());
  ASSERT_EQ(code["t"], "code");
  EXPECT_EQ(code["code"].get<std::string>().size(), 4u);
  guest.write(nlohmann::json{{"t", "join"}, {"code", code["code"]}}.dump());
  EXPECT_NE(guest.read().find("versions differ"), std::string::npos);
  // Switches to RRRR should the host's code happen to be QQQQ, so the guess is always wrong.
  const std::string other = code["code"] == "QQQQ" ? "RRRR" : "QQQQ";  // a code nobody made
  guest.write(nlohmann::json{{"t", "join"}, {"code", other}}.dump());
  EXPECT_NE(guest.read().find("nocode"), std::string::npos);
  // Guessing through the codes closes the connection.
  std::string last;
  // Twelve more wrong codes after the one above. Once the connection is closed, further writes are
  // ignored and reads give "", so the loop need not know at which guess the server gives up.
  for (int i = 0; i < 12; ++i) {
    guest.write(nlohmann::json{{"t", "join"}, {"code", other}}.dump());
    last = guest.read();
  }
  EXPECT_EQ(last, "");
  EXPECT_NE(server.log().find("too many wrong codes"), std::string::npos);
}

}  // namespace
}  // namespace tv::testing
