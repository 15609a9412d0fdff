/*
 * Re-simulates queued runs in child processes and turns each simulation into a verdict. Worker
 * threads take jobs from the store; VerifyRun writes the inputs into a scratch folder, RunGame
 * runs the game on them under limits, and the score it reports is compared with the claimed one
 * before the verdict goes to the callback. A separate thread renews the claims listed in active_,
 * which mutex_ guards. The atomic stopping_ ends the loops of the pool and, passed down to
 * RunGame, a simulation in progress, whose run then stays pending.
 */
#include "services/run_verifier.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "services/storage.h"

namespace kestrova::services {
namespace {

namespace fs = std::filesystem;

Verdict Rejected(std::string reason) { return {RunStatus::Rejected, std::move(reason), 0}; }

// A folder of its own per simulation, removed with the object.
class Scratch {
 public:
  explicit Scratch(const std::string& parent) {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    // CleanScratch reads the process id straight after the stem, so the order of these parts has
    // to stay. The random number and the atomic counter keep folders apart when several threads
    // make them at once.
    path_ = fs::path(parent.empty() ? fs::temp_directory_path().string() : parent) /
            ("kestrova-verify-" + std::to_string(::getpid()) + "-" + std::to_string(random()) + "-" +
             std::to_string(counter++));
    fs::create_directories(path_);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string File(const char* name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// Runs the game with the limits; false with a reason when it failed, was killed or timed out.
bool RunGame(const VerifierLimits& limits, const Scratch& scratch, const std::string& inputs, const std::string& json,
             const std::atomic<bool>* stop, std::string& reason) {
  // Everything the child needs is built before fork: after it only async-signal-safe calls.
  std::vector<std::string> args = {limits.game, "race", "--inputs", inputs, "--no-save", "--json", json};
  // The child gets just these variables, so nothing of the server's environment reaches the game,
  // and what it keeps in these folders goes away with the scratch folder.
  std::vector<std::string> env = {"KESTROVA_PROFILE_DIR=" + scratch.File("profile"),
                                  "KESTROVA_CONFIG_DIR=" + scratch.File("config"), "HOME=" + scratch.File("home"),
                                  "PATH=/usr/bin:/bin"};
  // The pointers lead into the strings of args and env, which must stay unchanged until execve. It
  // searches no PATH, so limits.game has to be a path.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The soft limit brings SIGXCPU and the hard one, a second later, SIGKILL; that is why both
  // signals are read as CPU time below.
  rlimit cpu{static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds + 1)};
  rlimit memory{static_cast<rlim_t>(limits.memoryMb) << 20, static_cast<rlim_t>(limits.memoryMb) << 20};
  rlimit noCore{0, 0};
  std::string log = scratch.File("game.log");
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) {
    reason = "no verifier process could be started";
    return false;
  }
  if (pid == 0) {
    // The simulation ends with the verifier, however the verifier ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Had the verifier died before prctl took effect, no signal would follow; a parent id other
    // than the one noted before fork shows it.
    if (::getppid() != parent) ::_exit(125);
    ::setpgid(0, 0);
    ::setrlimit(RLIMIT_CPU, &cpu);
    if (limits.memoryMb > 0) ::setrlimit(RLIMIT_AS, &memory);
    ::setrlimit(RLIMIT_CORE, &noCore);
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.wallSeconds);
  int status = 0;
  // Both sides set the process group, so it exists whichever of them runs first, and a kill to
  // -pid also reaches processes the game started. The waitpid after a kill reaps the child, which
  // would otherwise remain a zombie.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (stop && stop->load()) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      reason = kStoppedReason;
      return false;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      reason = "the simulation ran longer than " + std::to_string(limits.wallSeconds) + " s";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFSIGNALED(status)) {
    int signal = WTERMSIG(status);
    reason = signal == SIGXCPU || signal == SIGKILL ? "the simulation went over its CPU time"
                                                    : "the simulation crashed (signal " + std::to_string(signal) + ")";
    return false;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    reason = "the game could not be started";
    return false;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) {
    reason = "the game refused the inputs file";
    return false;
  }
  return true;
}

}  // namespace

// Gives -1 for a score that is negative, not finite, or 2^62 and above, which keeps the cast
// defined. On a board of times 83.456 becomes about 8345.6 and is posted as 8345; a speed board
// truncates the score unscaled. Multiplying in double could land on the other side of a whole
// number and fail an honest run.
std::int64_t PostedValue(double score, bool speedBoard) {
  // The game reports the float score (times 100 for times, in float) truncated to a whole number.
  float value = static_cast<float>(score);
  double posted = speedBoard ? value : value * 100.0f;
  if (!std::isfinite(posted) || posted < 0 || posted >= 0x1p62) return -1;
  return static_cast<std::int64_t>(posted);
}

Verdict VerifyRun(const VerifierLimits& limits, const RunJob& job, const std::atomic<bool>* stop) {
  Scratch scratch(limits.scratchFolder);
  std::string inputs = scratch.File("run.inputs"), json = scratch.File("result.json");
  {
    std::ofstream out(inputs, std::ios::binary);
    out << job.inputs;
    if (!out) return {RunStatus::Pending, "the verifier could not write the run", 0};
  }
  std::string reason;
  if (!RunGame(limits, scratch, inputs, json, stop, reason))
    return reason == kStoppedReason ? Verdict{RunStatus::Pending, reason, 0} : Rejected(reason);
  std::ifstream in(json);
  std::string line, last;
  // Only the last line with text counts as the result. A missing or empty file leaves it empty,
  // which parses to a discarded value instead of throwing and is rejected just below.
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  nlohmann::json result = nlohmann::json::parse(last, nullptr, false);
  if (!result.is_object()) return Rejected("the simulation gave no result");
  if (result.value("challenge", "") != job.challenge) return Rejected("the run is not of " + job.challenge);
  std::string outcome = result.value("outcome", "");
  if (outcome != "won" && outcome != "lost") return Rejected("the simulation ended " + outcome);
  if (result.value("timedOut", false)) return Rejected("the simulation reached the time limit");
  auto score = result.find("score");
  if (score == result.end() || !score->is_number()) return Rejected("the simulation gave no score");
  std::int64_t value = PostedValue(score->get<double>(), job.speedBoard);
  if (value != job.claimed)
    return {RunStatus::Rejected,
            "the run scores " + std::to_string(value) + ", not the posted " + std::to_string(job.claimed), value};
  return {RunStatus::Verified, "", value};
}

void CleanScratch(const std::string& parent) {
  std::error_code ec;
  fs::path folder = parent.empty() ? fs::temp_directory_path(ec) : fs::path(parent);
  constexpr std::string_view kStem = "kestrova-verify-";
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(kStem, 0) != 0) continue;
    pid_t owner = 0;
    const char* first = name.data() + kStem.size();
    // For a folder named kestrova-verify-4711-99-0 this reads 4711; names without a number and a
    // dash after the stem are left alone.
    auto [end, error] = std::from_chars(first, name.data() + name.size(), owner);
    if (error != std::errc() || end == first || *end != '-') continue;
    // Signal 0 only asks whether the process exists. ESRCH alone proves it gone; EPERM, for one,
    // means it runs under another user.
    if (owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
    fs::remove_all(entry.path(), ec);
  }
}

VerifierPool::VerifierPool(VerifierLimits limits, Options options, RunStore& store, Clock clock, Done done)
    : limits_(std::move(limits)),
      options_(std::move(options)),
      store_(store),
      clock_(std::move(clock)),
      done_(std::move(done)) {
  CleanScratch(limits_.scratchFolder);
  for (int i = 0; i < options_.processes; ++i) threads_.emplace_back([this] { Work(); });
  threads_.emplace_back([this] { Renew(); });
}

VerifierPool::~VerifierPool() {
  // The flag is set first so that woken threads see it, and the joins come before the members
  // those threads use are destroyed.
  stopping_ = true;
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void VerifierPool::Nudge() { wake_.notify_one(); }

void VerifierPool::Renew() {
  // A third of the stale time, so one failed renewal does not cost the claim: 30 s gives a turn
  // every 10000 ms, 1 s one every 333 ms.
  auto every = std::chrono::milliseconds(std::max(100, options_.staleSeconds * 1000 / 3));
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, every, [this] { return stopping_.load(); });
    // The store is called on a copy with the lock released, so a slow store does not hold up
    // workers adding or removing their runs.
    std::vector<RunJob> active = active_;
    lock.unlock();
    try {
      store_.Renew(options_.worker, active, clock_());
    } catch (const StorageError&) {
      // Tried again at the next turn; meanwhile another pool may take the runs.
    }
    lock.lock();
  }
}

void VerifierPool::Work() {
  // The queue is polled this often when empty; a local post nudges at once.
  constexpr auto kPoll = std::chrono::milliseconds(250);
  while (!stopping_) {
    std::optional<RunJob> job;
    try {
      job = store_.Take(options_.worker, clock_(), options_.staleSeconds);
    } catch (const StorageError&) {
      job.reset();
    }
    if (!job) {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, kPoll, [this] { return stopping_.load(); });
      continue;
    }
    {
      std::lock_guard lock(mutex_);
      // From here on Renew keeps the claim fresh; otherwise a simulation longer than the stale
      // time could be taken by another pool.
      active_.push_back(*job);
    }
    Verdict verdict;
    try {
      verdict = VerifyRun(limits_, *job, &stopping_);
    } catch (const std::exception& e) {
      verdict = {RunStatus::Pending, std::string("the verifier failed: ") + e.what(), 0};
    }
    try {
      // A run cut short by the stop goes back to the queue, while one whose verdict was reached
      // just before is still reported.
      if (stopping_ && verdict.status == RunStatus::Pending) {
        store_.Release(*job);
      } else {
        done_(*job, verdict);
      }
    } catch (const StorageError&) {
      // The run stays queued under this pool's claim, which goes stale: another pool takes it.
    }
    std::lock_guard lock(mutex_);
    // Removed only after the store calls, so the claim is still renewed while the verdict is being
    // recorded.
    active_.erase(std::find_if(active_.begin(), active_.end(), [&](const RunJob& j) { return j.seq == job->seq; }));
  }
}

}  // namespace kestrova::services
