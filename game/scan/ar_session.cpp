/*
 * Starts the car scan and tells the player when it can't run. The tracker is given a target
 * database, first from the data folder and then from the package, with a filter on target names. A
 * missing database and a camera failure both end in ShowUnavailable.
 */
#include "game/scan/ar_session.h"

#include "game/core/car_definition.h"
#include "game/core/game_manager.h"
#include "game/core/string_extensions.h"
#include "platform/ar.h"
#include "platform/device.h"
#include "platform/log.h"

namespace kestrova {

namespace {

// Target names must be car codes of the game, exactly: a target "R" is no car.
bool IsCarOfTheGame(const std::string& name) {
  // Without a game manager there is no car list to check against, so every name is accepted.
  GameManager* gm = GameManager::instance();
  if (!gm) return true;
  for (const CarDefinition* car : gm->validCarDef)
    if (car && car->ID == name) return true;
  return false;
}

}  // namespace

void ArSession::Start() {
  if (unavailablePanel) unavailablePanel->SetActive(false);
  ArTracker& tracker = ArTracker::Instance();
  // Subscribed before the tracker starts, so a failure reported during the start isn't missed.
  failed_ = tracker.onCameraUnavailable.Subscribe([this](std::string reason) { ShowUnavailable(reason); });
  bool loaded =
      tracker.LoadDatabase(Application::persistentDataPath() + "/" + kDatabaseFolder, kDatabaseName, IsCarOfTheGame);
  if (!loaded) {
    Log::Warning("No usable target database in the data folder: using the packaged one");
    loaded = tracker.LoadDatabase(Application::dataPath() + "/" + kDatabaseFolder, kDatabaseName, IsCarOfTheGame);
  }
  if (!loaded) {
    ShowUnavailable("no target database");
    return;
  }
  tracker.Start();  // a source that does not open answers through onCameraUnavailable
}

void ArSession::OnDestroy() { ArTracker::Instance().Stop(); }

// The reason goes to the log, while the player sees one localized message for all causes.
void ArSession::ShowUnavailable(const std::string& reason) {
  unavailable_ = true;
  Log::Warning("The scan screen says the camera is unavailable: " + reason);
  if (unavailablePanel) unavailablePanel->SetActive(true);
  if (unavailableText) unavailableText->text = StringExtensions::Localize("CarScan.CameraUnavailable");
}

}  // namespace kestrova
