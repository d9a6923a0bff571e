#pragma once
// The real trelvado-server, started on a free loopback port with a store of its own, and a client
// that speaks to it as the game does: the exact URL form, the device hash, GET and the world
// cup's POST form. The store kind is a parameter ("sqlite:"), so a suite runs once per kind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/device_hash.h"
#include "support/PostgresServer.h"
#include "support/TempDir.h"

namespace tv::testing {

// The store kinds every server suite runs against.
inline std::vector<std::string> serverStoreKinds() { return {"sqlite:", "postgresql:"}; }

// A test name for a store kind: "sqlite:" gives "sqlite".
inline std::string storeKindName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name;
  for (char c : info.param)
    if (std::isalnum(static_cast<unsigned char>(c))) name.push_back(c);
  return name;
}

// A store URL of the kind inside `dir`.
inline std::string storeUrlFor(const std::string& kind, const std::filesystem::path& dir) {
  if (kind == "sqlite:") return "sqlite:" + (dir / "server.sqlite").string();
  if (kind == "postgresql:") return sharedPostgres().freshDatabase();
  throw std::runtime_error("unknown store kind " + kind);
}

class ServerProcess {
 public:
  // Starts the server on the store of `kind` (a fresh one unless `storeUrl` names one) with the
  // extra flags; waits until it listens.
  explicit ServerProcess(const std::string& kind, std::vector<std::string> flags = {},
                         std::string storeUrl = "")
      : storeUrl_(storeUrl.empty() ? storeUrlFor(kind, dir_.path()) : std::move(storeUrl)),
        logPath_(dir_.path() / "server.log") {
    std::vector<std::string> args = {TRELVADO_SERVER_BIN, "--listen", "127.0.0.1:0", "--store",
                                     storeUrl_};
    args.insert(args.end(), flags.begin(), flags.end());
    start(args);
  }
  // A server still running ends by SIGKILL, as a crash would end it; terminate() drains it.
  ~ServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  const std::string& storeUrl() const { return storeUrl_; }
  std::string log() const {
    std::ifstream in(logPath_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_connection_timeout(5);
    c.set_read_timeout(20);
    c.set_url_encode(false);  // the game sends its URLs exactly as it builds them
    return c;
  }
  // A GET of the path; the status is -1 when no reply came.
  struct Response {
    int status = -1;
    std::string body;
    nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
  };
  Response get(const std::string& path) const {
    httplib::Client c = client();
    auto r = c.Get(path);
    if (!r) return {};
    return {r->status, r->body};
  }
  Response postForm(const std::string& path, const std::string& form) const {
    httplib::Client c = client();
    auto r = c.Post(path, form, "application/x-www-form-urlencoded");
    if (!r) return {};
    return {r->status, r->body};
  }
  // A game server request: "<endpoint>&key=value...".
  nlohmann::json game(const std::string& query) const {
    return get("/games/Trelvado/import/" + query).json();
  }

  // SIGTERM, then the exit status once the server has ended (-1 if it ended by a signal).
  int terminate() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  void start(const std::vector<std::string>& args) {
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      const int fd = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
      }
      std::vector<char*> argv;
      argv.reserve(args.size() + 1);
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      execv(argv[0], argv.data());
      _exit(127);
    }
    const std::string marker = "listening on 127.0.0.1:";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string text = log();
      if (const std::size_t at = text.find(marker); at != std::string::npos) {
        port_ = std::stoi(text.substr(at + marker.size()));
        return;
      }
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        throw std::runtime_error("trelvado-server ended at start: " + text);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("trelvado-server did not start: " + log());
  }

  TempDir dir_{"trelvado-server"};
  std::string storeUrl_;
  std::filesystem::path logPath_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// One device as the game keeps it: the phone id, and once registered the user id.
struct GameDevice {
  explicit GameDevice(std::string phone, int offset = kDefaultHashOffset)
      : phoneId(std::move(phone)), hashOffset(offset) {}

  std::string phoneId;
  std::string userId;
  int hashOffset;

  std::string identity() const { return userId.empty() ? phoneId : userId + "_" + phoneId; }
  std::string hash() const { return identityHash(identity(), hashOffset); }
};

// RFC 3986 percent-encoding of everything but the unreserved characters, as the game encodes
// the nickname.
inline std::string percentEncode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

// Announces the device and registers `name` as the game does; the device keeps its user id.
inline nlohmann::json registerDevice(const ServerProcess& server, GameDevice& device,
                                     const std::string& name) {
  server.game("openGame&phone_id=" + device.phoneId + "&hash=" + device.hash());
  nlohmann::json reply =
      server.game("saveName&username=" + percentEncode(name) + "&hash=" + device.hash());
  if (reply.is_object() && reply.value("status", 0) == 1)
    device.userId = std::to_string(reply["user_id"].get<int64_t>());
  return reply;
}

}  // namespace tv::testing
