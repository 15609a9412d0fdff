// Several kestrova-services on one Redis, as behind a load balancer: 256 keep-alive clients,
// spread evenly over 1, 2 or 4 servers, post scores for 10 s (KESTROVA_CLUSTER_SECONDS
// overrides), with Redis keeping data in memory only and with Redis syncing every write to its
// append-only file before answering (appendfsync always). All processes share this machine's
// cores, so more servers show what the shared store allows, not what more machines would.
// KESTROVA_LOAD_SERVER names another server executable to measure instead.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>

#include "load_client.h"

namespace {

using namespace kestrova::bench;

constexpr int kClients = 256;

void BM_PostsOnOneRedis(benchmark::State& state) {
  const int servers = static_cast<int>(state.range(0));
  const bool fsyncAlways = state.range(1) != 0;
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  const char* secondsText = std::getenv("KESTROVA_CLUSTER_SECONDS");
  const int seconds = secondsText ? std::max(1, std::atoi(secondsText)) : 10;
  const char* serverExe = std::getenv("KESTROVA_LOAD_SERVER");
  auto folder = std::filesystem::temp_directory_path() / ("kestrova-cluster-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  PrivateRedis redis(folder.string(), fsyncAlways);
  std::vector<std::unique_ptr<Child>> children;
  std::vector<int> ports;
  for (int i = 0; i < servers; ++i) {
    int port = FreePort();
    std::string name = "server-" + std::to_string(i);
    children.push_back(std::make_unique<Child>(
        std::vector<std::string>{
            serverExe ? serverExe : KESTROVA_SERVICES_EXE, "--port", std::to_string(port), "--storage", "redis",
            "--redis", redis.Address(), "--database", (folder / (name + ".db")).string(), "--verify-runs", "off",
            // the first server makes the key file, the others share it
            "--device-key-file", (folder / "device.key").string(), "--create-device-key", "--leaderboard",
            "Circuit_TimeAttack_BE=lower", "--leaderboard", "Coast_TopSpeed_BE=higher"},
        (folder / (name + ".log")).string()));
    if (!AwaitHealthy(*children.back(), port)) {
      state.SkipWithError("a server did not start");
      return;
    }
    ports.push_back(port);
  }
  for (auto _ : state) {
    std::vector<ClientStats> stats(kClients);
    std::vector<std::thread> threads;
    auto start = Clock::now();
    auto end = start + std::chrono::seconds(seconds);
    for (int i = 0; i < kClients; ++i)
      threads.emplace_back(RunClient, ports[static_cast<std::size_t>(i % servers)], i, end, std::ref(stats[i]));
    for (auto& thread : threads) thread.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(elapsed);
    state.counters["servers"] = servers;
    state.counters["fsync_always"] = fsyncAlways;
    CountAnswers(state, stats, elapsed, "post");
  }
  children.clear();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

BENCHMARK(BM_PostsOnOneRedis)
    ->ArgsProduct({{1, 2, 4}, {0, 1}})
    ->ArgNames({"servers", "fsync"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
