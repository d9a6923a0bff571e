#pragma once
// nginx as the test's own process: a config written into a fresh folder (`-p` prefix, `daemon
// off`), listening on a free loopback port, balancing plain HTTP over the upstream ports given.
// Stopped with the fixture; SIGQUIT reaches it if the test process dies first.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/LoopbackPort.h"

namespace tv::testing {

class NginxServer {
 public:
  // Throws std::runtime_error naming what failed: a machine without nginx fails the test.
  explicit NginxServer(const std::vector<int>& upstreamPorts) {
    try {
      makeFolder();
      for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
        port_ = freeLoopbackPort();
        writeConfig(upstreamPorts);
        start();
        if (!waitUntilListening() && log().find("Address already in use") == std::string::npos) {
          fail("nginx did not come up on port " + std::to_string(port_));
        }
      }
      if (pid_ < 0) fail("every loopback port tried was taken before nginx could bind it");
    } catch (...) {
      stop();
      removeFolder();
      throw;
    }
  }
  ~NginxServer() {
    stop();
    removeFolder();
  }
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  int port() const { return port_; }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  std::string log() const {
    std::ifstream in(folder_ / "error.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("nginx for this test could not start: " + what +
                             "\n--- its log ---\n" + log());
  }

  void makeFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "trelvado-nginx-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    folder_ = pattern;
    std::filesystem::create_directories(folder_ / "temp");
  }

  void removeFolder() {
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    folder_.clear();
  }

  // Keep-alive connections to the upstreams, so 1,000 requests do not open 1,000 sockets to the
  // game servers; only a request that could not reach one server goes to the other (a result
  // sent twice would be refused anyway: a pairing takes one result).
  void writeConfig(const std::vector<int>& upstreamPorts) const {
    const std::string prefix = folder_.string();
    std::ofstream out(folder_ / "nginx.conf");
    out << "daemon off;\nworker_processes 2;\npid " << prefix << "/nginx.pid;\n"
        << "error_log " << prefix << "/error.log warn;\n"
        << "events { worker_connections 4096; }\n"
        << "http {\n  access_log off;\n";
    for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
      out << "  " << kind << "_temp_path " << prefix << "/temp/" << kind << ";\n";
    }
    out << "  upstream trelvado {\n";
    for (const int upstream : upstreamPorts) out << "    server 127.0.0.1:" << upstream << ";\n";
    out << "    keepalive 64;\n  }\n"
        << "  server {\n    listen 127.0.0.1:" << port_ << ";\n"
        << "    location / {\n      proxy_pass http://trelvado;\n"
        << "      proxy_http_version 1.1;\n      proxy_set_header Connection \"\";\n"
        << "      proxy_next_upstream error;\n    }\n  }\n}\n";
  }

  void start() {
    const std::string conf = (folder_ / "nginx.conf").string();
    const std::string prefix = folder_.string() + "/";
    const std::string logPath = (folder_ / "error.log").string();
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) fail("fork failed");
    if (pid_ == 0) {
      const int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      const int nullFd = open("/dev/null", O_RDONLY);
      if (logFd < 0 || nullFd < 0) _exit(126);
      dup2(nullFd, 0);
      dup2(logFd, 1);
      dup2(logFd, 2);
      prctl(PR_SET_PDEATHSIG, SIGQUIT);
      if (getppid() != parent) _exit(125);
      // -e: nginx would otherwise open its built-in error log path before reading the config.
      execl("/usr/sbin/nginx", "nginx", "-p", prefix.c_str(), "-c", conf.c_str(), "-e",
            logPath.c_str(), static_cast<char*>(nullptr));
      execlp("nginx", "nginx", "-p", prefix.c_str(), "-c", conf.c_str(), "-e", logPath.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  // True once the port accepts connections; false when nginx exited (the log says why).
  bool waitUntilListening() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) fail("the nginx program is missing");
        return false;
      }
      const int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<uint16_t>(port_));
      const bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      close(fd);
      if (up) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    fail("nginx did not listen within 30 s");
  }

  // SIGQUIT is nginx's graceful stop: requests in flight finish first.
  void stop() {
    if (pid_ <= 0) return;
    stopChild(pid_, SIGQUIT, std::chrono::seconds(10));
    pid_ = -1;
  }

  std::filesystem::path folder_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace tv::testing
