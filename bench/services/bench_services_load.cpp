// Load run of the real kestrova-services executable on loopback: 256 clients post scores
// and read pages for 20 s (KESTROVA_LOAD_SECONDS overrides), once per storage backend.
// Redis runs as a private redis-server on a free port for the run.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

extern char** environ;

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 256;

class Child {
 public:
  explicit Child(std::vector<std::string> args, const std::string& log) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool Started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

int FreePort() {
  int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(sock, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(sock, reinterpret_cast<sockaddr*>(&address), &size);
  close(sock);
  return ntohs(address.sin_port);
}

bool WaitHealthy(int port) {
  httplib::Client client("127.0.0.1", port);
  for (int i = 0; i < 200; ++i) {
    if (auto res = client.Get("/health"); res && res->status == 200) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

struct ClientStats {
  std::vector<float> postMicros, pageMicros;
  long errors = 0;
};

double Percentile(std::vector<float>& values, double p) {
  if (values.empty()) return 0;
  auto k = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<long>(k), values.end());
  return values[k];
}

void RunClient(int port, int index, Clock::time_point end, ClientStats& stats) {
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(5, 0);
  auto signIn =
      client.Post("/v1/sign-in", json{{"device", "load-" + std::to_string(index)}}.dump(), "application/json");
  if (!signIn || signIn->status != 200) {
    ++stats.errors;
    return;
  }
  httplib::Headers auth = {{"Authorization", "Bearer " + json::parse(signIn->body)["token"].get<std::string>()}};
  std::mt19937 random(static_cast<unsigned>(index));
  const char* boards[] = {"Circuit_TimeAttack_BE", "Coast_TopSpeed_BE"};
  for (long n = 0; Clock::now() < end; ++n) {
    const std::string board = boards[n % 2];
    bool page = n % 5 == 4;  // four posts, then one page read
    auto start = Clock::now();
    httplib::Result res =
        page ? client.Get("/v1/leaderboards/" + board + (n % 10 == 9 ? "/top" : "/around?count=10"), auth)
             : client.Post("/v1/leaderboards/" + board + "/scores", auth,
                           json{{"value", 3000 + random() % 100000}}.dump(), "application/json");
    float micros = std::chrono::duration<float, std::micro>(Clock::now() - start).count();
    if (!res || res->status != 200) {
      ++stats.errors;
      continue;
    }
    (page ? stats.pageMicros : stats.postMicros).push_back(micros);
  }
}

void LoadRun(benchmark::State& state, const std::string& storage) {
  const char* secondsText = std::getenv("KESTROVA_LOAD_SECONDS");
  const int seconds = secondsText ? std::max(1, std::atoi(secondsText)) : 20;
  auto folder = std::filesystem::temp_directory_path() / ("kestrova-load-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::unique_ptr<Child> redis;
  std::string redisAddress = "127.0.0.1:0";
  if (storage == "redis") {
    int port = FreePort();
    redisAddress = "127.0.0.1:" + std::to_string(port);
    redis = std::make_unique<Child>(
        std::vector<std::string>{"redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "",
                                 "--appendonly", "no", "--io-threads", "4", "--io-threads-do-reads", "yes", "--dir",
                                 folder.string()},
        (folder / "redis.log").string());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  int port = FreePort();
  std::filesystem::remove(folder / "load.db");
  Child server({KESTROVA_SERVICES_EXE, "--port", std::to_string(port), "--threads", std::to_string(kClients + 16),
                "--storage", storage, "--database", (folder / "load.db").string(), "--redis", redisAddress,
                "--leaderboard", "Circuit_TimeAttack_BE=lower", "--leaderboard", "Coast_TopSpeed_BE=higher"},
               (folder / "server.log").string());
  if (!server.Started() || !WaitHealthy(port)) {
    state.SkipWithError("the server did not start");
    return;
  }
  for (auto _ : state) {
    std::vector<ClientStats> stats(kClients);
    std::vector<std::thread> threads;
    auto start = Clock::now();
    auto end = start + std::chrono::seconds(seconds);
    for (int i = 0; i < kClients; ++i) threads.emplace_back(RunClient, port, i, end, std::ref(stats[i]));
    for (auto& thread : threads) thread.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(elapsed);
    ClientStats all;
    for (auto& s : stats) {
      all.postMicros.insert(all.postMicros.end(), s.postMicros.begin(), s.postMicros.end());
      all.pageMicros.insert(all.pageMicros.end(), s.pageMicros.begin(), s.pageMicros.end());
      all.errors += s.errors;
    }
    state.counters["posts/s"] = static_cast<double>(all.postMicros.size()) / elapsed;
    state.counters["pages/s"] = static_cast<double>(all.pageMicros.size()) / elapsed;
    state.counters["post_p50_ms"] = Percentile(all.postMicros, 0.50) / 1000;
    state.counters["post_p99_ms"] = Percentile(all.postMicros, 0.99) / 1000;
    state.counters["page_p50_ms"] = Percentile(all.pageMicros, 0.50) / 1000;
    state.counters["page_p99_ms"] = Percentile(all.pageMicros, 0.99) / 1000;
    state.counters["errors"] = static_cast<double>(all.errors);
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

void BM_LoadSqlite(benchmark::State& state) { LoadRun(state, "sqlite"); }
void BM_LoadRedis(benchmark::State& state) { LoadRun(state, "redis"); }

BENCHMARK(BM_LoadSqlite)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_LoadRedis)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
