// Scores posted with their run, verified by the game itself: a genuine run goes on the board
// marked verified and can be downloaded; a tampered, truncated or foreign one does not.

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "services/run_verifier.h"
#include "services/web_pages.h"
#include "services_fixture.h"

namespace kestrova::services::testing {
namespace {

using nlohmann::json;

// The recording command plays KB2_Coast_TimeAttack, and the board is that name with _BE added. The
// two must stay in step, or the genuine run would belong to another challenge and be refused.
constexpr const char* kBoard = "KB2_Coast_TimeAttack_BE";

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened yields an empty string, which GenuineRun passes on as a failed
  // recording.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One genuine run of the time attack, recorded once for the suite by the game itself.
struct Recorded {
  std::string inputs;
  std::int64_t value = 0;
};

const Recorded& GenuineRun() {
  // The static is initialised once, so later tests in this process reuse the recording. A failed
  // one is kept too: the game is not started again, and SetUp fails on the empty inputs in the
  // tests that follow.
  static Recorded run = [] {
    TempFolder folder;
    std::string inputs = folder.File("run.inputs"), result = folder.File("run.json");
    // Profile and config point into the temporary folder to keep the run apart from the user's own
    // files, and DISPLAY is removed so that the game is given no X display.
    std::string command = "env -u DISPLAY KESTROVA_PROFILE_DIR=" + folder.File("profile") +
                          " KESTROVA_CONFIG_DIR=" + folder.File("config") + " " + KESTROVA_GAME +
                          " race --challenge KB2_Coast_TimeAttack --player-ai --no-save --record-inputs " + inputs +
                          " --json " + result + " >/dev/null 2>&1";
    Recorded recorded;
    if (std::system(command.c_str()) != 0) return recorded;
    recorded.inputs = ReadFile(inputs);
    // With exceptions turned off, bad JSON gives a discarded value that is not an object, and the
    // recorded value stays 0.
    json line = json::parse(ReadFile(result), nullptr, false);
    if (line.is_object()) recorded.value = PostedValue(line.value("score", 0.0), false);
    return recorded;
  }();
  return run;
}

// Replaces step `index` (0 = the first step line) of an inputs file.
std::string WithStep(const std::string& inputs, std::size_t index, const std::string& step) {
  std::istringstream lines(inputs);
  std::string out, line;
  for (std::size_t n = 0; std::getline(lines, line); ++n) out += (n == 7 + index ? step : line) + "\n";
  return out;
}

class RunVerificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Recorded& run = GenuineRun();
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on inputs
    // that are not empty.
    ASSERT_FALSE(run.inputs.empty()) << "the game did not record a run";
    settings_.leaderboards = {{kBoard, ScoreOrder::LowerIsBetter},
                              {"KB2_Circuit_TopSpeed_BE", ScoreOrder::HigherIsBetter}};
    settings_.speedBoards = {"KB2_Circuit_TopSpeed_BE"};
    settings_.database = folder_.File("services.db");
    settings_.gamePath = KESTROVA_GAME;
    // Has to equal the version in the recording's "game 0.1.0" line. The tests that rewrite that
    // line depend on the mismatch.
    settings_.gameVersion = "0.1.0";
    settings_.verifiers = 3;
    settings_.verifierMemoryMb = 0;  // the sanitized test build of the game maps terabytes of shadow memory
  }
  // Kept apart from SetUp so that a test can change settings_, such as verifyRuns, before the Api
  // is built from them.
  void Start() {
    storage_ = std::make_unique<SqliteStorage>(settings_.database);
    api_ = std::make_unique<Api>(*storage_, settings_, geo_);
  }

  Answer Call(const std::string& method, const std::string& path, const json& body, const std::string& token) {
    ApiRequest request;
    request.method = method;
    request.path = path;
    // A null body becomes an empty string, because dump() would send the text "null".
    request.body = body.is_null() ? "" : body.dump();
    request.peer = "127.0.0.1";
    request.authorization = "Bearer " + token;
    ApiResponse response = api_->Handle(request);
    // Parsing throws on an answer that is not JSON, which is why the tests fetch the HTML pages
    // through api_->Handle directly.
    return {response.status, json::parse(response.body)};
  }
  std::string SignIn(const std::string& device) {
    ApiRequest request{"POST", "/v1/sign-in", {}, "", "", "127.0.0.1", json{{"device", device}}.dump()};
    return json::parse(api_->Handle(request).body).value("token", "");
  }
  Answer Post(const std::string& token, std::int64_t value, const json& run, const std::string& board = kBoard) {
    json body = {{"value", value}};
    // A null run leaves the key out altogether, which is how a score without a run is posted.
    if (!run.is_null()) body["run"] = run;
    return Call("POST", "/v1/leaderboards/" + board + "/scores", body, token);
  }
  // The run's state once the verifier is done with it.
  json Settled(const std::string& token) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    for (;;) {
      json run = Call("GET", std::string("/v1/leaderboards/") + kBoard + "/me", nullptr, token).body["run"];
      // Ends when there is no run or its status has left "pending". After 3 minutes the run is
      // returned still pending, so the caller's check of the status fails and the test does not
      // hang.
      if (run.is_null() || run["status"] != "pending" || std::chrono::steady_clock::now() > deadline) return run;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  TempFolder folder_;
  ServerSettings settings_;
  GeoLookup geo_{"", ""};
  // Members are destroyed in reverse order, so api_ goes before the storage it was built on. Keep
  // these two in this order.
  std::unique_ptr<Storage> storage_;
  std::unique_ptr<Api> api_;
};

TEST_F(RunVerificationTest, AGenuineRunIsVerifiedAndTamperedOnesAreRejected) {
  Start();
  const Recorded& run = GenuineRun();
  // Each post gets a player of its own, so Settled can read the three verdicts separately by
  // token.
  std::string genuine = SignIn("genuine"), faster = SignIn("faster"), changed = SignIn("changed");
  for (const auto& token : {genuine, faster, changed}) ASSERT_FALSE(token.empty());
  auto answer = Post(genuine, run.value, run.inputs);
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.body["status"], "pending");  // answered before the simulation
  // The same inputs with a value 50 lower. Lower is better on this board, so the claim is faster
  // than what the inputs play out to.
  EXPECT_EQ(Post(faster, run.value - 50, run.inputs).body["status"], "pending");
  // Here the value is the true one but a single step differs, so playing the inputs must no longer
  // bear the value out.
  EXPECT_EQ(Post(changed, run.value, WithStep(run.inputs, 2000, "0 1 1 0 0")).body["status"], "pending");

  json verdict = Settled(genuine);
  EXPECT_EQ(verdict["status"], "verified") << verdict;
  json slower = Settled(faster);
  EXPECT_EQ(slower["status"], "rejected") << slower;
  EXPECT_NE(slower.value("reason", "").find("not the posted"), std::string::npos) << slower;
  EXPECT_EQ(Settled(changed)["status"], "rejected");

  // Only the verified run is on the board, and its inputs come back as posted.
  auto board = Call("GET", std::string("/v1/leaderboards/") + kBoard + "/top", nullptr, genuine).body;
  auto top = board["scores"];
  ASSERT_EQ(top.size(), 1u) << top;
  EXPECT_EQ(top[0]["value"], run.value);
  EXPECT_EQ(top[0]["verified"], true) << "the game offers to race it";
  EXPECT_EQ(board["run"]["status"], "verified") << "the player's own state comes with the page";
  EXPECT_EQ(Call("GET", std::string("/v1/leaderboards/") + kBoard + "/top", nullptr, faster).body["run"]["status"],
            "rejected");
  std::string id = top[0]["player"];
  // The player called faster asks for the run, which shows that a verified run can be downloaded
  // by someone other than its owner.
  auto download = Call("GET", std::string("/v1/leaderboards/") + kBoard + "/runs/" + id, nullptr, faster);
  ASSERT_EQ(download.status, 200);
  EXPECT_EQ(download.body["inputs"], run.inputs);
  EXPECT_EQ(Call("GET", std::string("/v1/leaderboards/") + kBoard + "/runs/999", nullptr, faster).status, 404);
  ApiRequest page{"GET", std::string("/leaderboards/") + kBoard, {}, "", "", "127.0.0.1", ""};
  EXPECT_NE(api_->Handle(page).body.find("title=\"verified run\""), std::string::npos);
}

TEST_F(RunVerificationTest, RunsThatCannotBeTrustedAreRefusedOrMarked) {
  Start();
  const Recorded& run = GenuineRun();
  std::string token = SignIn("player");
  // Refused at once: a truncated file, another challenge's board, another car, not a string.
  std::string truncated = run.inputs.substr(0, run.inputs.size() / 2);
  EXPECT_EQ(Post(token, run.value, truncated).status, 422);
  EXPECT_EQ(Post(token, 200, run.inputs, "KB2_Circuit_TopSpeed_BE").status, 422);
  std::string otherCar = run.inputs;
  // Both texts have 7 characters, so only the car's name changes. If the inputs held no "car KB2",
  // find would return npos and replace would throw.
  otherCar.replace(otherCar.find("car KB2"), 7, "car HL5");
  EXPECT_EQ(Post(token, run.value, otherCar).status, 422);
  // A run that is not a string makes the request itself malformed and gets 400, while a string
  // with unfit contents gets 422.
  EXPECT_EQ(Post(token, run.value, json{{"steps", 1}}).status, 400);
  // None of the refused posts may leave a score behind.
  EXPECT_TRUE(Call("GET", std::string("/v1/leaderboards/") + kBoard + "/top", nullptr, token).body["scores"].empty());

  // Another game version: kept, on the board unverified, and said so.
  std::string older = run.inputs;
  older.replace(older.find("game 0.1.0"), 10, "game 0.0.9");
  auto answer = Post(token, run.value, older);
  EXPECT_EQ(answer.body["status"], "unverifiable") << answer.body;
  EXPECT_EQ(Settled(token)["status"], "unverifiable");
  EXPECT_EQ(Call("GET", std::string("/v1/leaderboards/") + kBoard + "/me", nullptr, token).body["player"]["value"],
            run.value);
  auto top = Call("GET", std::string("/v1/leaderboards/") + kBoard + "/top", nullptr, token).body["scores"];
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0]["verified"], false) << "nobody is offered a run that was not checked";
  ApiRequest page{"GET", std::string("/leaderboards/") + kBoard, {}, "", "", "127.0.0.1", ""};
  EXPECT_EQ(api_->Handle(page).body.find("title=\"verified run\""), std::string::npos);
}

TEST_F(RunVerificationTest, RequiredRefusesScoresWithoutRuns) {
  settings_.verifyRuns = "required";
  Start();
  std::string token = SignIn("player");
  EXPECT_EQ(Post(token, 9000, nullptr).status, 422);
  std::string older = GenuineRun().inputs;
  older.replace(older.find("game 0.1.0"), 10, "game 0.0.9");
  EXPECT_EQ(Post(token, GenuineRun().value, older).body["status"], "unverifiable");
  // Kept, but a board that requires runs shows only verified ones.
  EXPECT_TRUE(Call("GET", std::string("/v1/leaderboards/") + kBoard + "/top", nullptr, token).body["scores"].empty());
}

TEST_F(RunVerificationTest, WithVerificationOffTheRunIsIgnoredAndTheScoreTaken) {
  settings_.verifyRuns = "off";
  Start();
  std::string token = SignIn("player");
  auto answer = Post(token, GenuineRun().value, GenuineRun().inputs);
  ASSERT_EQ(answer.status, 200) << answer.body;
  // There is no verdict to wait for, so the answer to the post already says whether the score
  // improved.
  EXPECT_EQ(answer.body["improved"], true);
  auto top = Call("GET", std::string("/v1/leaderboards/") + kBoard + "/top", nullptr, token).body["scores"];
  ASSERT_EQ(top.size(), 1u);
  // The key is absent, not false. False marks a score whose run was kept but not checked, as in
  // the test with another game version.
  EXPECT_FALSE(top[0].contains("verified"));
}

TEST_F(RunVerificationTest, AGameThatHangsIsStoppedByItsCpuLimit) {
  std::string script = folder_.File("hang.sh");
  // The temporary stream closes when the statement ends, so the script is complete before it is
  // run. The colon is a shell builtin, so the loop burns CPU time and never sleeps.
  std::ofstream(script) << "#!/bin/sh\nwhile :; do :; done\n";
  ::chmod(script.c_str(), 0700);
  VerifierLimits limits{script, 1, 256, 30, folder_.File("")};
  auto start = std::chrono::steady_clock::now();
  Verdict verdict = VerifyRun(limits, {kBoard, "KB2_Coast_TimeAttack", false, 1, 100, GenuineRun().inputs});
  EXPECT_EQ(verdict.status, RunStatus::Rejected);
  EXPECT_NE(verdict.reason.find("CPU time"), std::string::npos) << verdict.reason;
  // The script does not end by itself, so a return within 20 seconds shows that the verifier
  // stopped it, and the reason text tells which limit did.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
}  // namespace kestrova::services::testing
