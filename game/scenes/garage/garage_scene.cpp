/*
 * Registers the garage scene as a build function for the scene manager, and installs the test by
 * which the car paint code learns that a race session exists. A build makes the hall first, then
 * the camera, the pop-up templates, the pop-up layer and last the interface. The builders pass
 * nothing to each other here; they put their objects straight into the scene.
 */
#include "game/scenes/garage/garage_scene.h"

#include "game/core/car_custo.h"
#include "game/core/scene_names.h"
#include "game/core/string_extensions.h"
#include "game/core/template_catalog.h"
#include "game/garage/car_picker.h"
#include "game/garage/popup_panel.h"
#include "game/race/race_sequence_manager.h"
#include "game/scenes/garage/garage_screen.h"
#include "game/scenes/garage/garage_showroom.h"
#include "game/startup/splash_screen.h"
#include "game/startup/startup_popups.h"
#include "platform/gestures.h"
#include "platform/rendering.h"

namespace kestrova {

namespace {
void BuildCamera() {
  GameObject* camera = GameObject::Create("Main Camera");
  camera->tag = "MainCamera";
  camera->transform().SetPosition(kEntranceCameraPosition);
  // The view direction is target minus position, here (0, -3.6, 15), so the camera starts facing
  // into the hall and slightly down.
  camera->transform().SetRotation(Quaternion::LookRotation(kEntranceLookAt - kEntranceCameraPosition));
  auto* cam = camera->AddComponent<Camera>();
  cam->fieldOfView = 55;
  cam->nearClipPlane = 0.1f;
  cam->farClipPlane = 200;
  auto* orbit = camera->AddComponent<OrbitController>();
  // Far enough that the flights' closest point still shows the whole car.
  orbit->minDistance = 6.2f;
  orbit->maxDistance = 12;
  camera->AddComponent<GarageCarPicker>();
}

// The scan's pop-up from the garage, unless the scan registered its own.
void RegisterGaragePopups() {
  RegisterStartupPopups();
  // The lookup comes first so that a template already in the catalog is kept. The texts are
  // localized at this point, so they carry the language in use when the scene is built.
  if (!TemplateCatalog::Find(std::string(PopupController::kTemplateFolder) + "CarScanPopup"))
    RegisterSimplePopup("CarScanPopup", {.title = StringExtensions::Localize("Popup.CarScanPopup.Title"),
                                         .text = StringExtensions::Localize("Popup.CarScanPopup.Text"),
                                         .confirm = StringExtensions::Localize("Popup.CarScanPopup.Confirm"),
                                         .cancel = StringExtensions::Localize("Popup.CarScanPopup.Cancel")});
}
}  // namespace

void RegisterGarageScene(SceneManager& scenes) {
  // Cars wear their race paints while a race session runs.
  CarCusto::raceSessionExists = [] { return RaceSequenceManager::instance() != nullptr; };
  SceneDefinition def;
  def.build = [](SceneBuild&) {
    BuildShowroom();
    BuildCamera();
    RegisterGaragePopups();
    EnsurePopupLayer();
    BuildGarageScreen();
  };
  scenes.RegisterScene(std::string(scene_names::kGarage), std::move(def));
}

}  // namespace kestrova
