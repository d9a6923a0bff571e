#pragma once
// Runs a function in a forked child process and hands back the text it returned, so a test can
// check what a second running program, or one running as another user, saw.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace tv::testing {

// Sends `signal` to a child program and reaps it, killing it outright once `grace` has passed.
inline void stopChild(pid_t pid, int signal, std::chrono::seconds grace) {
  kill(pid, signal);
  const auto deadline = std::chrono::steady_clock::now() + grace;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

struct ChildResult {
  std::string report;  // what the function returned
  bool exitedNormally = false;
};

class ChildProcess {
 public:
  // Forks at once; the child runs body and exits without running anything of the parent's.
  explicit ChildProcess(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ < 0) {
      close(fds[0]);
      close(fds[1]);
      return;
    }
    if (pid_ == 0) {
      close(fds[0]);
      const std::string report = body();
      std::size_t sent = 0;
      while (sent < report.size()) {
        const ssize_t n = write(fds[1], report.data() + sent, report.size() - sent);
        if (n <= 0) _exit(3);
        sent += static_cast<std::size_t>(n);
      }
      // _exit: the child must not run the parent's test teardown or flush its buffers again.
      _exit(0);
    }
    close(fds[1]);
    readFd_ = fds[0];
  }
  ~ChildProcess() { wait(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Reads everything the child reports and waits for it to end.
  ChildResult wait() {
    if (readFd_ >= 0) {
      char buffer[4096];
      for (ssize_t n; (n = read(readFd_, buffer, sizeof buffer)) > 0;) {
        result_.report.append(buffer, static_cast<std::size_t>(n));
      }
      close(readFd_);
      readFd_ = -1;
    }
    if (pid_ > 0) {
      int status = 0;
      if (waitpid(pid_, &status, 0) == pid_) {
        result_.exitedNormally = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      }
      pid_ = -1;
    }
    return result_;
  }

 private:
  pid_t pid_ = -1;
  int readFd_ = -1;
  ChildResult result_;
};

inline ChildResult runInChild(const std::function<std::string()>& body) {
  return ChildProcess(body).wait();
}

}  // namespace tv::testing
