/*
 * Implements the debug options and offers them as developer console commands. One table of cars
 * drives both the single-car commands and AddAllCars, and the cars go through the game manager's
 * scan path instead of being written into the profile here. The second half, TrunkDebug, shows or
 * hides five groups of tagged scene objects according to switches in DebugOptions, remembering the
 * last applied state to notice changes.
 */
#include "game/debug/debug_actions.h"

#include <filesystem>

#include "game/core/developer_console.h"
#include "game/core/game_manager.h"
#include "game/core/player_data.h"
#include "game/debug/debug_options.h"
#include "game/driving/player_car_controller.h"
#include "platform/console.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/native_services.h"
#include "platform/vehicle.h"

namespace kestrova {

namespace {
// Ties a console command to a car and the method that adds it. `id` must equal the code that
// method passes to AddCar, because AddAllCars uses it to test ownership.
struct CarAction {
  const char* command;
  const char* id;
  const char* label;
  void (DebugOptions::*run)();
};

constexpr CarAction kCarActions[] = {
    {"AddQ17CLS", "Q17", "Q17 CLS", &DebugOptions::AddQ17CLS}, {"AddRZ64", "RZ64", "RZ64", &DebugOptions::AddRZ64},
    {"AddDRN", "DRN", "DRN", &DebugOptions::AddDRN},           {"AddQ58", "Q58", "Q58", &DebugOptions::AddQ58},
    {"AddHL5", "HL5", "HL5", &DebugOptions::AddHL5},           {"AddMIRO", "MIRO", "MIRO", &DebugOptions::AddMIRO}};

// Stores and places the car like a scanned one while the garage has a free anchor.
void AddCar(const char* id, const char* label) {
  GameManager* gm = GameManager::instance();
  PlayerData* profile = PlayerData::instance();
  if (!gm || !profile) return;
  // Each owned car counts against one anchor: with three cars and three anchors the call does
  // nothing.
  if (profile->unlockedCars.size() >= gm->carAnchors.size()) return;
  Log::Info(std::string("Adding ") + label);
  // Set first, because the call below is not given the car code.
  gm->carScanned = id;
  gm->ValidateCarScanned(-1);
}

bool Owns(const PlayerData& profile, const std::string& id) {
  for (const CarPlayerValues& car : profile.unlockedCars)
    if (car.carID == id) return true;
  return false;
}
}  // namespace

void DebugOptions::AddQ17CLS() { AddCar("Q17", "Q17 CLS"); }
void DebugOptions::AddRZ64() { AddCar("RZ64", "RZ64"); }
void DebugOptions::AddDRN() { AddCar("DRN", "DRN"); }
void DebugOptions::AddQ58() { AddCar("Q58", "Q58"); }
void DebugOptions::AddHL5() { AddCar("HL5", "HL5"); }
void DebugOptions::AddMIRO() { AddCar("MIRO", "MIRO"); }

// Goes through the table in order and skips cars already owned. The anchor limit in AddCar still
// applies, so when the garage fills up the remaining cars are not added.
void DebugOptions::AddAllCars() {
  for (const CarAction& action : kCarActions) {
    PlayerData* profile = PlayerData::instance();
    if (profile && !Owns(*profile, action.id)) (this->*action.run)();
  }
}

void DebugOptions::GetAllTrophies() {
  GameManager* gm = GameManager::instance();
  PlayerData* profile = PlayerData::instance();
  if (!gm || !profile) return;
  // Counted again from zero, so a repeated call gives the same total instead of adding to it.
  profile->completedChallenges = 0;
  for (const CarDefinition* car : gm->validCarDef) {
    if (!car) continue;
    for (const ChallengeDefinition* challenge : car->challenges) {
      if (!challenge) continue;
      profile->completedChallenges += 1;
      // Inserts the target score only where no result is stored; an existing result is kept.
      profile->challengeScores.try_emplace(challenge->name, challenge->targetScore);
      if (profile->HasKey(challenge->name)) profile->challengeCompletion.push_back(challenge->name);
    }
  }
}

void DebugOptions::ClearSavedData() {
  Log::Info("Clearing every saved preference");
  PlayerPrefs::DeleteAll();
  PlayerPrefs::Save();
  // The cloud store is optional: when it is null or not initialized, only the local data is
  // cleared.
  if (CloudStore* cloud = NativeServices::Current().cloudStore; cloud && cloud->IsInitialized()) {
    Log::Info("Remove all keys");
    cloud->DeleteAll();
  }
  if (PlayerData* profile = PlayerData::instance()) profile->challengeCompletion.clear();
  std::filesystem::path ghosts = std::filesystem::path(Application::persistentDataPath()) / "GhostTimers";
  // The error_code overloads report failures here instead of throwing. An error from exists()
  // counts as no folder and takes the last branch.
  std::error_code error;
  if (std::filesystem::exists(ghosts, error)) {
    Log::Info("Deleting ghosts");
    std::filesystem::remove_all(ghosts, error);
    if (error) Log::Error("The ghosts folder could not be deleted: " + error.message());
  } else {
    Log::Info("Ghosts folder not found.");
  }
}

// Does nothing when there is no active player vehicle or when it has no PlayerCarController.
void DebugOptions::ToggleAutoGas() {
  CarController* car = VehicleSettings::Get().activePlayerVehicle.get();
  if (auto* player = car ? car->gameObject().GetComponent<PlayerCarController>() : nullptr)
    player->autoGas = !player->autoGas;
}

void DebugOptions::ToggleHUD() {
  if (GameObject* dashboard = VehicleSettings::Get().activePlayerCanvas.get())
    dashboard->SetActive(!dashboard->activeSelf());
}

void OfferDebugActions() {
  DeveloperConsole::Offer([](Console& console) {
    DebugOptions& options = DebugOptions::Current();
    auto action = [&](const char* name, const char* help, void (DebugOptions::*run)()) {
      // `run` is captured by value because it is a parameter that ends with the registration, long
      // before the command is typed. `options` refers to the object from Current(), which must
      // outlive the commands.
      console.RegisterCommand({name, help, [&options, run](const std::vector<std::string>&) {
                                 (options.*run)();
                                 return std::string();
                               }});
    };
    for (const CarAction& car : kCarActions)
      action(car.command, (std::string("owns the ") + car.label + " and places it in the garage").c_str(), car.run);
    action("AddAllCars", "owns every car not owned yet", &DebugOptions::AddAllCars);
    action("GetAllTrophies", "every challenge counted and given a best result", &DebugOptions::GetAllTrophies);
    action("ClearSavedData", "deletes the preferences, the account's values and the ghosts",
           &DebugOptions::ClearSavedData);
    action("ToggleAutoGas", "the player car accelerates by itself (toggle)", &DebugOptions::ToggleAutoGas);
    action("ToggleHUD", "shows or hides the race dashboard", &DebugOptions::ToggleHUD);
  });
}

// The order is the group numbering: position i goes with kGroupTags[i], groups_[i] and
// applied_[i], so a change here must be matched there.
std::array<bool, 5> TrunkDebug::Switches() const {
  const DebugOptions& o = DebugOptions::Current();
  return {o.roadsActive, o.extrasActive, o.rocksActive, o.plantsActive, o.sidesActive};
}

void TrunkDebug::Apply(int group, bool shown) {
  // Empty references are skipped, so a group may contain objects that are gone.
  for (const Ref<GameObject>& object : groups_[group])
    if (object) object->SetActive(shown);
}

void TrunkDebug::Start() {
  for (std::size_t i = 0; i < kGroupTags.size(); ++i)
    for (GameObject* object : GameObject::FindGameObjectsWithTag(kGroupTags[i])) groups_[i].emplace_back(object);
  applied_ = Switches();
  // Applies all five once, since Update acts only on differences from applied_.
  for (int i = 0; i < 5; ++i) Apply(i, applied_[i]);
}

// Touches a group only when its switch changed, so an object that other code shows or hides is not
// forced back at each update.
void TrunkDebug::Update() {
  std::array<bool, 5> now = Switches();
  for (int i = 0; i < 5; ++i)
    if (now[i] != applied_[i]) Apply(i, now[i]);
  applied_ = now;
}

}  // namespace kestrova
