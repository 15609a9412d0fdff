#pragma once
// A headless game for the core tests: a test world, a real SQLite preference store in a
// temporary folder, optional test cloud store and leaderboards, the shipped localization table
// and records, and the persistent objects of the start-up scene built the way the scene
// authors them (fields set before Awake).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/core/game_manager.h"
#include "game/core/player_data.h"
#include "game/core/records_loader.h"
#include "platform/backends/sqlite/sqlite_preference_store.h"
#include "platform/backends/testing/test_cloud_store.h"
#include "platform/device.h"
#include "platform/native_services.h"
#include "tests/support/test_world.h"

namespace kestrova::testing {

// Leaderboards that record what is reported and answer at once.
class RecordingLeaderboards : public Leaderboards {
 public:
  struct Report {
    std::string id;
    std::int64_t value;
    std::string run;
  };
  std::vector<Report> reports;

  bool HasLeaderboard(const std::string&) const override { return true; }
  void ReportScore(const std::string& id, std::int64_t value, const std::string& run, ReportDone done) override {
    reports.push_back({id, value, run});
    if (done) done("");
  }
  void LoadScores(const std::string&, LeaderboardPage, int, PageDone done) override {
    if (done) done(ScorePage{});
  }
  void LoadRun(const std::string& id, const std::string& playerId, RunDone done) override {
    if (done) done("", "no runs here");
  }
  void SetHidden(bool, ReportDone done) override {
    if (done) done("");
  }
};

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct CoreOptions {
  bool withCloud = false;
  TestCloudOptions cloud;
  std::function<void(TestCloudStore&)> prefillCloud;
  std::function<void(PreferenceStore&)> prefillDevice;
  bool startProfile = true;  // step one frame so that the profile's Start (Load) runs
};

class CoreGame {
 public:
  explicit CoreGame(CoreOptions options = {});
  ~CoreGame();

  TestWorld& world() { return *world_; }
  PreferenceStore& prefs() { return *prefs_; }
  TestCloudStore* cloud() { return cloud_.get(); }
  RecordingLeaderboards& leaderboards() { return leaderboards_; }
  const GameRecords& records() const { return *records_; }
  GameManager& gm() { return *GameManager::instance(); }
  PlayerData& profile() { return *PlayerData::instance(); }
  const ChallengeDefinition& Challenge(const std::string& name) const;
  // Garage anchors made for the game manager (its carAnchors, in the same order).
  std::vector<GameObject*> anchors;

  // Reopens the profile as a new launch would: a fresh engine on the same stores.
  void Relaunch();

 private:
  void Build();

  CoreOptions options_;
  TempFolder folder_;
  std::unique_ptr<SqlitePreferenceStore> prefs_;
  std::optional<ScopedPreferenceStore> installedPrefs_;
  std::unique_ptr<TestCloudStore> cloud_;
  RecordingLeaderboards leaderboards_;
  GameRecordsPtr records_;
  std::unique_ptr<TestWorld> world_;
};

// Loads the shipped localization table once per process.
void LoadShippedLocalization();

}  // namespace kestrova::testing
