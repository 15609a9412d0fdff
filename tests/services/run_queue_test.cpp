// The queue of posted runs: kept in the store through stops and restarts, shared fairly
// between players, and closed to runs that would cost more than a genuine one.

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "fake_game.h"
#include "services/storage_factory.h"

namespace kestrova::services::testing {
namespace {

using nlohmann::json;

// The names must end in a three-character suffix: PostRun cuts it off to get the challenge, so
// "Q1_Loop_Race_BE" is driven as "Q1_Loop_Race".
const std::vector<std::string> kBoards = {"Q1_Loop_Race_BE", "Q1_Hill_Race_BE", "Q1_Bay_Race_BE"};

class RunQueue : public ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    // A skip in the base SetUp returns from that function only, so it has to be checked again
    // here.
    if (IsSkipped()) return;
    // No Api exists after this SetUp. A test first adjusts settings_ and then calls Restart, which
    // must come before any Call.
    api_.reset();
    for (const auto& board : kBoards) settings_.leaderboards[board] = ScoreOrder::LowerIsBetter;
    settings_.gamePath = WriteFakeGame(folder_);
    settings_.gameVersion = "0.1.0";
    settings_.verifierScratch = folder_.File("scratch");
    settings_.verifierStaleSeconds = 2;
    std::filesystem::create_directories(settings_.verifierScratch);
  }
  // A server with this many verifiers of its own on the same store (0: it only queues).
  void Restart(int verifiers) {
    // Reset first: assigning the new Api directly would build it while the old one was still
    // running on the same store.
    api_.reset();
    settings_.verifiers = verifiers;
    api_ = std::make_unique<Api>(*storage_, settings_, geo_);
  }
  // A negative value means "claim what the run is worth", FakeValue(steps). Passing another value
  // posts a claim that the run does not support.
  Answer PostRun(const std::string& token, const std::string& board, std::size_t steps, unsigned seed = 0,
                 std::int64_t value = -1) {
    std::string challenge = board.substr(0, board.size() - 3);
    json body = {{"value", value < 0 ? FakeValue(steps) : value}, {"run", FakeRun(challenge, steps, seed)}};
    return Call("POST", "/v1/leaderboards/" + board + "/scores", body.dump(), token);
  }
  json RunState(const std::string& token, const std::string& board) {
    return Call("GET", "/v1/leaderboards/" + board + "/me", "", token).body["run"];
  }
  // The run's state once no verifier has it pending.
  json Settled(const std::string& token, const std::string& board) {
    // At the deadline the pending state is returned as it is, so the caller's comparison fails
    // instead of the test hanging.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      json run = RunState(token, board);
      // The null check comes first because indexing a null json with a key would turn it into an
      // object, and the caller could no longer see that there is no run.
      if (run.is_null() || run["status"] != "pending" || std::chrono::steady_clock::now() > end) return run;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
};

TEST_P(RunQueue, QueuedRunsOutliveTheServerAndAreJudgedAfterARestart) {
  // Without verifiers nothing can judge a run between the post and the check, so "pending" is
  // certain here and not a matter of timing.
  Restart(0);
  std::vector<std::string> players = {SignIn("a"), SignIn("b"), SignIn("c")};
  for (std::size_t i = 0; i < players.size(); ++i)
    ASSERT_EQ(PostRun(players[i], kBoards[0], 300 + i).body["status"], "pending");
  ASSERT_EQ(PostRun(players[0], kBoards[1], 400, 0, FakeValue(399)).status, 200);  // claims better than it drove

  Restart(2);  // what was queued before the stop is judged by the next server
  for (std::size_t i = 0; i < players.size(); ++i) {
    EXPECT_EQ(Settled(players[i], kBoards[0])["status"], "verified") << i;
    EXPECT_EQ(Call("GET", "/v1/leaderboards/" + kBoards[0] + "/me", "", players[i]).body["player"]["value"],
              FakeValue(300 + i));
  }
  // The post itself was answered 200, as the claim is only compared with the run when a verifier
  // simulates it. The rejected claim must leave the player without an entry on the board.
  EXPECT_EQ(Settled(players[0], kBoards[1])["status"], "rejected");
  EXPECT_TRUE(Call("GET", "/v1/leaderboards/" + kBoards[1] + "/me", "", players[0]).body["player"].is_null());
}

TEST_P(RunQueue, AStopEndsTheSimulationsAtOnceAndKeepsTheirRuns) {
  // A verifier killed outright leaves its scratch folder; the next start clears it.
  pid_t gone = ::fork();
  // _exit keeps the child from running the test program's exit handlers or flushing its copied
  // buffers. Once reaped, its pid names a process that has ended, which is what the folder name
  // below needs.
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  std::string leftover = settings_.verifierScratch + "/kestrova-verify-" + std::to_string(gone) + "-1-0";
  std::filesystem::create_directories(leftover);

  Restart(1);
  EXPECT_FALSE(std::filesystem::exists(leftover));
  std::string token = SignIn("slow");
  ASSERT_EQ(PostRun(token, kBoards[0], 300, kHangingSeed).status, 200);
  auto pid = FirstGamePid(settings_.verifierScratch);
  ASSERT_TRUE(pid);
  // Only the Api's destruction is timed. It has to end the running game process itself, as the run
  // would otherwise hold it up.
  auto start = std::chrono::steady_clock::now();
  api_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_FALSE(Running(*pid));

  // With no verifier in this server, the state read below is what the stop left in the store.
  Restart(0);
  EXPECT_EQ(RunState(token, kBoards[0])["status"], "pending") << "the run waits for the next verifier";
  // Opens a second handle on the same store, so the count comes from what is stored and not from
  // the server's memory.
  EXPECT_EQ(OpenRunStore(settings_)->QueueSize(), 1u);
}

TEST_P(RunQueue, OnePlayerCannotHoldTheQueue) {
  settings_.runsPerPlayer = 2;
  settings_.runQueue = 4;
  Restart(0);
  std::string flooder = SignIn("flooder");
  EXPECT_EQ(PostRun(flooder, kBoards[0], 300).status, 200);
  EXPECT_EQ(PostRun(flooder, kBoards[1], 300).status, 200);
  // The third board would be the player's third queued run, over the limit of 2.
  EXPECT_EQ(PostRun(flooder, kBoards[2], 300).status, 429);
  // A newer run of the same board takes the older one's place, and is the one judged.
  for (std::size_t steps : {320, 310}) EXPECT_EQ(PostRun(flooder, kBoards[0], steps).status, 200);
  // Still 2 after five posts: the third was refused, and 320 and then 310 each replaced the run on
  // the first board.
  EXPECT_EQ(OpenRunStore(settings_)->QueueSize(), 2u);
  std::string other = SignIn("other"), third = SignIn("third");
  EXPECT_EQ(PostRun(other, kBoards[0], 500).status, 200);
  EXPECT_EQ(PostRun(third, kBoards[0], 500).status, 200);
  // Two runs of the flooder and one each of two others fill the 4 places, so this player is
  // refused with 503 although none of their own runs is queued.
  EXPECT_EQ(PostRun(SignIn("fourth"), kBoards[0], 500).status, 503) << "the whole queue still has a limit";

  Restart(2);
  EXPECT_EQ(Settled(flooder, kBoards[0])["value"], FakeValue(310));
  EXPECT_EQ(Call("GET", "/v1/leaderboards/" + kBoards[0] + "/me", "", flooder).body["player"]["value"], FakeValue(310));
  EXPECT_EQ(Settled(other, kBoards[0])["status"], "verified");
}

TEST_P(RunQueue, RunsThatCostMoreThanAGenuineOneAreRefused) {
  settings_.runStepLimits[kBoards[0]] = 100;  // one race of the challenge
  settings_.maxRunReloads = 2;
  Restart(0);
  std::string token = SignIn("crafty");
  // The step limit grows by one race per restart. 250 steps with a restart every 125 make two
  // restarts, so 100 * (1 + 2) = 300 are allowed; 310 steps with two restarts exceed the same 300.
  // At 90 steps the length is fine, but three restarts exceed maxRunReloads.
  struct Case {
    const char* name;
    std::size_t steps, reloadEvery;
    int status;
  } cases[] = {
      {"a race's worth", 100, 0, 200},
      {"longer than the time limit", 101, 0, 422},
      {"restarts beyond the limit", 90, 30, 422},  // three restarts
      {"each restart allows one race more", 250, 125, 200},
      {"more steps than its restarts allow", 310, 155, 422},
  };
  for (const auto& c : cases) {
    std::string challenge = kBoards[0].substr(0, kBoards[0].size() - 3);
    json body = {{"value", FakeValue(c.steps)}, {"run", FakeRun(challenge, c.steps, 0, c.reloadEvery)}};
    EXPECT_EQ(Call("POST", "/v1/leaderboards/" + kBoards[0] + "/scores", body.dump(), token).status, c.status)
        << c.name;
  }
}

TEST_P(RunQueue, EachPlayersOldestRunGoesBeforeAnyonesSecond) {
  auto store = OpenRunStore(settings_);
  auto job = [](std::int64_t player, const std::string& board) {
    return RunJob{board, "challenge", false, player, 100, "inputs", 0, "", "", ""};
  };
  for (const auto& board : kBoards) ASSERT_EQ(store->Enqueue(job(1, board), {}), QueueResult::Queued);
  ASSERT_EQ(store->Enqueue(job(2, kBoards[0]), {}), QueueResult::Queued);
  std::vector<std::int64_t> order;
  // Eight turns for four jobs: a finished job that was handed out again would show up as an extra
  // entry in the order.
  for (int i = 0; i < 8; ++i) {
    auto taken = store->Take("verifier", 1000, 30);
    if (!taken) break;
    order.push_back(taken->player);
    store->Finish(*taken, {100, RunStatus::Verified, "", 0});
  }
  // Player 2 queued last but comes second, ahead of the two runs player 1 still has waiting.
  EXPECT_EQ(order, (std::vector<std::int64_t>{1, 2, 1, 1}));
  EXPECT_EQ(store->QueueSize(), 0u);
}

// Each TEST_P above runs once per storage backend, so both must keep the same queue rules.
INSTANTIATE_TEST_SUITE_P(Backends, RunQueue, ::testing::Values("sqlite", "redis"), BackendName);

}  // namespace
}  // namespace kestrova::services::testing
