// trelvado-server as a program: its settings, its log lines, its drain on SIGTERM, its health
// check and the leaderboard page as a browser shows it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <regex>

#include "support/ServerProcess.h"

namespace tv::testing {
namespace {

using nlohmann::json;

struct CommandRun {
  int status = -1;
  std::string output;
};

// Runs a command line and collects what it prints, both streams.
CommandRun runCommand(const std::string& command) {
  CommandRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A raw connection, to hold a request half sent.
class RawConnection {
 public:
  explicit RawConnection(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    timeval timeout{10, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }
  ~RawConnection() { close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }
  bool send(const std::string& text) {
    return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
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
  bool connected_ = false;
};

TEST(ServerProgram, SaysHowToRunItAndRefusesBadSettings) {
  const std::string bin = TRELVADO_SERVER_BIN;
  CommandRun help = runCommand(bin + " --help");
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"--listen", "--store", "--hash-offset", "--season-days", "--rate-limit",
                           "TRELVADO_LISTEN", "TRELVADO_STORE"})
    EXPECT_NE(help.output.find(word), std::string::npos) << word;

  const std::vector<std::pair<std::string, std::string>> refused = {
      {"--hash-offset 40", "--hash-offset 40: want a whole number from 0 to 32"},
      {"--listen nowhere", "--listen nowhere: want HOST:PORT"},
      {"--season-days 0", "--season-days 0: want a whole number from 1 to 3650"},
      {"--store mysql://x", "unknown store form"},
      {"--frobnicate 1", "--frobnicate: unknown setting"},
  };
  for (const auto& [flags, message] : refused) {
    std::string command = bin;
    command.append(" ").append(flags);
    CommandRun r = runCommand(command);
    EXPECT_EQ(r.status, 1) << flags;
    EXPECT_NE(r.output.find(message), std::string::npos) << flags << ": " << r.output;
  }
  CommandRun env = runCommand("TRELVADO_HASH_OFFSET=abc " + bin);
  EXPECT_EQ(env.status, 1);
  EXPECT_NE(env.output.find("TRELVADO_HASH_OFFSET abc: want a whole number"), std::string::npos)
      << env.output;
}

TEST(ServerProgram, RefusesToStartOnAFileThatIsNoStore) {
  TempDir dir;
  const std::filesystem::path file = dir.path() / "server.sqlite";
  std::ofstream(file) << std::string(4096, 'x');
  CommandRun r = runCommand(std::string(TRELVADO_SERVER_BIN) +
                            " --listen 127.0.0.1:0 --store sqlite:" + file.string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("file is not a database"), std::string::npos) << r.output;
  // The file is left as it was, for its owner to look at.
  EXPECT_EQ(std::filesystem::file_size(file), 4096u);
}

class ServerRunning : public ::testing::TestWithParam<std::string> {};

TEST_P(ServerRunning, LogsEachRequestWithoutItsHashOrPhoneId) {
  ServerProcess server(GetParam());
  GameDevice d("987654");
  ASSERT_EQ(registerDevice(server, d, "Logged")["status"], 1);
  server.game("getMyInfo&user_id=" + d.userId + "&phone_id=987654&hash=" + std::string(32, 'f'));
  EXPECT_EQ(server.get("/health").json(), json({{"status", "ok"}}));
  const std::string log = server.log();
  EXPECT_NE(log.find("GET openGame 200 ok "), std::string::npos) << log;
  EXPECT_NE(log.find("GET saveName 200 ok "), std::string::npos) << log;
  EXPECT_NE(log.find("GET getMyInfo 200 bad_identity "), std::string::npos) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex("GET health 200 ok [0-9]+us")));
  EXPECT_EQ(log.find(d.hash()), std::string::npos);
  EXPECT_EQ(log.find(identityHash("987654", kDefaultHashOffset)), std::string::npos);
  EXPECT_EQ(log.find("987654"), std::string::npos);
}

TEST_P(ServerRunning, TheHashOffsetIsASetting) {
  ServerProcess server(GetParam(), {"--hash-offset", "3"});
  GameDevice shifted("135790", 3);
  GameDevice usual("135790");
  EXPECT_EQ(server.game("openGame&phone_id=135790&hash=" + usual.hash())["status"], 0);
  EXPECT_EQ(registerDevice(server, shifted, "Offset")["status"], 1);
  EXPECT_EQ(server.game("getMyInfo&user_id=" + shifted.userId +
                        "&phone_id=135790&hash=" + shifted.hash())["status"],
            1);
}

TEST_P(ServerRunning, SigtermAnswersTheRequestInFlightThenClosesTheStore) {
  ServerProcess server(GetParam());
  GameDevice d("246810");
  ASSERT_EQ(registerDevice(server, d, "Drain")["status"], 1);
  RawConnection idle(server.port());
  RawConnection busy(server.port());
  ASSERT_TRUE(idle.connected() && busy.connected());
  // The busy connection's request has begun to arrive when the signal comes.
  const std::string path =
      "/games/Trelvado/import/getMyInfo&user_id=" + d.userId + "&phone_id=246810&hash=" + d.hash();
  ASSERT_TRUE(busy.send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill(server.pid(), SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(busy.send("\r\n"));
  const std::string reply = busy.readAll();
  EXPECT_NE(reply.find("HTTP/1.1 200 OK"), std::string::npos) << reply;
  EXPECT_NE(reply.find("\"user_status\":0"), std::string::npos) << reply;
  EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
  // The idle connection is closed without a reply.
  EXPECT_EQ(idle.readAll(), "");
  EXPECT_EQ(server.terminate(), 0);
  EXPECT_NE(server.log().find("stopped, store closed"), std::string::npos) << server.log();
}

TEST_P(ServerRunning, ThePageShowsTheLeadersInABrowser) {
  ServerProcess server(GetParam());
  GameDevice d("192837");
  ASSERT_EQ(registerDevice(server, d, "<b>Bold</b>&Co")["status"], 1);
  json board = server.game("getBoard&user_id=" + d.userId + "&page=1&hash=" + d.hash());
  ASSERT_EQ(board["status"], 1);

  TempDir profile("trelvado-chromium");
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  const std::string chromium =
      "chromium --headless --no-sandbox --disable-gpu --no-first-run "
      "--user-data-dir=" +
      profile.path().string();
  CommandRun dom = runCommand("timeout 120 " + chromium + " --dump-dom " + url);
  ASSERT_EQ(dom.status, 0) << dom.output;
  EXPECT_NE(dom.output.find("name=\"viewport\""), std::string::npos);
  // The seeded leaders, in board order, and the world cup table.
  std::size_t at = 0;
  for (const json& row : board["users"]) {
    const std::string name = row["username"];
    const std::size_t found = dom.output.find(">" + name + "<", at);
    ASSERT_NE(found, std::string::npos) << name;
    at = found;
  }
  EXPECT_NE(dom.output.find(">Turkey<"), std::string::npos);
  EXPECT_NE(dom.output.find(">New Zealand<"), std::string::npos);
  // A name is text on the page, never markup.
  ServerProcess::Response page = server.get("/");
  EXPECT_EQ(page.body.find("<b>Bold</b>"), std::string::npos);
  EXPECT_EQ(dom.output.find("<b>Bold</b>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Stores, ServerRunning, ::testing::ValuesIn(serverStoreKinds()),
                         storeKindName);

}  // namespace
}  // namespace tv::testing
