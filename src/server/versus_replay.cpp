/*
 * Runs a program as a child process with its standard output on a pipe, gathers what it prints
 * until end of file or the time limit, and reads the text as JSON. Failures come back as nullopt
 * with a sentence in *error, which is written without a null check, so callers must pass a real
 * string. Once the child has started, it is waited for before any result is judged.
 */
#include "server/versus_replay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace tv::server {

std::optional<ReplayedResult> replayLog(const std::filesystem::path& program,
                                        const std::filesystem::path& log,
                                        std::chrono::seconds limit, std::string* error) {
  int fds[2];
  // O_CLOEXEC keeps both original descriptors out of the child; the copy dup2 puts on its standard
  // output does not carry the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    *error = std::string("pipe: ") + std::strerror(errno);
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  const std::string path = program.string(), logPath = log.string();
  std::vector<char*> argv{const_cast<char*>(path.c_str()), const_cast<char*>("--replay-log"),
                          const_cast<char*>(logPath.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  // The parent's own write end must be closed as well, or read would never report end of file.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // posix_spawn returns its error number instead of setting errno.
  if (spawned != 0) {
    ::close(fds[0]);
    *error = path + ": " + std::strerror(spawned);
    return std::nullopt;
  }
  std::string out;
  // The limit covers the whole run: the time left is worked out afresh before each poll.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool late = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      late = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    std::array<char, 4096> buf{};
    const ssize_t n = ::read(fds[0], buf.data(), buf.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      break;
    }
    out.append(buf.data(), static_cast<size_t>(n));
  }
  ::close(fds[0]);
  // The kill comes before waitpid, which would otherwise block until the child ended by itself.
  if (late) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (late) {
    *error = "the replay ran past its limit";
    return std::nullopt;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *error = "the replay failed (status " + std::to_string(status) + ")";
    return std::nullopt;
  }
  // With exceptions off, bad JSON gives a discarded value, which fails the is_object test.
  const nlohmann::json doc = nlohmann::json::parse(out, nullptr, false);
  if (!doc.is_object() || !doc.contains("score") || !doc["score"].is_array() ||
      doc["score"].size() != 2) {
    *error = "the replay printed no result";
    return std::nullopt;
  }
  // {"score":[2,1]} gives blue 2 and red 1, with decided false, steps 0 and an empty hash.
  ReplayedResult r;
  r.blue = doc["score"][0].get<int>();
  r.red = doc["score"][1].get<int>();
  r.decided = doc.value("decided", false);
  r.steps = doc.value("steps", 0L);
  r.hash = doc.value("hash", std::string());
  return r;
}

}  // namespace tv::server
