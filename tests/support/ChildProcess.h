#pragma once
// Runs a function in a forked child process and hands back the text it returned, so a test can
// check what a second running program, or one running as another user, saw.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace tv::testing {

struct ChildResult {
  std::string report;  // what the function returned
  bool exitedNormally = false;
};

inline ChildResult runInChild(const std::function<std::string()>& body) {
  ChildResult result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return result;
  }
  if (child == 0) {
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
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
    result.report.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  if (waitpid(child, &status, 0) == child) {
    result.exitedNormally = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return result;
}

}  // namespace tv::testing
