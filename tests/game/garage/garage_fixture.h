#pragma once
// The real garage, headless: a test world, a preference store in a temporary folder, the
// shipped records and localization, the kept managers with the garage's and race's shares, and
// the scene "Garage_Scene". `prefill` writes stored values before the profile loads.

#include <functional>
#include <memory>
#include <optional>

#include "game/core/car_custo.h"
#include "game/core/game_manager.h"
#include "game/core/player_data.h"
#include "game/core/records_loader.h"
#include "game/garage/garage_carousel.h"
#include "game/garage/garage_ui_manager.h"
#include "platform/backends/sqlite/sqlite_preference_store.h"
#include "platform/gestures.h"
#include "tests/game/core/core_fixture.h"
#include "tests/support/test_world.h"

namespace kestrova::testing {

struct GarageOptions {
  std::function<void(PreferenceStore&)> prefill;
  bool load = true;  // load the garage scene and let the selection settle
};

// A returning player with the privacy notice and the challenges' pop-up behind them and 300
// points; the garage is loaded by the test (after it has added physics, for instance).
GarageOptions ReadyToRace();

class GarageGame {
 public:
  explicit GarageGame(GarageOptions options = {});
  ~GarageGame();

  TestWorld& world() { return *world_; }
  const GameRecords& records() const { return *records_; }
  PreferenceStore& prefs() { return *prefs_; }
  GameManager& gm() { return *GameManager::instance(); }
  PlayerData& profile() { return *PlayerData::instance(); }
  GarageUIManager& screen() { return *GarageUIManager::instance(); }
  GarageCarousel& carousel() { return *GarageCarousel::instance(); }
  OrbitController& orbit() { return *GarageCarousel::CameraOrbit(); }

  // Loads the garage and steps until a car is selected and the camera has arrived.
  void LoadGarage();
  // Empties the garage so that the next frame fills it again from the profile.
  void Refill();
  // Steps until the camera's flight is over (the orbit controller is back on).
  void SettleCamera();
  // The carousel index of the anchor `car` stands under, or -1.
  int CarouselIndexOf(const CarCusto& car) const;
  int FillIndexOf(const CarCusto& car) const;
  CarCusto* CarWithId(const std::string& id) const;

 private:
  TempFolder folder_;
  std::unique_ptr<SqlitePreferenceStore> prefs_;
  std::optional<ScopedPreferenceStore> installed_;
  GameRecordsPtr records_;
  std::unique_ptr<TestWorld> world_;
};

}  // namespace kestrova::testing
