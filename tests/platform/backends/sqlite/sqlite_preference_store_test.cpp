/*
 * Checks that the SQLite preference store keeps typed values on disk, answers defaults for
 * mismatched or absent keys, and stays usable when its file is damaged or locked. Several tests
 * write through one store, let it go out of scope and open the same path again, so that the
 * answers come from the file and not from the first store's memory. The damage cases share one
 * parameterised test that wrecks the path before the store opens it. The lock test uses a second,
 * raw SQLite connection to make writes fail on demand.
 */
#include "platform/backends/sqlite/sqlite_preference_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/device/files.h"
#include "platform/log.h"
#include "tests/platform/device/temp_folder.h"

namespace kestrova {
namespace {

using testing::TempFolder;

TEST(SqlitePreferenceStore, ValuesSurviveReopenWithTheirTypes) {
  TempFolder folder;
  std::string path = folder / "prefs.sqlite";
  {
    auto store = SqlitePreferenceStore::Open(path);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->SetString("Q17", "OWNED"));
    // The smallest 32-bit int, spelled as a subtraction because 2147483648 by itself does not fit
    // an int.
    EXPECT_TRUE(store->SetInt("Points", -2147483647 - 1));
    EXPECT_TRUE(store->SetFloat("SfxVolume", 0.1f));
    EXPECT_TRUE(store->SetString("naïve \"name\"", "déjà\nvu"));
  }
  auto store = SqlitePreferenceStore::Open(path);
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->movedAsidePath().empty());
  EXPECT_EQ(store->GetString("Q17"), "OWNED");
  EXPECT_EQ(store->GetInt("Points"), -2147483647 - 1);
  EXPECT_EQ(store->GetFloat("SfxVolume"), 0.1f);  // exact: floats go through a double and back
  EXPECT_EQ(store->GetString("naïve \"name\""), "déjà\nvu");
}

TEST(SqlitePreferenceStore, AReadOfAnotherTypeOrAnAbsentKeyAnswersTheDefault) {
  TempFolder folder;
  auto store = SqlitePreferenceStore::Open(folder / "prefs.sqlite");
  ASSERT_TRUE(store);
  // A read of the wrong type does not convert: the stored 3 comes back neither as "3" nor as 3.0,
  // though HasKey still finds the key.
  store->SetInt("ControlMode", 3);
  EXPECT_EQ(store->GetString("ControlMode", "none"), "none");
  EXPECT_EQ(store->GetFloat("ControlMode", 2.5f), 2.5f);
  EXPECT_EQ(store->GetInt("Absent", 7), 7);
  EXPECT_TRUE(store->HasKey("ControlMode"));
  EXPECT_FALSE(store->HasKey("Absent"));

  store->SetString("ControlMode", "tilt");  // another type replaces the value
  EXPECT_EQ(store->GetInt("ControlMode", -1), -1);
  EXPECT_EQ(store->GetString("ControlMode"), "tilt");
}

TEST(SqlitePreferenceStore, KeysAreDataNeverSql) {
  TempFolder folder;
  std::string path = folder / "prefs.sqlite";
  // The quote and parenthesis would end a literal if the key were pasted into an SQL statement,
  // and the value tries the same. The second row, other, shows that the table and its rows
  // survived.
  const std::string key = "x'); DROP TABLE kv; --";
  {
    auto store = SqlitePreferenceStore::Open(path);
    ASSERT_TRUE(store->SetString(key, "'; DELETE FROM kv; --"));
    ASSERT_TRUE(store->SetInt("other", 1));
  }
  auto store = SqlitePreferenceStore::Open(path);
  EXPECT_EQ(store->GetString(key), "'; DELETE FROM kv; --");
  EXPECT_EQ(store->GetInt("other"), 1);
}

TEST(SqlitePreferenceStore, DeleteKeyAndDeleteAllAreDurable) {
  TempFolder folder;
  std::string path = folder / "prefs.sqlite";
  {
    auto store = SqlitePreferenceStore::Open(path);
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    store->SetInt("c", 3);
    EXPECT_TRUE(store->DeleteKey("a"));
    // Deleting an absent key counts as success, so a caller need not ask HasKey first.
    EXPECT_TRUE(store->DeleteKey("never there"));
  }
  {
    auto store = SqlitePreferenceStore::Open(path);
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("b"), 2);
    EXPECT_TRUE(store->DeleteAll());
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_TRUE(store->Save());
  }
  auto store = SqlitePreferenceStore::Open(path);
  EXPECT_FALSE(store->HasKey("b"));
  EXPECT_FALSE(store->HasKey("c"));
}

// A damaged or unreadable file is moved aside, never deleted, and the game gets a fresh store.
struct DamageCase {
  const char* name;
  void (*damage)(const std::string& path);
  // GoogleTest finds this by argument-dependent lookup and prints the case name for a failing
  // parameter instead of its raw bytes.
  friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

void WriteGarbage(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  // A fixed pattern, 11, 84, 157, 230, 47 for i from 0 to 4, so every run sees the same garbage
  // and the file does not begin with SQLite's header text.
  for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 73 + 11) & 0xff));
}

void ClobberPages(const std::string& path) {
  {
    // The inner scope closes the store before the raw edit below. 200 values of 100 bytes make
    // 20,000 bytes of data, more than the 8,000 that get overwritten.
    auto store = SqlitePreferenceStore::Open(path);
    for (int i = 0; i < 200; ++i) store->SetString("key" + std::to_string(i), std::string(100, 'v'));
    store->Save();
  }
  // Keep the 100-byte header (so it still looks like a database) and wreck the pages behind it.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(100);
  for (int i = 0; i < 8000; ++i) file.put(static_cast<char>(0xA5));
  // A leftover write-ahead log could supply intact copies of the wrecked pages. If there is no
  // such file, remove just returns false.
  std::filesystem::remove(path + "-wal");
}

// A folder cannot be opened as a database file, so this case needs the move aside to work on
// folders too.
void FolderInTheWay(const std::string& path) { std::filesystem::create_directory(path); }

class SqlitePreferenceStoreDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(SqlitePreferenceStoreDamage, IsLoggedMovedAsideAndReplaced) {
  TempFolder folder;
  std::string path = folder / "prefs.sqlite";
  GetParam().damage(path);

  LogCapture log;
  auto store = SqlitePreferenceStore::Open(path);
  ASSERT_TRUE(store);
  EXPECT_GE(log.CountAt(LogLevel::Error), 1);
  ASSERT_FALSE(store->movedAsidePath().empty());
  EXPECT_TRUE(Files::Exists(store->movedAsidePath()));
  EXPECT_NE(store->movedAsidePath().find("prefs.sqlite.corrupt-"), std::string::npos);

  EXPECT_EQ(store->GetInt("key0", -1), -1);  // defaults: nothing of the damaged file is trusted
  EXPECT_TRUE(store->SetInt("Points", 40));
  // Close the replacement before opening the path again, so that the second store reads 40 from
  // disk and shows that the fresh file is not itself taken for a damaged one.
  store.reset();
  auto reopened = SqlitePreferenceStore::Open(path);
  EXPECT_TRUE(reopened->movedAsidePath().empty());
  EXPECT_EQ(reopened->GetInt("Points"), 40);
}

// The last argument turns the case name into the test's suffix, so names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SqlitePreferenceStoreDamage,
                         ::testing::Values(DamageCase{"Garbage", WriteGarbage},
                                           DamageCase{"ClobberedPages", ClobberPages},
                                           DamageCase{"FolderInTheWay", FolderInTheWay}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SqlitePreferenceStore, AFolderThatCannotHoldTheFileGivesNoStore) {
  TempFolder folder;
  std::ofstream(folder / "file") << "x";
  LogCapture log;
  // Here "file" is a regular file, so no path can lead through it and there is nowhere to put a
  // fresh database. Open then answers null instead of a replacement store.
  EXPECT_EQ(SqlitePreferenceStore::Open(folder / "file/prefs.sqlite"), nullptr);
  EXPECT_GE(log.CountAt(LogLevel::Error), 1);
}

TEST(SqlitePreferenceStore, AWriteThatFailsIsLoggedReportedUndoneAndSavedByALaterOne) {
  TempFolder folder;
  std::string path = folder / "prefs.sqlite";
  auto store = SqlitePreferenceStore::Open(path);
  ASSERT_TRUE(store->SetInt("Points", 10));

  // Another process holding the write lock makes every write of ours fail.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // Opening the connection takes no lock yet; BEGIN EXCLUSIVE takes it at once instead of waiting
  // for a first write.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  LogCapture log;
  EXPECT_FALSE(store->SetInt("Points", 20));
  EXPECT_FALSE(store->SetString("Car", "Q58"));
  EXPECT_FALSE(store->Save());
  // Memory and disk differ from here on: this store answers 20, while a second store opened on the
  // same path still reads 10.
  EXPECT_EQ(store->GetInt("Points"), 20) << "the game goes on with what the player did";
  EXPECT_FALSE(store->unsavedReason().empty());
  EXPECT_GE(log.CountAt(LogLevel::Error), 1);
  EXPECT_EQ(SqlitePreferenceStore::Open(path)->GetInt("Points"), 10) << "nothing half-written";

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The write of Laps also carries the pending Points and Car to disk, which is why unsavedReason
  // becomes empty and the reopened store finds all three.
  EXPECT_TRUE(store->SetInt("Laps", 3));
  EXPECT_TRUE(store->unsavedReason().empty());
  auto reopened = SqlitePreferenceStore::Open(path);
  EXPECT_EQ(reopened->GetInt("Points"), 20);
  EXPECT_EQ(reopened->GetString("Car"), "Q58");
  EXPECT_EQ(reopened->GetInt("Laps"), 3);
}

}  // namespace
}  // namespace kestrova
