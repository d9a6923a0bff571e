#pragma once
// A program the game runs beside itself (a local service): started with its arguments, its
// output appended to a log file, told to stop (SIGTERM, then SIGKILL after a grace period) when
// the owner is done, and ended by the kernel too should the game itself die first.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tv {

class ChildProgram {
 public:
  // Null with the reason in *error when the program cannot be started.
  static std::unique_ptr<ChildProgram> start(const std::filesystem::path& program,
                                             const std::vector<std::string>& args,
                                             const std::filesystem::path& logFile,
                                             std::string* error);
  ~ChildProgram();
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  // False once it has ended, whatever the reason.
  bool running();
  // Asks it to stop and waits up to graceSeconds before forcing it.
  void stop(double graceSeconds = 3.0);
  pid_t pid() const { return pid_; }

 private:
  explicit ChildProgram(pid_t pid) : pid_(pid) {}
  pid_t pid_ = -1;
};

}  // namespace tv
