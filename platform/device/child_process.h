#pragma once
// A program started with an argument list (never through a shell) and watched without
// blocking, so that a frame can ask whether it has ended. Its output goes to a file, or
// nowhere. A process still running when its ChildProcess goes away is killed and reaped.

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace kestrova {

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // argv[0] is the program's path. `output` empty: standard output and errors are dropped.
  // False with `error` set when the program could not be started.
  bool Start(const std::vector<std::string>& argv, const std::string& output, std::string& error);
  // The exit code once the program has ended (128 + the signal when one ended it); nothing
  // while it runs or when none was started.
  std::optional<int> Poll();
  void Kill();
  bool running() const { return pid_ > 0 && !exit_; }

  // The path of the running program itself, for starting another of the game's commands.
  static std::string SelfPath();

 private:
  pid_t pid_ = 0;
  std::optional<int> exit_;
};

}  // namespace kestrova
