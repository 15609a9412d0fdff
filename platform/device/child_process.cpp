/*
 * Starts a program with posix_spawn and follows it through its process id and exit code. Poll
 * collects the exit code without blocking, while Kill forces the end and waits for it. With exit_
 * set, both return before using the id, which the system may have given to another process.
 */
#include "platform/device/child_process.h"

#include <csignal>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace kestrova {

ChildProcess::~ChildProcess() { Kill(); }

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& output, std::string& error) {
  // One object follows one child, so an earlier one is ended first.
  Kill();
  exit_.reset();
  if (argv.empty()) {
    error = "no program given";
    return false;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // posix_spawn finds the end of the list by this null pointer.
  args.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  const char* sink = output.empty() ? "/dev/null" : output.c_str();
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, sink, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Actions run in the order added, so standard output must be opened before errors are pointed at
  // it.
  posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  // Returns the error number directly, and does not search PATH for the program.
  const int failed = posix_spawn(&pid, argv[0].c_str(), &files, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (failed != 0) {
    error = "cannot start " + argv[0] + ": " + std::strerror(failed);
    return false;
  }
  pid_ = pid;
  return true;
}

std::optional<int> ChildProcess::Poll() {
  if (exit_ || pid_ <= 0) return exit_;
  int status = 0;
  const pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == pid_) {
    // A normal exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
    exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  } else if (done < 0) {
    exit_ = 127;  // not ours to wait for any more
  }
  return exit_;
}

void ChildProcess::Kill() {
  if (pid_ <= 0 || exit_) return;
  kill(pid_, SIGKILL);
  int status = 0;
  // Reaps the child, which would otherwise stay behind as a zombie.
  waitpid(pid_, &status, 0);
  exit_ = 128 + SIGKILL;
}

std::string ChildProcess::SelfPath() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

}  // namespace kestrova
