/*
 * Checks the online client from sign-in to posted score, with a scripted server in memory and a
 * temporary folder on disk. A request is answered at once, but its callback waits in the main
 * thread's queue until the test drains it, so each test decides when answers arrive. Scores that
 * cannot be delivered go to a file-backed list of pending reports, which tests read again through
 * a second object, as after a restart. The token file and damaged lists of pending scores are
 * checked on the real file system.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "platform/backends/services/file_token_store.h"
#include "platform/backends/services/online_game_services.h"
#include "platform/backends/services/online_leaderboards.h"
#include "platform/backends/services/score_outbox.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/threads/main_thread.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// A server that is up or down as the test says, answering the calls the client makes.
class ScriptedServer : public WebClient {
 public:
  // The server starts out down, so a test that needs it has to switch it on before the first
  // request.
  bool up = false;
  bool takesRuns = true;            // an older server refuses bodies with a run (413)
  std::vector<std::string> posted;  // "board=value" of every score the server took

  // The answer is worked out now and delivered later. Changing up after the call does not alter an
  // answer already on its way, and posted grows before the client hears of it.
  void Send(WebRequest request, Done done) override {
    WebResponse response = Answer(request);
    MainThread::Post([done, response] { done(response); });
  }
  WebResponse SendBlocking(const WebRequest& request) override { return Answer(request); }

 private:
  WebResponse Answer(const WebRequest& r) {
    WebResponse out;
    // An outage is an error text with the status left as it was, unlike a refusal, which has a
    // status of its own.
    if (!up) {
      out.error = "cannot connect";
      return out;
    }
    out.status = 200;
    std::string path = r.url.substr(r.url.find("/v1"));
    if (path == "/v1/sign-in") {
      out.body = R"({"token":"t0k3n","player":{"id":"p1","alias":"Ann"}})";
    } else if (path == "/v1/leaderboards") {
      out.body = R"({"leaderboards":[{"id":"Lap_BE"}]})";
    } else if (path.find("/scores") != std::string::npos) {
      auto body = nlohmann::json::parse(r.body);
      if (body.contains("run") && !takesRuns) {
        // Returns before the score is recorded, so a refused body leaves no entry in posted.
        out.status = 413;
        out.body = R"({"error":"the request body is too large"})";
        return out;
      }
      // "/v1/leaderboards/" is 17 characters long, so the board name lies between there and
      // "/scores". A value of 8100 for Lap_BE with a run is recorded as "Lap_BE=8100+run".
      posted.push_back(path.substr(17, path.find("/scores") - 17) + "=" + std::to_string(body["value"].get<long>()) +
                       (body.contains("run") ? "+run" : ""));
      out.body = "{}";
    } else {
      out.status = 404;
      out.body = R"({"error":"not found"})";
    }
    return out;
  }
};

class ServicesClient : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs side by side out of each other's files.
    folder_ = fs::temp_directory_path() / ("kestrova-client-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Drops callbacks left in the queue by an earlier test, which could refer to objects that no
    // longer exist.
    MainThread::Clear();
  }
  void TearDown() override { fs::remove_all(folder_); }
  void Drain() {
    // A callback may send another request, whose answer is queued in turn. Twenty rounds let such
    // chains run out.
    for (int i = 0; i < 20; ++i) MainThread::RunPending();
  }
  fs::path folder_;
};

TEST_F(ServicesClient, TheTokenFileIsTheOwnersAloneAndAReadableOneIsDropped) {
  FileTokenStore tokens(folder_.string());
  EXPECT_EQ(tokens.Load(), "");
  tokens.Save("secret-token");
  struct stat info {};
  ASSERT_EQ(::stat(tokens.path().c_str(), &info), 0);
  // The mask leaves only the permission bits: read and write for the owner, nothing for group and
  // others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // A second store has nothing in memory, so this reads the token from the file.
  EXPECT_EQ(FileTokenStore(folder_.string()).Load(), "secret-token");
  ::chmod(tokens.path().c_str(), 0644);
  LogCapture log;
  // Once others may read the file, the token counts as lost: Load returns nothing and removes the
  // file.
  EXPECT_EQ(tokens.Load(), "");
  EXPECT_FALSE(fs::exists(tokens.path()));
  for (const LogEntry& e : log.Entries()) EXPECT_EQ(e.message.find("secret-token"), std::string::npos);
}

TEST_F(ServicesClient, ReportsMadeOfflineArePostedOnceTheServerAnswers) {
  ScriptedServer server;
  FileTokenStore tokens(folder_.string());
  ServicesSession session("http://services.test", server, tokens, "device-1");
  OnlineGameServices games(session, {1, 0.01});
  ScoreOutbox outbox(folder_.string());
  OnlineLeaderboards boards(games, &outbox);

  LogCapture log;
  std::string error;
  games.SignIn([&](const std::string& e) { error = e; });
  Drain();
  EXPECT_EQ(error, "offline");
  boards.ReportScore("Lap_BE", 8345, "", {});  // not signed in: kept
  games.SignIn([](const std::string&) {});
  Drain();
  EXPECT_EQ(outbox.pending().size(), 1u);
  EXPECT_EQ(log.Count("cannot connect"), 1);  // one line for the outage, not one per request

  server.up = true;
  games.SignIn([&](const std::string& e) { error = e; });
  Drain();
  ASSERT_EQ(error, "");
  boards.ReportScore("Lap_BE", 8200, "", {});
  Drain();
  server.up = false;  // the server goes away mid-session
  boards.ReportScore("Lap_BE", 8100, "kestrova-inputs 1\n", {});
  Drain();
  // The reports 8345 and 8100. Neither signing in nor the successful report of 8200 sent the older
  // one; it waits for PostPending.
  EXPECT_EQ(outbox.pending().size(), 2u);
  EXPECT_EQ(ScoreOutbox(folder_.string()).pending().size(), 2u);  // kept across a restart too
  EXPECT_EQ(ScoreOutbox(folder_.string()).pending().back().run, "kestrova-inputs 1\n");

  server.up = true;
  boards.PostPending();
  boards.PostPending();  // a second call while posting sends nothing twice
  Drain();
  boards.PostPending();
  Drain();
  // 8200 went out directly while the server was up, and the kept reports follow in the order they
  // were made.
  EXPECT_EQ(server.posted, (std::vector<std::string>{"Lap_BE=8200", "Lap_BE=8345", "Lap_BE=8100+run"}))
      << "a kept report goes out with its run";
  EXPECT_TRUE(outbox.pending().empty());
  EXPECT_TRUE(ScoreOutbox(folder_.string()).pending().empty());
  EXPECT_EQ(log.Count("cannot connect"), 2);  // and one for the second outage
}

// Scores that never reached the server are the player's: a damaged list is set aside, never
// overwritten, and the reports that are whole in it stay pending.
TEST_F(ServicesClient, ADamagedListOfPendingScoresIsSetAsideAndItsWholeReportsKept) {
  const std::string whole = R"({"id":"Lap_BE","value":8345},{"id":"Top_BE","value":170})";
  const struct {
    const char* name;
    // A std::string and not a C string, because the random bytes include a zero, at which a C
    // string would end.
    std::string text;
    std::size_t kept;
  } cases[] = {
      {"cut mid-report", "[" + whole + R"(,{"id":"Lap_BE","va)", 2}, {"cut after a report", "[" + whole, 2},
      {"not a list", R"({"id":"Lap_BE","value":8345})", 0},          {"empty", "", 0},
      {"random bytes", std::string("\x93\x00\xffz[", 5), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an empty folder, or the files set aside by earlier cases would be
    // counted again below.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const std::string path = (folder_ / "pending_scores.json").string();
    ASSERT_TRUE(Files::WriteAllText(path, c.text));
    LogCapture log;
    // The list is read on construction, so the damaged file has to be in place before this line.
    ScoreOutbox outbox(folder_.string());
    EXPECT_EQ(outbox.pending().size(), c.kept);
    EXPECT_EQ(log.Count("set aside"), 1);
    int setAside = 0;
    for (const auto& entry : fs::directory_iterator(folder_))
      if (entry.path().filename().string().rfind("pending_scores.json.corrupt-", 0) == 0) {
        ++setAside;
        EXPECT_EQ(Files::ReadAllText(entry.path().string()).text, c.text) << "kept as it was";
      }
    EXPECT_EQ(setAside, 1);
    outbox.Add("Lap_BE", 8000, "");
    // The new report is saved next to the rescued ones, read back from disk: 2 + 1 = 3 for the cut
    // lists, 0 + 1 = 1 for the others.
    EXPECT_EQ(ScoreOutbox(folder_.string()).pending().size(), c.kept + 1);
  }
}

TEST_F(ServicesClient, AServerThatTakesNoRunsStillGetsTheScore) {
  ScriptedServer server;
  server.up = true;
  server.takesRuns = false;
  FileTokenStore tokens(folder_.string());
  ServicesSession session("http://services.test", server, tokens, "device-1");
  OnlineGameServices games(session, {1, 0.01});
  // No outbox is given here, so the score can only arrive by being sent again without its run.
  OnlineLeaderboards boards(games);
  games.SignIn([](const std::string&) {});
  Drain();
  // Empty until the callback runs, so comparing it with "" also proves that the callback was
  // called.
  std::optional<std::string> error;
  boards.ReportScore("Lap_BE", 8345, "kestrova-inputs 1\n", [&](const std::string& e) { error = e; });
  Drain();
  EXPECT_EQ(error, "");
  EXPECT_EQ(server.posted, (std::vector<std::string>{"Lap_BE=8345"}));
}

TEST_F(ServicesClient, ARefusedReportIsNotKept) {
  ScriptedServer server;
  server.up = true;
  FileTokenStore tokens(folder_.string());
  ServicesSession session("http://services.test", server, tokens, "device-1");
  OnlineGameServices games(session, {1, 0.01});
  ScoreOutbox outbox(folder_.string());
  // The outbox is passed in, so a report that was kept would show up in pending().
  OnlineLeaderboards boards(games, &outbox);
  games.SignIn([](const std::string&) {});
  Drain();
  boards.ReportScore("Nope_BE/x", 1, "", {});  // the server answers 404
  Drain();
  EXPECT_TRUE(outbox.pending().empty());
}

}  // namespace
}  // namespace kestrova
