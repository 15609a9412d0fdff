#pragma once
// A whole game for race scenarios, headless and deterministic: a profile in a temporary
// folder, the shipped records and localization, physics, the track and loading scenes, the
// kept managers with the race's share and the script that taps the loading screen. The garage
// scene is an empty stand-in, so that the return from a race can be seen.

#include <memory>
#include <optional>
#include <string>

#include "game/race/race_launch.h"
#include "game/race/race_sequence_manager.h"
#include "game/scenes/race/race_session.h"
#include "platform/physics.h"
#include "tests/game/core/core_fixture.h"

namespace kestrova::testing {

class RaceScenario {
 public:
  // `dataDir` holds the track data (the shipped data by default).
  explicit RaceScenario(bool playerIsAi = true, const std::string& dataDir = KESTROVA_SOURCE_DATA_DIR);
  ~RaceScenario();

  TestWorld& world() { return *world_; }
  const GameRecords& records() const { return *records_; }
  RecordingLeaderboards& leaderboards() { return leaderboards_; }
  RaceSequenceManager* race() const { return RaceSequenceManager::instance(); }
  RaceLaunch& launch() const { return *RaceLaunch::instance(); }

  // Selects the challenge with its own car and starts the launch from the garage.
  void Start(const std::string& challenge);
  // The same with a challenge of the test's own (it must outlive the race), with `car`.
  void Start(const ChallengeDefinition& challenge, const std::string& car);
  // Steps fixed frames until the state is reached; false if it was not within `seconds`.
  bool RunUntil(RaceSequence state, float seconds);
  void Step(int frames = 1);

 private:
  TempFolder folder_;
  std::unique_ptr<SqlitePreferenceStore> prefs_;
  std::optional<ScopedPreferenceStore> installedPrefs_;
  RecordingLeaderboards leaderboards_;
  GameRecordsPtr records_;
  std::unique_ptr<TestWorld> world_;
  std::unique_ptr<PhysicsWorld> physics_;
};

}  // namespace kestrova::testing
