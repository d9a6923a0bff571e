#pragma once
// A PostgreSQL of the test's own: initdb into a fresh folder, the server on a free loopback port
// with its socket in that folder, stopped and removed with the fixture. Each test process gets its
// own folder, port and password, so `ctest -j` may start many at once. PostgreSQL refuses to run
// as root, so under root it runs as the unprivileged "postgres" user (or "nobody").
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/LoopbackPort.h"

namespace tv::testing {

class PostgresServer {
 public:
  // Throws std::runtime_error naming what failed: a machine without PostgreSQL fails the test.
  PostgresServer() {
    try {
      binDir_ = findBinDir();
      pickUser();
      makeFolder();
      initDatabaseCluster();
      startOnFreePort();
      createDatabase();
    } catch (...) {
      stop();
      removeFolder();
      throw;
    }
  }
  ~PostgresServer() {
    stop();
    removeFolder();
  }
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // "postgresql://trelvado:PASSWORD@127.0.0.1:PORT/trelvado"
  std::string url(const std::string& database = "trelvado") const {
    return "postgresql://trelvado:" + password_ + "@127.0.0.1:" + std::to_string(port_) + "/" +
           database;
  }
  int port() const { return port_; }
  const std::filesystem::path& folder() const { return folder_; }
  const std::filesystem::path& binDir() const { return binDir_; }
  std::string log() const { return readFile(folder_ / "postgres.log"); }

  // Stops the server, cutting every session, and starts it again on the same port and data.
  void restart() {
    stop();
    if (!startPostmaster()) fail("the server did not come back on port " + std::to_string(port_));
  }

  // A new empty database on this server, for a store of its own; its URL.
  std::string freshDatabase() {
    const std::string name = "trelvado_" + std::to_string(++databases_);
    const int code = runToEnd(
        {bin("createdb"), "-h", "127.0.0.1", "-p", std::to_string(port_), "-U", "trelvado", name},
        {"PGPASSWORD=" + password_});
    if (code != 0) fail("createdb " + name + " exited with " + std::to_string(code));
    return url(name);
  }

 private:
  static std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  [[noreturn]] void fail(const std::string& what) const {
    std::string message = "PostgreSQL for this test could not start: " + what;
    if (!folder_.empty()) {
      const std::string text = log();
      if (!text.empty())
        message += "\n--- its log ---\n" + text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
    }
    throw std::runtime_error(message);
  }

  // Debian keeps each major version's programs under /usr/lib/postgresql/N/bin; the newest wins.
  std::filesystem::path findBinDir() const {
    std::filesystem::path best;
    int bestVersion = -1;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
      const std::filesystem::path bin = entry.path() / "bin";
      if (!std::filesystem::exists(bin / "initdb") || !std::filesystem::exists(bin / "postgres")) {
        continue;
      }
      const int version = std::atoi(entry.path().filename().c_str());
      if (version > bestVersion) {
        bestVersion = version;
        best = bin;
      }
    }
    if (best.empty()) {
      fail(
          "no initdb and postgres under /usr/lib/postgresql/*/bin (scripts/setup.sh installs "
          "the postgresql package)");
    }
    return best;
  }

  void pickUser() {
    if (geteuid() != 0) return;  // an ordinary user runs PostgreSQL as itself
    for (const char* name : {"postgres", "nobody"}) {
      if (const passwd* user = getpwnam(name)) {
        uid_ = user->pw_uid;
        gid_ = user->pw_gid;
        return;
      }
    }
    fail(
        "running as root, and neither the \"postgres\" nor the \"nobody\" user exists to run "
        "PostgreSQL as");
  }

  void makeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "trelvado-pg-XXXXXX").string();
    if (!mkdtemp(pattern.data())) fail("mkdtemp failed for " + pattern);
    folder_ = pattern;
    if (uid_ >= 0 &&
        chown(folder_.c_str(), static_cast<uid_t>(uid_), static_cast<gid_t>(gid_)) != 0) {
      fail("could not hand " + folder_.string() + " to the PostgreSQL user");
    }
  }

  void removeFolder() {
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    folder_.clear();
  }

  // Forks and runs argv as the PostgreSQL user, its output appended to the folder's log. The
  // child gets SIGQUIT (PostgreSQL's immediate shutdown) if the test process dies first.
  pid_t spawn(const std::vector<std::string>& argv,
              const std::vector<std::string>& env = {}) const {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envText = {"PATH=/usr/bin:/bin", "LC_ALL=C", "TZ=UTC"};
    envText.insert(envText.end(), env.begin(), env.end());
    std::vector<char*> envp;
    envp.reserve(envText.size() + 1);
    for (const std::string& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string logPath = (folder_ / "postgres.log").string();
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) fail("fork failed");
    if (pid == 0) {
      const int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      const int nullFd = open("/dev/null", O_RDONLY);
      if (logFd < 0 || nullFd < 0) _exit(126);
      dup2(nullFd, 0);
      dup2(logFd, 1);
      dup2(logFd, 2);
      if (uid_ >= 0) {
        if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(gid_)) != 0 ||
            setuid(static_cast<uid_t>(uid_)) != 0) {
          _exit(126);
        }
      }
      // Set after the change of user, which clears it.
      prctl(PR_SET_PDEATHSIG, SIGQUIT);
      if (getppid() != parent) _exit(125);
      execve(args[0], args.data(), envp.data());
      _exit(127);
    }
    return pid;
  }

  int runToEnd(const std::vector<std::string>& argv,
               const std::vector<std::string>& env = {}) const {
    const pid_t pid = spawn(argv, env);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string bin(const char* program) const { return (binDir_ / program).string(); }

  void initDatabaseCluster() {
    std::random_device random;
    std::uniform_int_distribution<int> hexDigit(0, 15);
    for (int i = 0; i < 24; ++i) password_ += "0123456789abcdef"[hexDigit(random)];
    const std::filesystem::path passwordFile = folder_ / "password";
    {
      std::ofstream out(passwordFile);
      out << password_ << "\n";
    }
    if (uid_ >= 0) {
      if (chown(passwordFile.c_str(), static_cast<uid_t>(uid_), static_cast<gid_t>(gid_)) != 0) {
        fail("could not hand the password file to the PostgreSQL user");
      }
    }
    chmod(passwordFile.c_str(), 0600);
    // --no-sync: the cluster lives for one test; scram even on loopback, as a deployment would.
    const int code = runToEnd({bin("initdb"), "-D", (folder_ / "data").string(), "-U", "trelvado",
                               "--pwfile=" + passwordFile.string(), "-A", "scram-sha-256", "-E",
                               "UTF8", "--locale=C", "--no-sync"});
    std::filesystem::remove(passwordFile);
    if (code != 0) fail("initdb exited with " + std::to_string(code));
  }

  // The port is free when picked but another process may take it before PostgreSQL binds it:
  // then a fresh port is tried.
  void startOnFreePort() {
    for (int attempt = 0; attempt < 5; ++attempt) {
      port_ = freeLoopbackPort();
      if (port_ == 0) fail("no free loopback port");
      if (startPostmaster()) return;
      if (log().find("could not bind") == std::string::npos) {
        fail("the server did not come up on port " + std::to_string(port_));
      }
    }
    fail("every loopback port tried was taken before PostgreSQL could bind it");
  }

  // fsync off: the cluster is thrown away after the test; a killed game server still finds
  // every committed row, only a machine crash would lose them.
  bool startPostmaster() {
    postmaster_ = spawn({bin("postgres"), "-D", (folder_ / "data").string(), "-p",
                         std::to_string(port_), "-c", "listen_addresses=127.0.0.1", "-c",
                         "unix_socket_directories=" + folder_.string(), "-c", "fsync=off", "-c",
                         "shared_buffers=16MB", "-c", "max_connections=300"});
    return waitUntilReady();
  }

  // True once it accepts connections; false when it exited (the caller reads the log for why).
  bool waitUntilReady() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(postmaster_, &status, WNOHANG) == postmaster_) {
        postmaster_ = -1;
        return false;
      }
      if (runToEnd({bin("pg_isready"), "-q", "-h", "127.0.0.1", "-p", std::to_string(port_)}) ==
          0) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    fail("the server did not accept connections within 60 s");
  }

  void createDatabase() {
    const int code = runToEnd({bin("createdb"), "-h", "127.0.0.1", "-p", std::to_string(port_),
                               "-U", "trelvado", "trelvado"},
                              {"PGPASSWORD=" + password_});
    if (code != 0) fail("createdb exited with " + std::to_string(code));
  }

  // SIGINT is PostgreSQL's fast shutdown: open sessions are cut, nothing is left behind.
  void stop() {
    if (postmaster_ <= 0) return;
    stopChild(postmaster_, SIGINT, std::chrono::seconds(20));
    postmaster_ = -1;
  }

  std::filesystem::path binDir_;
  std::filesystem::path folder_;
  std::string password_;
  int uid_ = -1;
  int gid_ = -1;
  int port_ = 0;
  pid_t postmaster_ = -1;
  int databases_ = 0;
};

// The PostgreSQL a test process shares among its servers, each on a database of its own: started
// at the first use, stopped when the process ends.
inline PostgresServer& sharedPostgres() {
  static PostgresServer server;
  return server;
}

}  // namespace tv::testing
