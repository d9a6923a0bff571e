#pragma once
// The real trelvado-server (built beside the test program) as a child process on a free loopback
// port, its output in a log file; stopped with SIGTERM, or killed outright and started again on
// the same store, as a crash would leave it.
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackPort.h"

namespace tv::testing {

class ServerProcess {
 public:
  // `store` is the --store setting; `flags` more settings. Throws std::runtime_error with the
  // server's log when it does not come up.
  ServerProcess(std::string store, std::vector<std::string> flags, std::filesystem::path logFile)
      : store_(std::move(store)), flags_(std::move(flags)), logFile_(std::move(logFile)) {
    start();
  }
  ~ServerProcess() { stop(SIGTERM); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  static std::filesystem::path program() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "trelvado-server";
  }

  // Starts it (again) on a fresh free port and waits until /health answers.
  void start() {
    for (int attempt = 0; attempt < 5; ++attempt) {
      port_ = freeLoopbackPort();
      spawn();
      if (waitUntilHealthy()) return;
      if (log().find("in use") == std::string::npos) break;
    }
    throw std::runtime_error("trelvado-server did not come up; its log:\n" + log());
  }

  // SIGTERM lets it finish what is in flight; SIGKILL is a crash.
  void stop(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    exitStatus_ = status;
    pid_ = -1;
  }

  int port() const { return port_; }
  int exitStatus() const { return exitStatus_; }
  std::string log() const {
    std::ifstream in(logFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  void spawn() {
    std::vector<std::string> args = {program().string(), "--listen",
                                     "127.0.0.1:" + std::to_string(port_), "--store", store_};
    args.insert(args.end(), flags_.begin(), flags_.end());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string logPath = logFile_.string();
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      const int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      const int nullFd = open("/dev/null", O_RDONLY);
      if (logFd < 0 || nullFd < 0) _exit(126);
      dup2(nullFd, 0);
      dup2(logFd, 1);
      dup2(logFd, 2);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(125);
      // Killed on purpose, often: a leak report of a sanitized build would be noise.
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }

  bool waitUntilHealthy() {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(0, 200000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        exitStatus_ = status;
        return false;
      }
      if (const auto reply = client.Get("/health"); reply && reply->status == 200) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  std::string store_;
  std::vector<std::string> flags_;
  std::filesystem::path logFile_;
  int port_ = 0;
  pid_t pid_ = -1;
  int exitStatus_ = 0;
};

}  // namespace tv::testing
