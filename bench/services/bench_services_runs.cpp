// Verified runs: how many two-lap circuit races one core re-simulates a second (the game's
// own headless race in a verifier process, as the server runs it), and what a score post
// costs with verification on (the run is checked, kept and queued; the post never waits for
// the simulation) against the same post with verification off. Then the time for 200 players
// posting that run at once (KESTROVA_JUDGE_RUNS overrides) to have their verdicts, with 1, 2
// or 4 verifier processes (`verify`) on one Redis behind one server, and with the server's own
// two verifiers (the only way before verifiers ran apart; KESTROVA_LOAD_SERVER names an older
// server to measure). The run is recorded once by the game with the computer driving.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "load_client.h"
#include "services/api.h"
#include "services/run_verifier.h"
#include "services/sqlite_storage.h"

namespace {

using namespace kestrova::services;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kChallenge = "KB2_Circuit_Race";

struct Recorded {
  std::string inputs;
  std::int64_t value = 0;
};

fs::path Folder() {
  static fs::path folder = [] {
    fs::path path = fs::temp_directory_path() / ("kestrova-bench-runs-" + std::to_string(::getpid()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const Recorded& Run() {
  static Recorded run = [] {
    fs::path inputs = Folder() / "run.inputs", result = Folder() / "run.json";
    std::string command = "env -u DISPLAY KESTROVA_PROFILE_DIR=" + (Folder() / "profile").string() +
                          " KESTROVA_CONFIG_DIR=" + (Folder() / "config").string() + " " + KESTROVA_GAME +
                          " race --challenge " + kChallenge + " --player-ai --no-save --record-inputs " +
                          inputs.string() + " --json " + result.string() + " >/dev/null 2>&1";
    Recorded recorded;
    if (std::system(command.c_str()) != 0) return recorded;
    recorded.inputs = ReadFile(inputs);
    json line = json::parse(ReadFile(result), nullptr, false);
    if (line.is_object()) recorded.value = PostedValue(line.value("score", 0.0), false);
    return recorded;
  }();
  return run;
}

void BM_VerifyCircuitRace(benchmark::State& state) {
  const Recorded& run = Run();
  if (run.inputs.empty()) {
    state.SkipWithError("the game did not record a run");
    return;
  }
  VerifierLimits limits{KESTROVA_GAME, 120, 2048, 300, Folder().string()};
  RunJob job{std::string(kChallenge) + "_BE", kChallenge, false, 1, run.value, run.inputs};
  long verified = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    verified += VerifyRun(limits, job).status == RunStatus::Verified;
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["verifications/s/core"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["verified"] = static_cast<double>(verified);
  state.counters["run_KB"] = static_cast<double>(run.inputs.size()) / 1024;
}

// Posts by one player, in process (no HTTP), with verification off or optional (two verifiers
// simulating the queued runs meanwhile). The game posts its run with every score, so both
// bodies carry it (a server that does not verify ignores it); BM_ScorePostWithoutRun is the
// bare score of an older client. The body is made outside the timing; its parsing is inside.
void PostRun(benchmark::State& state, bool verify, bool withRun = true) {
  const Recorded& run = Run();
  if (run.inputs.empty()) {
    state.SkipWithError("the game did not record a run");
    return;
  }
  fs::path folder = Folder() / (verify ? "on" : withRun ? "off" : "bare");
  fs::remove_all(folder);
  fs::create_directories(folder);
  ServerSettings settings;
  std::string board = std::string(kChallenge) + "_BE";
  settings.leaderboards = {{board, ScoreOrder::LowerIsBetter}};
  settings.database = (folder / "services.db").string();
  settings.verifyRuns = verify ? "optional" : "off";
  settings.gamePath = KESTROVA_GAME;
  settings.gameVersion = "0.1.0";
  settings.runQueue = 1 << 20;
  GeoLookup geo("", "");
  auto storage = std::make_unique<SqliteStorage>(settings.database);
  auto api = std::make_unique<Api>(*storage, settings, geo);
  ApiRequest signIn{"POST", "/v1/sign-in", {}, "", "", "127.0.0.1", json{{"device", "bench"}}.dump()};
  std::string token = json::parse(api->Handle(signIn).body).value("token", "");
  ApiRequest post{"POST", "/v1/leaderboards/" + board + "/scores", {}, "Bearer " + token, "", "127.0.0.1", ""};
  std::vector<double> micros;
  std::int64_t value = run.value;
  for (auto _ : state) {
    // Each post improves on the last, so each one writes (the board's best, or the run's state).
    json body = {{"value", value--}};
    if (withRun) body["run"] = run.inputs;
    post.body = body.dump();
    auto start = std::chrono::steady_clock::now();
    ApiResponse answer = api->Handle(post);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    if (answer.status != 200) {
      state.SkipWithError("a post was refused");
      break;
    }
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["post_p50_ms"] = micros[micros.size() / 2] / 1000;
    state.counters["post_p99_ms"] = micros[micros.size() * 99 / 100] / 1000;
  }
  state.counters["body_KB"] = static_cast<double>(post.body.size()) / 1024;
  api.reset();  // the simulations running are stopped; their runs stay queued in the runs file
}

void BM_ScorePostVerificationOff(benchmark::State& state) { PostRun(state, false); }
void BM_ScorePostVerificationOn(benchmark::State& state) { PostRun(state, true); }
void BM_ScorePostWithoutRun(benchmark::State& state) { PostRun(state, false, false); }

// Posts the run for `players` players at once (each signs in from an address of its own) and
// waits until no run is pending; the seconds that took, or a negative number on failure.
double JudgeAll(int port, int players, const Recorded& run) {
  using kestrova::bench::Connection;
  using kestrova::bench::Post;
  std::string board = std::string(kChallenge) + "_BE";
  std::vector<std::string> tokens;
  std::string body;
  for (int i = 0; i < players; ++i) {
    Connection player(port, (127u << 24) | static_cast<std::uint32_t>(0x20101 + i));
    if (player.Call(Post("/v1/sign-in", "", json{{"device", "judge-" + std::to_string(i)}}.dump()), body) != 200)
      return -1;
    tokens.push_back(json::parse(body)["token"]);
  }
  Connection connection(port, (127u << 24) | 0x20001);
  const std::string post = json{{"value", run.value}, {"run", run.inputs}}.dump();
  auto start = std::chrono::steady_clock::now();
  for (const auto& token : tokens)
    if (connection.Call(Post("/v1/leaderboards/" + board + "/scores", token, post), body) != 200) return -1;
  std::vector<std::string> waiting = tokens;
  while (!waiting.empty()) {
    if (std::chrono::steady_clock::now() - start > std::chrono::minutes(20)) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    std::vector<std::string> still;
    for (const auto& token : waiting) {
      std::string request = "GET /v1/leaderboards/" + board + "/me HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                            "Authorization: Bearer " + token + "\r\n\r\n";
      if (connection.Call(request, body) != 200) return -1;
      json me = json::parse(body, nullptr, false);
      if (!me.is_object() || me["run"].is_null() || me["run"].value("status", "") == "pending") still.push_back(token);
    }
    waiting = std::move(still);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_JudgeRunsPostedAtOnce(benchmark::State& state) {
  using kestrova::bench::Child;
  const Recorded& run = Run();
  if (run.inputs.empty()) {
    state.SkipWithError("the game did not record a run");
    return;
  }
  const int verifiers = static_cast<int>(state.range(0));
  const bool apart = state.range(1) != 0;
  const char* countText = std::getenv("KESTROVA_JUDGE_RUNS");
  const int players = countText ? std::max(1, std::atoi(countText)) : 200;
  const char* serverExe = std::getenv("KESTROVA_LOAD_SERVER");
  fs::path folder = Folder() / ("judge-" + std::to_string(verifiers) + (apart ? "-apart" : "-inside"));
  fs::remove_all(folder);
  fs::create_directories(folder);
  kestrova::bench::PrivateRedis redis(folder.string(), false);
  fs::path settingsFile = folder / "settings.json";
  std::ofstream(settingsFile) << json{{"run_queue", 100000}}.dump();  // every run waits, none is refused
  std::string exe = serverExe ? serverExe : KESTROVA_SERVICES_EXE;
  std::vector<std::string> common = {"--storage",
                                     "redis",
                                     "--redis",
                                     redis.Address(),
                                     "--database",
                                     (folder / "services.db").string(),
                                     "--leaderboard",
                                     std::string(kChallenge) + "_BE=lower",
                                     "--settings",
                                     settingsFile.string(),
                                     "--device-key-file",
                                     (folder / "device.key").string(),
                                     "--create-device-key"};
  int port = kestrova::bench::FreePort();
  std::vector<std::string> serverArgs = {exe, "--port", std::to_string(port)};
  serverArgs.insert(serverArgs.end(), common.begin(), common.end());
  std::vector<std::string> inside = {"--game", KESTROVA_GAME, "--verifiers", std::to_string(verifiers)};
  std::vector<std::string> elsewhere = {"--verifiers", "0", "--game-version", "0.1.0"};
  serverArgs.insert(serverArgs.end(), apart ? elsewhere.begin() : inside.begin(),
                    apart ? elsewhere.end() : inside.end());
  Child server(serverArgs, (folder / "server.log").string());
  std::vector<std::unique_ptr<Child>> verifierProcesses;
  for (int i = 0; apart && i < verifiers; ++i) {
    std::vector<std::string> args = {exe, "--game", KESTROVA_GAME, "--verifiers", "1"};
    args.insert(args.end(), common.begin(), common.end());
    args.push_back("verify");
    verifierProcesses.push_back(
        std::make_unique<Child>(args, (folder / ("verifier-" + std::to_string(i) + ".log")).string()));
  }
  if (!kestrova::bench::AwaitHealthy(server, port)) {
    state.SkipWithError("the server did not start");
    return;
  }
  for (auto _ : state) {
    double seconds = JudgeAll(port, players, run);
    if (seconds < 0) {
      state.SkipWithError("a post or a status read failed");
      break;
    }
    state.SetIterationTime(seconds);
    state.counters["runs"] = players;
    state.counters["verifiers"] = verifiers;
    state.counters["judged_all_s"] = seconds;
    state.counters["verifications/min"] = players / seconds * 60;
  }
}

BENCHMARK(BM_VerifyCircuitRace)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ScorePostVerificationOff)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScorePostVerificationOn)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScorePostWithoutRun)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JudgeRunsPostedAtOnce)
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({4, 1})
    ->Args({2, 0})
    ->ArgNames({"verifiers", "apart"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
