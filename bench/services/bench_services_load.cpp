// Load run of the real kestrova-services executable on loopback, with its default options:
// 256 keep-alive clients post scores for 20 s (KESTROVA_LOAD_SECONDS overrides) while a crowd
// of 5 000 idle connections and 100 slow-header connections stays open (the server closes
// them at its deadlines; the crowd opens them again at once). Once per storage backend;
// Redis runs as a private redis-server on a free port. KESTROVA_LOAD_SERVER names another
// server executable to measure instead (an older build, say). A second run has 256 clients
// load a full leaderboard's web page (top 100) for 10 s (KESTROVA_PAGES_SECONDS overrides).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "load_client.h"

namespace {

using namespace kestrova::bench;

constexpr int kClients = 256;
constexpr int kIdle = 5000;
constexpr int kSlow = 100;
constexpr auto kSlowLineEvery = std::chrono::seconds(3);

// Keeps kIdle silent connections and kSlow connections that send one header line every
// kSlowLineEvery open on one epoll thread; whatever the server closes is opened again.
class Crowd {
 public:
  // The thread starts in the body, after every member is initialized, since Run uses them at once.
  explicit Crowd(int port) : port_(port), epoll_(epoll_create1(EPOLL_CLOEXEC)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~Crowd() {
    // members_ has no lock because only the thread touches it while it runs. Joining first is what
    // allows the destructor to walk the map and close the sockets.
    stop_ = true;
    thread_.join();
    for (const auto& [fd, slow] : members_) close(fd);
    close(epoll_);
  }
  int Idle() const { return idle_; }
  int Slow() const { return slow_; }
  long Reopened() const { return reopened_; }

 private:
  void Open(bool slow) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in to = Loopback(port_);
    // A non-blocking connect normally reports EINPROGRESS. The socket is counted as open from here
    // on; if the connect fails later, epoll reports it and Run removes it.
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
      close(fd);
      return;
    }
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.fd = fd;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
    members_[fd] = slow;
    ++(slow ? slow_ : idle_);
    // The blank line that ends the headers is left out, so the request stays unfinished and the
    // server has to keep waiting for it.
    if (slow) Send(fd, "POST /v1/sign-in HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  }
  static void Send(int fd, const std::string& text) {
    [[maybe_unused]] auto n = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
  }
  void Run() {
    auto nextLine = Clock::now() + kSlowLineEvery;
    epoll_event events[256];
    long line = 0;
    while (!stop_) {
      // Opened in steps, so the server's backlog is not the thing measured.
      for (int i = 0; i < 200 && idle_ < kIdle; ++i) Open(false);
      // At most 20 attempts a round, so 100 slow connections take at least five rounds, and a
      // failing connect cannot trap the thread in this loop.
      for (int i = 0; i < 20 && slow_ < kSlow; ++i) Open(true);
      // The 20 ms limit lets the loop notice stop_, refill the crowd and send due header lines
      // even when no socket has news.
      int n = epoll_wait(epoll_, events, 256, 20);
      for (int i = 0; i < n; ++i) {
        int fd = events[i].data.fd;
        char sink[4096];
        ssize_t got = recv(fd, sink, sizeof sink, 0);
        // Data on a connection that is still up is read and thrown away. Everything else,
        // including an end of stream, is treated as closed.
        if (got > 0 && !(events[i].events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR))) continue;
        bool slow = members_[fd];
        // Closing also takes the descriptor out of epoll. New sockets are opened only before the
        // next wait, so a reused number cannot be confused with an event left in this batch.
        members_.erase(fd);
        close(fd);
        --(slow ? slow_ : idle_);
        ++reopened_;
      }
      if (Clock::now() >= nextLine) {
        // Advancing by the fixed interval, not from the current time, keeps delays in the loop
        // from adding up.
        nextLine += kSlowLineEvery;
        ++line;
        for (const auto& [fd, slow] : members_) {
          if (slow) Send(fd, "X-Slow-" + std::to_string(line) + ": still coming\r\n");
        }
      }
    }
  }

  int port_;
  int epoll_;
  std::unordered_map<int, bool> members_;  // descriptor: slow-header connection
  // Atomic because LoadRun reads the counts from its own thread while Run changes them.
  std::atomic<int> idle_{0}, slow_{0};
  std::atomic<long> reopened_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void LoadRun(benchmark::State& state, const std::string& storage) {
  // Two sockets per connection (ours and the server's own process has the other): lift the
  // soft limit to the hard one for this process and the server it starts.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_cur < kIdle + kSlow + kClients + 256) {
    state.SkipWithError("the open-file limit is too low for the crowd");
    return;
  }
  const char* secondsText = std::getenv("KESTROVA_LOAD_SECONDS");
  const int seconds = secondsText ? std::max(1, std::atoi(secondsText)) : 20;
  const char* serverExe = std::getenv("KESTROVA_LOAD_SERVER");
  auto folder = std::filesystem::temp_directory_path() / ("kestrova-load-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::unique_ptr<PrivateRedis> redis;
  std::string redisAddress = "127.0.0.1:0";
  if (storage == "redis") {
    redis = std::make_unique<PrivateRedis>(folder.string(), false);
    redisAddress = redis->Address();
  }
  int port = FreePort();
  std::filesystem::remove(folder / "load.db");
  Child server({serverExe ? serverExe : KESTROVA_SERVICES_EXE, "--port", std::to_string(port), "--storage", storage,
                "--database", (folder / "load.db").string(), "--redis", redisAddress, "--device-key-file",
                (folder / "device.key").string(), "--create-device-key", "--leaderboard", "Circuit_TimeAttack_BE=lower",
                "--leaderboard", "Coast_TopSpeed_BE=higher"},
               (folder / "server.log").string());
  if (!AwaitHealthy(server, port)) {
    state.SkipWithError("the server did not start");
    return;
  }
  for (auto _ : state) {
    Crowd crowd(port);
    for (int i = 0; i < 400 && (crowd.Idle() < kIdle || crowd.Slow() < kSlow); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::vector<ClientStats> stats(kClients);
    std::vector<std::thread> threads;
    auto start = Clock::now();
    auto end = start + std::chrono::seconds(seconds);
    for (int i = 0; i < kClients; ++i) threads.emplace_back(RunClient, port, i, end, std::ref(stats[i]));
    for (auto& thread : threads) thread.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(elapsed);
    CountAnswers(state, stats, elapsed, "post");
    state.counters["idle_open"] = crowd.Idle();
    state.counters["slow_open"] = crowd.Slow();
    state.counters["crowd_reopened"] = static_cast<double>(crowd.Reopened());
    state.counters["server_rss_MB"] = static_cast<double>(RssKilobytes(server.Pid(), "VmRSS:")) / 1024;
    state.counters["server_peak_MB"] = static_cast<double>(RssKilobytes(server.Pid(), "VmHWM:")) / 1024;
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// Each client reads the page over and over on its keep-alive connection.
void RunPageClient(int port, int index, Clock::time_point end, ClientStats& stats) {
  Connection connection(port, (127u << 24) | static_cast<std::uint32_t>(0x101 + index));
  const std::string request = "GET /leaderboards/Circuit_TimeAttack_BE HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  std::string body;
  while (Clock::now() < end) {
    auto start = Clock::now();
    int status = connection.Call(request, body);
    float micros = std::chrono::duration<float, std::micro>(Clock::now() - start).count();
    // Row 100 must be in the page, so a 200 answer with a shorter board counts as an error and not
    // as a fast page.
    if (status == 200 && body.find("<td class=\"rank\">100</td>") != std::string::npos) {
      stats.answerMicros.push_back(micros);
    } else if (status == 0) {
      ++stats.timeouts;
    } else {
      ++stats.errors;
    }
  }
}

void BM_LeaderboardPage(benchmark::State& state) {
  const char* secondsText = std::getenv("KESTROVA_PAGES_SECONDS");
  const int seconds = secondsText ? std::max(1, std::atoi(secondsText)) : 10;
  auto folder = std::filesystem::temp_directory_path() / ("kestrova-pages-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  int port = FreePort();
  Child server({KESTROVA_SERVICES_EXE, "--port", std::to_string(port), "--database", (folder / "pages.db").string(),
                "--leaderboard", "Circuit_TimeAttack_BE=lower"},
               (folder / "server.log").string());
  if (!AwaitHealthy(server, port)) {
    state.SkipWithError("the server did not start");
    return;
  }
  // A full page: 120 players, each from an address of its own (sign-ins are limited per address).
  for (int i = 0; i < 120; ++i) {
    Connection player(port, (127u << 24) | static_cast<std::uint32_t>(0x10101 + i));
    std::string body;
    if (player.Call(Post("/v1/sign-in", "", json{{"device", "page-" + std::to_string(i)}}.dump()), body) != 200) {
      state.SkipWithError("sign-in failed while filling the board");
      return;
    }
    std::string token = json::parse(body)["token"];
    player.Call(Post("/v1/leaderboards/Circuit_TimeAttack_BE/scores", token, json{{"value", 9000 + i * 37}}.dump()),
                body);
  }
  for (auto _ : state) {
    std::vector<ClientStats> stats(kClients);
    std::vector<std::thread> threads;
    auto start = Clock::now();
    auto end = start + std::chrono::seconds(seconds);
    for (int i = 0; i < kClients; ++i) threads.emplace_back(RunPageClient, port, i, end, std::ref(stats[i]));
    for (auto& thread : threads) thread.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(elapsed);
    CountAnswers(state, stats, elapsed, "page");
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

void BM_LoadSqlite(benchmark::State& state) { LoadRun(state, "sqlite"); }
void BM_LoadRedis(benchmark::State& state) { LoadRun(state, "redis"); }

// One iteration is already a complete timed run. Manual time takes the duration given to
// SetIterationTime, which leaves out building the crowd and merging the results.
BENCHMARK(BM_LoadSqlite)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_LoadRedis)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_LeaderboardPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
