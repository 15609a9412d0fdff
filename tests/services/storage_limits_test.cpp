// Limits the storage keeps inside its writes, and tokens that outlive their players' visits.

#include <ctime>
#include <thread>
#include <vector>

#include "services/sqlite_connection.h"
#include "services/token_purger.h"
#include "services_fixture.h"

namespace kestrova::services::testing {
namespace {

class StorageLimits : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    UseBackend(GetParam(), folder_, settings_);
    if (IsSkipped()) return;
    storage_ = MakeStorage(settings_);
  }
  TempFolder folder_;
  ServerSettings settings_;
  std::unique_ptr<Storage> storage_;
};

// Starts 10 keys below the limit of 1000 and lets 64 threads each add a different one, so exactly
// 10 may succeed. Counting and writing must be one step in the storage: if they were separate,
// several threads could each see 999 keys and all store theirs.
TEST_P(StorageLimits, ConcurrentNewCloudKeysCannotPassTheLimitTogether) {
  std::int64_t player = storage_->SignIn("device", "P", "token", 0, 10).id;
  for (int i = 0; i < 990; ++i) storage_->SetCloudValue(player, "key" + std::to_string(i), std::int64_t{i}, 1000);
  std::atomic<int> stored{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 64; ++t) {
    // t is captured by value because the loop changes it while earlier threads are still reading
    // theirs.
    threads.emplace_back([&, t] {
      if (storage_->SetCloudValue(player, "new" + std::to_string(t), std::int64_t{t}, 1000)) ++stored;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(stored.load(), 10);
  EXPECT_EQ(storage_->CloudValueCount(player), 1000u);
  // The player is at the limit here, so this passes only if the limit applies to new keys and not
  // to overwrites. The value also changes type from integer to double, and std::get would throw if
  // the old type had stayed.
  EXPECT_TRUE(storage_->SetCloudValue(player, "key5", 3.5, 1000));  // a known key still changes
  EXPECT_EQ(std::get<double>(storage_->GetCloudValues(player).at("key5")), 3.5);
}

TEST_P(StorageLimits, ExpiredTokensArePurgedWithoutTheirPlayersSigningIn) {
  const std::int64_t now = std::time(nullptr);  // Redis expires keys by its own clock
  for (int i = 0; i < 5; ++i) {
    storage_->SignIn("gone-" + std::to_string(i), "P", "old-" + std::to_string(i), now - 100, now - 1);
  }
  storage_->SignIn("here", "P", "live", now, now + 100);
  std::size_t purged = storage_->PurgeExpiredTokens(now);
  if (GetParam() == "sqlite") {
    EXPECT_EQ(purged, 5u);  // Redis expires its keys by itself
  }
  // The question is asked as of now - 50, when a token expiring at now - 1 would still have been
  // valid. It can only fail because the token is gone, not because of a date check.
  EXPECT_FALSE(storage_->PlayerForToken("old-0", now - 50));
  EXPECT_TRUE(storage_->PlayerForToken("live", now));
}

// Two clocks are at work: the purger's one-second interval runs in real time, while the fixed now
// handed to it decides which tokens count as expired.
TEST(TokenPurger, DeletesExpiredTokensOnItsTimer) {
  TempFolder folder;
  SqliteStorage storage(folder.File("purge.db"));
  const std::int64_t now = 1'000'000;
  for (int i = 0; i < 3; ++i) storage.SignIn("gone-" + std::to_string(i), "P", "old-" + std::to_string(i), 0, now - 1);
  std::FILE* logFile = std::tmpfile();
  {
    EventLog log(logFile);
    TokenPurger purger(storage, std::chrono::seconds(1), log, [now] { return now; });
    // 2.5 seconds leaves room for more than one interval, so a slow start does not fail the test.
    // At the end of the scope the purger is destroyed before the log it was given, and both are
    // gone before the file is read back.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  }
  EXPECT_EQ(storage.PurgeExpiredTokens(now), 0u);  // the timer took them already
  std::rewind(logFile);
  char line[512] = "";
  ASSERT_TRUE(std::fgets(line, sizeof line, logFile));
  // Only the first line is read, so the purge that removed all 3 tokens must be the first thing
  // logged.
  EXPECT_NE(std::string(line).find("\"count\":3"), std::string::npos) << line;
  std::fclose(logFile);
}

INSTANTIATE_TEST_SUITE_P(Backends, StorageLimits, ::testing::Values("sqlite", "redis"), BackendName);

// Builds a token table that has no column for the order of sign-ins, then opens it with today's
// storage. The braces close the raw connection before the storage opens the same file.
TEST(SqliteFiles, TokensOfFilesFromBeforeTokenOrderingStayValid) {
  TempFolder folder;
  std::string path = folder.File("old.db");
  {
    SqliteConnection db(path);
    db.Execute(
        "CREATE TABLE players(id INTEGER PRIMARY KEY, device TEXT NOT NULL UNIQUE, alias TEXT NOT NULL,"
        " hidden INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE tokens(hash TEXT PRIMARY KEY, player INTEGER NOT NULL, expires INTEGER NOT NULL) WITHOUT ROWID;"
        "INSERT INTO players(id, device, alias) VALUES(1, 'dev', 'Old');"
        "INSERT INTO tokens VALUES('kept', 1, 5000), ('dropped', 1, 4000);");
  }
  SqliteStorage storage(path);
  ASSERT_TRUE(storage.PlayerForToken("kept", 100));
  storage.SignIn(SignInRecord{"dev", "", "New", "fresh", 100, 6000, 2});
  // The old tokens count as older than any new one; of them, one is kept.
  int valid = 0;
  // Adds up the survivors instead of naming one, so the test holds whichever of the two old tokens
  // stays. Together with "fresh" that makes two valid tokens, matching the 2 that ends the sign-in
  // record.
  for (const char* token : {"kept", "dropped"}) valid += storage.PlayerForToken(token, 100).has_value();
  EXPECT_EQ(valid, 1);
  EXPECT_EQ(storage.PlayerForToken("fresh", 100)->playerId, 1);
}

// The score table here has no date column, and the one old row must still be listed next to a row
// that has a date.
TEST(SqliteFiles, ScoresOfFilesFromBeforeReportDatesStayReadable) {
  TempFolder folder;
  std::string path = folder.File("old.db");
  {
    SqliteConnection db(path);
    db.Execute(
        "CREATE TABLE players(id INTEGER PRIMARY KEY, device TEXT NOT NULL UNIQUE, alias TEXT NOT NULL,"
        " hidden INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE scores(board TEXT NOT NULL, player INTEGER NOT NULL, value INTEGER NOT NULL,"
        " sort_key INTEGER NOT NULL, seq INTEGER NOT NULL, hidden INTEGER NOT NULL,"
        " PRIMARY KEY(board, player)) WITHOUT ROWID;"
        "INSERT INTO players(id, device, alias) VALUES(1, 'a', 'Old'), (2, 'b', 'New');"
        "INSERT INTO scores VALUES('Race_BE', 1, 8000, 8000, 1, 0);");
  }
  SqliteStorage storage(path);
  // 7000 beats the old 8000 because lower is better, so the dated row comes first and the old one
  // second.
  storage.ReportScore("Race_BE", ScoreOrder::LowerIsBetter, 2, 7000, 1'800'000'000);
  auto top = storage.Top("Race_BE", ScoreOrder::LowerIsBetter, 10);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].reportedAt, 1'800'000'000);
  EXPECT_EQ(top[1].alias, "Old");
  // A row without a date reads as 0, the value that DateText turns into "-" on the web page.
  EXPECT_EQ(top[1].reportedAt, 0);
}

}  // namespace
}  // namespace kestrova::services::testing
