/*
 * Exercises the file-backed leaderboards and the local sign-in, giving each test an empty folder
 * that is removed afterwards. Page and Report run the main thread's pending work after each
 * request, so callbacks queued there have finished before a result is checked. Tests switch users
 * by assigning the Player's public field while the boards stay open. Building a second object over
 * the same folder shows what was really saved to disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/backends/local/local_game_services.h"
#include "platform/backends/local/local_leaderboards.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/threads/main_thread.h"

namespace kestrova {
namespace {

// An account under the test's control: assigning `player` changes the user without a sign-in, and
// an empty id counts as signed out. An empty string passed to `done` means success.
class Player : public GameServices {
 public:
  LocalPlayer player;
  void SignIn(Done done) override { done(""); }
  bool IsSignedIn() const override { return !player.id.empty(); }
  const LocalPlayer& GetLocalPlayer() const override { return player; }
  void SetAlias(const std::string&, Done done) override { done(""); }
};

class LocalServices : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run in parallel processes out of each
    // other's folders.
    folder_ =
        std::filesystem::temp_directory_path() / ("kestrova-local-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The boards consult `p` again on later calls, so it must outlive them. The lookup decides which
  // ids exist and which way they sort; nullopt makes an id unknown, which a page reports as "no
  // such leaderboard".
  std::unique_ptr<LocalLeaderboards> Boards(const Player& p) {
    return std::make_unique<LocalLeaderboards>(
        p,
        [](const std::string& id) -> std::optional<ScoreOrder> {
          if (id == "Lap_BE") return ScoreOrder::LowerIsBetter;
          if (id == "Speed_BE") return ScoreOrder::HigherIsBetter;
          return std::nullopt;
        },
        folder_.string());
  }
  ScorePage Page(Leaderboards& boards, const std::string& id, LeaderboardPage page, int count) {
    ScorePage got;
    boards.LoadScores(id, page, count, [&](const ScorePage& p) { got = p; });
    // The callback writes to the local `got` by reference, so it has to run before this method
    // returns.
    MainThread::RunPending();
    return got;
  }
  void Report(Leaderboards& boards, const std::string& id, std::int64_t value) {
    // The empty callback discards the outcome; tests judge a report by the page they load next.
    boards.ReportScore(id, value, "", {});
    MainThread::RunPending();
  }
  std::filesystem::path folder_;
};

TEST_F(LocalServices, KeepsEachPlayersBestInTheBoardsOrder) {
  Player p;
  auto boards = Boards(p);
  // On the lap board Ann's 8000 stands against the slower 9000 and is then replaced by 7000,
  // giving Bob 7000, Ann 7000, Cat 7500. On the speed board her later 240 doesn't replace 250,
  // which stays behind Bob's 251.
  struct Step {
    const char* player;
    const char* board;
    std::int64_t value;
  } steps[] = {{"ann", "Lap_BE", 8000}, {"bob", "Lap_BE", 7000},  {"ann", "Lap_BE", 9000},  {"ann", "Lap_BE", 7000},
               {"cat", "Lap_BE", 7500}, {"ann", "Speed_BE", 250}, {"bob", "Speed_BE", 251}, {"ann", "Speed_BE", 240}};
  for (const Step& s : steps) {
    p.player = {s.player, std::string("Alias ") + s.player};
    Report(*boards, s.board, s.value);
  }
  ScorePage lap = Page(*boards, "Lap_BE", LeaderboardPage::Top, 100);
  ASSERT_EQ(lap.scores.size(), 3u);
  // Ann reached 7000 after Bob did: the earlier report ranks first.
  EXPECT_EQ(lap.scores[0].playerId, "bob");
  EXPECT_EQ(lap.scores[1].playerId, "ann");
  // Equal values don't share a rank: Ann's 7000 is second although it matches Bob's.
  EXPECT_EQ(lap.scores[1].rank, 2);
  EXPECT_EQ(lap.scores[2].playerId, "cat");
  ScorePage speed = Page(*boards, "Speed_BE", LeaderboardPage::Top, 100);
  ASSERT_EQ(speed.scores.size(), 2u);
  EXPECT_EQ(speed.scores[0].value, 251);
  EXPECT_EQ(speed.scores[1].value, 250);
  ASSERT_TRUE(speed.localUserScore);  // "ann" is the local player now
  EXPECT_EQ(speed.localUserScore->rank, 2);

  // The first boards are still open here, so the three scores must have been written as they were
  // reported, not on closing.
  auto reopened = Boards(p);
  EXPECT_EQ(Page(*reopened, "Lap_BE", LeaderboardPage::Top, 100).scores.size(), 3u);
  // Ann is second, so a one-row page centred on her must skip Bob, whom a one-row top page would
  // return.
  ScorePage own = Page(*reopened, "Lap_BE", LeaderboardPage::CenteredOnPlayer, 1);
  ASSERT_EQ(own.scores.size(), 1u);
  EXPECT_EQ(own.scores[0].playerId, "ann");
  EXPECT_EQ(Page(*reopened, "Nope_BE", LeaderboardPage::Top, 10).error, "no such leaderboard");
}

TEST_F(LocalServices, HiddenPlayersAreSeenOnlyByThemselves) {
  Player p;
  auto boards = Boards(p);
  p.player = {"ann", "Ann"};
  Report(*boards, "Lap_BE", 7000);
  // Hiding applies to the current player, Ann, so it must come before the switch to Bob.
  boards->SetHidden(true, {});
  MainThread::RunPending();
  EXPECT_EQ(Page(*boards, "Lap_BE", LeaderboardPage::Top, 100).scores.size(), 1u);
  p.player = {"bob", "Bob"};
  Report(*boards, "Lap_BE", 8000);
  ScorePage seenByBob = Page(*boards, "Lap_BE", LeaderboardPage::Top, 100);
  ASSERT_EQ(seenByBob.scores.size(), 1u);
  EXPECT_EQ(seenByBob.scores[0].playerId, "bob");
  // Ann's hidden 7000 beats Bob's 8000, yet he ranks first: hidden entries are left out before
  // ranks are counted, so no gap gives them away.
  EXPECT_EQ(seenByBob.scores[0].rank, 1);
}

TEST_F(LocalServices, ADamagedFileIsMovedAsideAndTheBoardsStartEmpty) {
  Player p;
  p.player = {"ann", "Ann"};
  const std::string path = (folder_ / "local_leaderboards.json").string();
  // The cases go from text that doesn't parse, through valid JSON of the wrong shape, to numbers
  // that don't fit. 18446744073709551615 is the largest unsigned 64-bit value, beyond the signed
  // range, while the sequence 9223372036854775807 does fit but leaves no higher number for the
  // next report.
  const struct {
    const char* name;
    std::string text;  // empty: a folder in the file's place
  } cases[] = {
      {"truncated", R"({"format":1,"boards":[1)"},
      {"format of the wrong type", R"({"format":"1","boards":{}})"},
      {"boards of the wrong type", R"({"format":1,"boards":[]})"},
      {"an entry of the wrong shape", R"({"format":1,"boards":{"Lap_BE":[{"player":7}]}})"},
      {"a board that is no list", R"({"format":1,"boards":{"Lap_BE":5}})"},
      {"hidden of the wrong type", R"({"format":1,"boards":{},"hidden":{"ann":"yes"}})"},
      {"a fractional score past 64 bits",
       R"({"format":1,"boards":{"Lap_BE":[{"player":"b","alias":"Bo","value":1.5e300,"sequence":0}]}})"},
      {"a whole score past 64 bits",
       R"({"format":1,"boards":{"Lap_BE":[{"player":"b","alias":"Bo","value":18446744073709551615,"sequence":0}]}})"},
      {"the last sequence",
       R"({"format":1,"boards":{"Lap_BE":[{"player":"b","alias":"Bo","value":5,"sequence":9223372036854775807}]}})"},
      {"random bytes", std::string("\x01\xff{\x00", 4)},
      {"a folder", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting each case from an empty folder keeps files set aside by earlier cases out of the
    // count below.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    if (c.text.empty())
      std::filesystem::create_directory(path);
    else
      ASSERT_TRUE(Files::WriteAllText(path, c.text));
    // The capture must exist before the boards, because the file is read, and the complaint
    // logged, while they are being constructed.
    LogCapture log;
    auto boards = Boards(p);
    EXPECT_TRUE(log.Contains("unreadable"));
    EXPECT_TRUE(Page(*boards, "Lap_BE", LeaderboardPage::Top, 100).scores.empty());
    Report(*boards, "Lap_BE", 7000);
    // Fresh boards read the new score from disk, which proves that the damaged file, or the folder
    // in its place, no longer blocks saving.
    EXPECT_EQ(Page(*Boards(p), "Lap_BE", LeaderboardPage::Top, 100).scores.size(), 1u);
    int aside = 0;
    for (auto& e : std::filesystem::directory_iterator(folder_))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos) ++aside;
    // Exactly one means that the good file written afterwards wasn't moved aside when it was
    // reopened.
    EXPECT_EQ(aside, 1);
  }
}

TEST_F(LocalServices, TheLocalPlayerKeepsAValidAlias) {
  Application::SetPersistentDataPath(folder_.string());
  LocalGameServices services(folder_.string());
  // A starting value other than "" tells a successful sign-in from a callback that never ran.
  std::string error = "unset";
  services.SignIn([&](const std::string& e) { error = e; });
  MainThread::RunPending();
  EXPECT_EQ(error, "");
  ASSERT_TRUE(services.IsSignedIn());
  EXPECT_FALSE(services.GetLocalPlayer().id.empty());
  // Rejected in turn: nothing, only blanks, a control character, and 39 characters.
  for (const char* bad : {"", "   ", "tab\there", "a-very-long-alias-of-more-than-32-chars"}) {
    services.SetAlias(bad, [&](const std::string& e) { error = e; });
    MainThread::RunPending();
    EXPECT_EQ(error, "invalid alias") << bad;
  }
  services.SetAlias("Zoë", [&](const std::string& e) { error = e; });
  MainThread::RunPending();
  EXPECT_EQ(error, "");
  // A second service on the same folder can know the alias only from disk, and the rejected names
  // must not have replaced it.
  LocalGameServices again(folder_.string());
  again.SignIn({});
  MainThread::RunPending();
  EXPECT_EQ(again.GetLocalPlayer().alias, "Zoë");
}

}  // namespace
}  // namespace kestrova
