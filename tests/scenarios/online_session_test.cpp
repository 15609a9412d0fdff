// A profile's results on a real kestrova-services, started here on a free loopback port: the
// value encoding, privacy, going public again, a server killed mid-session, and a score posted
// with its run, verified by the game and handed back to race.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "game/core/math_utils.h"
#include "game/core/race_outcome.h"
#include "game/online/leaderboard_manager.h"
#include "game/online/leaderboard_values.h"
#include "platform/backends/curl/curl_web_client.h"
#include "platform/backends/services/file_token_store.h"
#include "platform/backends/services/online_game_services.h"
#include "platform/backends/services/online_leaderboards.h"
#include "platform/backends/services/score_outbox.h"
#include "platform/threads/main_thread.h"
#include "tests/game/core/core_fixture.h"

extern char** environ;

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// The zeroed address leaves the port at 0, which asks the kernel for a free one; getsockname then
// reads back which port it gave, in network byte order.
int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

// kestrova-services on a port of our choosing, so that a restart answers at the same address.
class Server {
 public:
  // Start uses ASSERT, which can only return from a void function, so a failed start is recorded
  // as a test failure and the constructor still completes.
  Server(int port, const fs::path& folder) : port_(port), folder_(folder) { Start(); }
  ~Server() { Kill(); }
  void Start() {
    // Each start waits on a file of its own, port-1 and then port-2. With one shared name, the
    // file left by the first server would end the wait before the second was up.
    std::string portFile = (folder_ / ("port-" + std::to_string(++starts_))).string();
    std::vector<std::string> args = {KESTROVA_SERVICES_EXE, "--port", std::to_string(port_), "--port-file", portFile,
                                     "--storage", "sqlite", "--database", (folder_ / "services.sqlite").string(),
                                     "--records", std::string(KESTROVA_SOURCE_DATA_DIR) + "/records", "--game",
                                     KESTROVA_EXE,
                                     // the sanitized test build maps terabytes of shadow memory
                                     "--verifier-memory-mb", "0"};
    // argv points into the strings of args, so args must stay unchanged until the spawn has
    // returned.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 is the server's standard error. O_APPEND keeps the first server's log when a
    // second one starts.
    posix_spawn_file_actions_addopen(&actions, 2, (folder_ / "server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    ASSERT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 400 && !fs::exists(portFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(fs::exists(portFile)) << "the server did not start";
  }
  // SIGKILL leaves the server no chance to shut down in order. waitpid returns once the process
  // has ended, so its files and listening socket are closed before the next Start. Setting pid_ to
  // -1 makes a second call do nothing, such as the destructor's after a test's own Kill; without
  // the check, kill with -1 would signal every process the user may signal.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int port_;
  fs::path folder_;
  pid_t pid_ = -1;
  int starts_ = 0;
};

// Runs the main thread's queued work and steps the world between checks, so that answers can
// arrive while the test waits. The limit is wall time, as the server is a real process. A
// condition that already holds returns true without a step.
bool RunUntil(testing::CoreGame& game, const std::function<bool()>& done, double seconds = 15) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MainThread::RunPending();
    game.world().Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The game's online client, as the program sets it up.
struct OnlineClient {
  // Members are built in the order they are declared, not the order of this list: session takes
  // web and tokens, games takes session, and boards takes games and the outbox. Moving a
  // declaration could hand on an object not yet built.
  OnlineClient(const std::string& url, const fs::path& folder, const std::string& device)
      : tokens(folder.string()),
        session(url, web, tokens, device),
        games(session, {2, 0.05}),
        outbox(folder.string()),
        boards(games, &outbox) {}
  CurlWebClient web;
  FileTokenStore tokens;
  ServicesSession session;
  OnlineGameServices games;
  ScoreOutbox outbox;
  OnlineLeaderboards boards;
};

class OnlineSession : public ::testing::Test {
 protected:
  void SetUp() override {
    // The game comes first because SignIn steps its world, and the server comes before the client,
    // which needs its address.
    game_.emplace();
    serverFolder_ = folder_.path() / "server";
    fs::create_directories(serverFolder_);
    server_.emplace(FreePort(), serverFolder_);
    fs::create_directories(folder_.path() / "me");
    me_.emplace(server_->url(), folder_.path() / "me", "device-me");
    Install();
    ASSERT_TRUE(SignIn(me_->games));
    // Takes the first time attack in the records. timed_ points into the game's records and is
    // valid only as long as they are.
    for (const auto& c : game_->records().challenges)
      if (c->type == ChallengeType::TIME_ATTACK && !timed_) timed_ = c.get();
    ASSERT_TRUE(timed_);
  }
  void TearDown() override {
    // The installed services are plain pointers into me_, so they are taken out before the members
    // are destroyed.
    NativeServices::Install({});
    RaceOutcome::SetSource({});
  }
  void Install() { NativeServices::Install({&me_->games, &me_->boards, nullptr, nullptr, nullptr}); }
  // An empty error text means success. False covers both a refused sign-in and no answer in time.
  bool SignIn(OnlineGameServices& games) {
    std::optional<std::string> error;
    games.SignIn([&](const std::string& e) { error = e; });
    return RunUntil(*game_, [&] { return error.has_value(); }) && error->empty();
  }
  ScorePage Top(Leaderboards& boards) {
    std::optional<ScorePage> page;
    boards.LoadScores(LeaderboardID(*timed_), LeaderboardPage::Top, 100, [&](const ScorePage& p) { page = p; });
    EXPECT_TRUE(RunUntil(*game_, [&] { return page.has_value(); }));
    return page.value_or(ScorePage{});
  }
  // A won run; waits for the report's answer when one is sent.
  void Win(float seconds, bool reported = true) {
    RaceOutcome::SetSource([] { return true; });
    game_->profile().AddChallengeScore(*timed_, seconds, true);
    // Counts answers of both kinds in the log. reports_ remembers the count after the last Win, so
    // only a new answer ends the wait; the log must therefore not be cleared between two Wins.
    auto answers = [&] {
      return game_->world().log().Count("finished successfully.") + game_->world().log().Count(" failed.");
    };
    if (reported) EXPECT_TRUE(RunUntil(*game_, [&] { return answers() > reports_; }));
    reports_ = answers();
  }

  testing::TempFolder folder_;
  fs::path serverFolder_;
  std::optional<testing::CoreGame> game_;
  std::optional<Server> server_;
  std::optional<OnlineClient> me_;
  const ChallengeDefinition* timed_ = nullptr;
  int reports_ = 0;
};

TEST_F(OnlineSession, ResultsReachTheBoardAndPrivacyHidesThem) {
  // The third decimal shows the cut to hundredths: with a target of 60, a time of 60.456 seconds
  // is expected as 6045, not rounded to 6046.
  float time = timed_->targetScore + 0.456f;
  game_->profile().SetInt("leaderboardPrivacy", 0);
  Win(time);
  ScorePage page = Top(me_->boards);
  ASSERT_EQ(page.scores.size(), 1u) << page.error;
  EXPECT_EQ(page.scores[0].value, static_cast<std::int64_t>(time * 100));
  EXPECT_EQ(LeaderboardValueText(timed_->type, page.scores[0].value), TimeText(time));

  fs::create_directories(folder_.path() / "other");
  OnlineClient other(server_->url(), folder_.path() / "other", "device-other");
  ASSERT_TRUE(SignIn(other.games));
  std::optional<std::string> hidden;
  me_->boards.SetHidden(true, [&](const std::string& e) { hidden = e; });
  ASSERT_TRUE(RunUntil(*game_, [&] { return hidden.has_value(); }));
  EXPECT_TRUE(Top(other.boards).scores.empty());
  game_->profile().SetInt("leaderboardPrivacy", 1);
  Win(time - 1, false);  // a private player's result is not posted
  EXPECT_EQ(game_->world().log().Count("finished successfully."), 1);

  // Going public: every best is posted again, once.
  me_->boards.SetHidden(false, {});
  // Cleared so that the count below holds only the repost.
  game_->world().log().Clear();
  LeaderboardManager::PostAllScores();
  RunUntil(*game_, [&] { return game_->world().log().Count("finished successfully.") >= 1; });
  EXPECT_EQ(game_->world().log().Count("finished successfully."), 1);
  ScorePage seen = Top(other.boards);
  ASSERT_EQ(seen.scores.size(), 1u);
  EXPECT_EQ(seen.scores[0].value, static_cast<std::int64_t>((time - 1) * 100));
}

TEST_F(OnlineSession, AScoreWithItsRunIsVerifiedAndTheRunComesBackToRace) {
  // A genuine run of the challenge, and the value the game posts for it.
  const std::string inputsPath = std::string(KESTROVA_SOURCE_DATA_DIR) + "/ghosts/" + timed_->name + ".inputs";
  const fs::path result = folder_.path() / "run.json";
  const std::string command = std::string("env -u DISPLAY KESTROVA_PROFILE_DIR=") + (folder_.path() / "race").string() +
                              " " + KESTROVA_EXE + " race --no-save --inputs " + inputsPath + " --json " +
                              result.string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream line(result);
  auto json = nlohmann::json::parse(line, nullptr, false);
  ASSERT_TRUE(json.is_object());
  // Seconds to hundredths, cut and not rounded, as in the other tests' expected values.
  const auto value = TruncateToInteger(json["score"].get<float>() * 100);
  std::stringstream inputs;
  inputs << std::ifstream(inputsPath).rdbuf();

  std::optional<std::string> posted;
  me_->boards.ReportScore(LeaderboardID(*timed_), value, inputs.str(), [&](const std::string& e) { posted = e; });
  ASSERT_TRUE(RunUntil(*game_, [&] { return posted.has_value(); }));
  ASSERT_EQ(*posted, "");
  ScorePage page;
  ASSERT_TRUE(RunUntil(
      *game_,
      [&] {
        // Each check asks the server again, because the status changes there. The limit is 240
        // seconds instead of the usual 15, as verifying means playing the whole run again.
        page = Top(me_->boards);
        return page.localRun.status != "pending";
      },
      240));
  EXPECT_EQ(page.localRun.status, "verified") << page.localRun.reason;
  ASSERT_EQ(page.scores.size(), 1u);
  EXPECT_TRUE(page.scores[0].verified);
  EXPECT_EQ(page.scores[0].value, value);

  std::optional<std::string> run, error;
  me_->boards.LoadRun(LeaderboardID(*timed_), page.scores[0].playerId, [&](const std::string& r, const std::string& e) {
    run = r;
    error = e;
  });
  ASSERT_TRUE(RunUntil(*game_, [&] { return run.has_value(); }));
  EXPECT_EQ(*error, "");
  EXPECT_EQ(*run, inputs.str()) << "the run comes back as it was posted";
  me_->boards.LoadRun(LeaderboardID(*timed_), "999", [&](const std::string& r, const std::string& e) {
    run = r;
    error = e;
  });
  // error still holds the empty text of the first load, so has_value alone would end the wait at
  // once; the load for player 999 must bring a non-empty one.
  ASSERT_TRUE(RunUntil(*game_, [&] { return error.has_value() && !error->empty(); }));
  EXPECT_EQ(*run, "");
}

TEST_F(OnlineSession, AServerKilledMidSessionLosesNoAnsweredPost) {
  game_->profile().SetInt("leaderboardPrivacy", 0);
  // Three seconds over the target, so that the next run, one second faster, improves on it.
  float first = timed_->targetScore + 3;
  Win(first);
  server_->Kill();
  Win(first - 1);  // no answer: kept
  EXPECT_EQ(me_->outbox.pending().size(), 1u);
  // The same port and database as before, so the client's address still holds and the first score
  // is still stored.
  server_->Start();
  me_->boards.PostPending();
  ASSERT_TRUE(RunUntil(*game_, [&] { return me_->outbox.pending().empty(); }));
  ScorePage page = Top(me_->boards);
  ASSERT_EQ(page.scores.size(), 1u) << page.error;
  EXPECT_EQ(page.scores[0].value, static_cast<std::int64_t>((first - 1) * 100));
}

}  // namespace
}  // namespace kestrova
