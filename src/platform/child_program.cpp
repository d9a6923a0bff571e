/*
 * Runs one outside program as a child process and sees to its end. start() forks and execs it, and
 * the object it returns holds the pid. running() polls without blocking and sets pid_ to -1 once
 * the child is reaped, after which stop() has nothing to do. The destructor goes through stop(),
 * so dropping the object can block for the grace period.
 */
#include "platform/child_program.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

namespace tv {

std::unique_ptr<ChildProgram> ChildProgram::start(const std::filesystem::path& program,
                                                  const std::vector<std::string>& args,
                                                  const std::filesystem::path& logFile,
                                                  std::string* error) {
  if (access(program.c_str(), X_OK) != 0) {
    if (error) *error = program.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  // Everything the child needs is made before fork: after it only exec-safe calls run.
  std::string path = program.string();
  std::vector<std::string> words;
  words.push_back(path);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // These pointers lead into the strings in words, so words must not change between here and
  // execv.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const std::string log = logFile.string();
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    if (error) *error = std::string("fork: ") + std::strerror(errno);
    return nullptr;
  }
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);  // the game ended before the line above took hold
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, STDIN_FILENO);
    const int out = log.empty() ? open("/dev/null", O_WRONLY)
                                : open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
    }
    // The game may block signals on its threads; the program starts with none blocked.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(path.c_str(), argv.data());
    // Reached only when execv fails. The parent has its object by then, so the failure shows only
    // as running() turning false.
    _exit(127);
  }
  return std::unique_ptr<ChildProgram>(new ChildProgram(pid));
}

ChildProgram::~ChildProgram() { stop(); }

bool ChildProgram::running() {
  if (pid_ <= 0) return false;
  int status = 0;
  // waitpid gives 0 while the child still runs. Once it is reaped the system may reuse the number,
  // so pid_ is cleared to keep a later kill off another process.
  if (waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
  return pid_ > 0;
}

void ChildProgram::stop(double graceSeconds) {
  if (!running()) return;
  kill(pid_, SIGTERM);
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::duration<double>(graceSeconds);
  // A grace of zero or less skips this loop and goes straight to SIGKILL.
  while (clock::now() < deadline) {
    if (!running()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace tv
