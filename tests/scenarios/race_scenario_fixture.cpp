/*
 * Builds a running race game for a test and moves it on frame by frame. The constructor first
 * installs the process-wide parts, such as the data path, preferences and leaderboards, then
 * builds the world, the physics on its engine and the race managers, and runs one frame. Start
 * turns a challenge into a race choice and hands it to the launch, and RunUntil steps the world
 * until the race reaches a state. The destructor puts the shared state back for the next test.
 */
#include "tests/scenarios/race_scenario_fixture.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "game/core/scene_names.h"
#include "game/debug/debug_options.h"
#include "game/streaming/loading.h"
#include "platform/audio.h"
#include "platform/scheduling.h"
#include "platform/vehicle.h"

namespace kestrova::testing {

RaceScenario::RaceScenario(bool playerIsAi, const std::string& dataDir) {
  Application::SetPersistentDataPath(folder_.path().string());
  prefs_ = SqlitePreferenceStore::Open((folder_.path() / "prefs.sqlite").string());
  if (!prefs_) throw std::runtime_error("cannot open the test preference store");
  installedPrefs_.emplace(prefs_.get());
  NativeServices::Install({nullptr, &leaderboards_, nullptr, nullptr, nullptr});
  RecordsResult loaded = LoadGameRecords(std::filesystem::path(KESTROVA_SOURCE_DATA_DIR) / "records");
  if (!loaded.ok()) throw std::runtime_error("shipped records do not load");
  records_ = loaded.records;
  LoadShippedLocalization();
  VehicleSettings::Get().Reset();
  DebugOptions::Current().playerIsAi = playerIsAi;
  world_ = std::make_unique<TestWorld>();
  physics_ = std::make_unique<PhysicsWorld>(world_->engine());
  RegisterRaceContent(world_->engine(), dataDir, *records_);
  world_->scenes().RegisterScene(std::string(scene_names::kGarage), SceneDefinition{nullptr, [](SceneBuild&) {}});
  BuildRaceManagers(*records_).AddComponent<RaceScript>();
  Step(1);
}

// A test may end while paused, so time scale and audio are restored too. The physics goes before
// the world, whose engine it was built on.
RaceScenario::~RaceScenario() {
  Time::SetTimeScale(1);
  AudioListener::SetPause(false);
  physics_.reset();
  world_.reset();
  DebugOptions::Current().playerIsAi = false;
  VehicleSettings::Get().Reset();
  NativeServices::Install({});
  Application::SetPersistentDataPath("");
}

void RaceScenario::Start(const std::string& name) {
  const ChallengeDefinition* challenge = records_->FindChallenge(name);
  if (!challenge) throw std::runtime_error("no challenge " + name);
  StartRace(RaceChoice{challenge, OwnCarOf(*records_, *challenge)});
}

void RaceScenario::Start(const ChallengeDefinition& challenge, const std::string& car) {
  StartRace(RaceChoice{&challenge, records_->FindCar(car)});
}

void RaceScenario::Step(int frames) { world_->Step(frames, Time::fixedDeltaTime()); }

// With a step of 0.02 s, 30 seconds are 1500 counted frames. Frames spent loading are not counted,
// so the two-minute wall limit is what ends a load that hangs. The last line catches a state
// reached on the final step.
bool RaceScenario::RunUntil(RaceSequence state, float seconds) {
  const int frames = static_cast<int>(seconds / Time::fixedDeltaTime());
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  for (int i = 0; i < frames && std::chrono::steady_clock::now() < giveUp;) {
    if (race() && race()->current() == state) return true;
    // Scenes load on worker threads: a busy machine needs more wall time, not more game time,
    // so frames spent waiting for a load do not count.
    if (Loading* loading = Loading::instance(); loading && !loading->operations.empty())
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    else
      ++i;
    Step();
  }
  return race() && race()->current() == state;
}

}  // namespace kestrova::testing
