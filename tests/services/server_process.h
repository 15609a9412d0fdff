/*
 * Runs the server executable as a child process and gives a test its port, its exit status and a
 * way to signal it. The constructor turns the settings into command line arguments, spawns the
 * child and polls a port file until the port appears; a failed start leaves Port() at 0, so tests
 * check that first. The child's standard error goes to server.log in the test's folder, where
 * tests can read its events. Signal, Wait and WaitFor share pid_, status_ and exited_, which
 * record whether the child has already been reaped. The destructor kills and reaps a child that is
 * still held.
 */
#pragma once
// Starts the real kestrova-services executable on a free loopback port for a test, or as a
// verifier only (`verify` among the extra arguments), which listens on nothing.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "services_fixture.h"

// POSIX leaves this declaration to the program. It is passed on so that the child inherits the
// test's environment.
extern char** environ;

namespace kestrova::services::testing {

class ServerProcess {
 public:
  ServerProcess(const ServerSettings& settings, const TempFolder& folder, std::vector<std::string> extra = {}) {
    // A name of its own for each process: a second server in the same folder must not read the
    // port of the first.
    std::string portFile = folder.File("port-" + UniqueName());
    std::vector<std::string> args = {KESTROVA_SERVICES_EXE,
                                     "--port",
                                     "0",
                                     "--port-file",
                                     portFile,
                                     "--storage",
                                     settings.storage,
                                     "--database",
                                     settings.database,
                                     "--redis",
                                     settings.redis,
                                     "--redis-prefix",
                                     settings.redisPrefix};
    if (!settings.deviceKeyFile.empty()) args.insert(args.end(), {"--device-key-file", settings.deviceKeyFile});
    if (settings.createDeviceKey) args.push_back("--create-device-key");
    for (const auto& [id, order] : settings.leaderboards) {
      args.push_back("--leaderboard");
      args.push_back(id + (order == ScoreOrder::HigherIsBetter ? "=higher" : "=lower"));
    }
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until the spawn. The
    // list has to end in a null pointer.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Appending keeps the events of earlier servers in the same folder.
    posix_spawn_file_actions_addopen(&actions, 2, folder.File("server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    bool verifier = std::find(extra.begin(), extra.end(), "verify") != extra.end();
    // Waits at most 200 * 25 ms = 5 s. A verifier never gets a port, so it is not waited for.
    for (int i = 0; i < 200 && pid_ > 0 && port_ == 0 && !verifier; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      // This reaps the child, so its status is kept in status_ for a later Wait; it cannot be
      // collected twice.
      if (waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;  // refused to start
      if (exited_) break;
      // A file that is missing or still empty leaves port_ at 0, and the loop goes on.
      std::ifstream in(portFile);
      in >> port_;
    }
  }
  ~ServerProcess() {
    if (pid_ > 0 && !exited_) Signal(SIGKILL);
    if (pid_ > 0) Wait();
  }

  int Port() const { return port_; }
  void Signal(int signal) {
    if (pid_ > 0 && !exited_) ::kill(pid_, signal);  // never kill(-1): that is every process
  }
  // The exit status, or -1 when killed by a signal.
  int Wait() {
    if (!exited_) waitpid(pid_, &status_, 0);
    // Once reaped, the pid may be given to another process; -1 keeps Signal and the destructor
    // away from it.
    pid_ = -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }
  // As Wait, but -2 when the process is still running after `limit` (it is left running).
  int WaitFor(std::chrono::milliseconds limit) {
    if (exited_) return Wait();
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      // Checked after waitpid, so a limit of 0 still polls the child once.
      if (std::chrono::steady_clock::now() >= end) return -2;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  int status_ = 0;
  bool exited_ = false;  // reaped while waiting for the port
};

}  // namespace kestrova::services::testing
