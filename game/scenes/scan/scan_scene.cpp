/*
 * Assembles the car scan screen in code: an AR camera, the layered canvases, and an image target
 * with a hidden model for each car given. The AR camera renders the cars into a texture with a
 * clear background, which is laid over the camera picture and under the interface. CarScanManager
 * is the hub: the builder fills its widget fields, the buttons call it, and BuildTargets appends
 * the models to its list, so it has to exist before them. RegisterScanScene wraps all this as a
 * loadable scene.
 */
#include "game/scenes/scan/scan_scene.h"

#include "game/core/game_manager.h"
#include "game/core/scene_names.h"
#include "game/core/string_extensions.h"
#include "game/core/template_catalog.h"
#include "game/garage/popup_controller.h"
#include "game/garage/ui_kit.h"
#include "game/scan/ar_session.h"
#include "game/scan/camera_focus.h"
#include "game/scan/car_scan_anim.h"
#include "game/scan/car_scan_manager.h"
#include "game/scan/car_scan_popup.h"
#include "game/scan/custom_trackable_event_handler.h"
#include "game/scan/scan_camera_view.h"
#include "game/scenes/models/car_model.h"
#include "game/scenes/scan/scan_car_style.h"
#include "platform/ar.h"
#include "platform/input.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace kestrova {

namespace {

using garage_ui::Place;

constexpr int kGaugeSegments = 5;
constexpr float kCarLengthOnTarget = 0.6f;  // share of the printed width the car covers

ui::RawImage* FullScreenPicture(GameObject* parent, const std::string& name) {
  GameObject* object = ui::CreateUIObject(name, parent);
  ui::RectOf(*object).Stretch();
  ui::RectOf(*object).sizeDelta = {0, 0};
  return object->AddComponent<ui::RawImage>();
}

// The car that dissolves in on its target: the car's scan template when one is registered,
// else its procedural model. Its materials are its own, so the dissolve touches no other car.
GameObject* BuildScanCar(const CarDefinition& car, float printedWidth) {
  GameObject* model = nullptr;
  if (const Prefab* scanPrefab = TemplateCatalog::Find(car.scanPrefab)) model = Instantiate(*scanPrefab);
  models::CarStyle style = ScanCarStyle(car);
  if (!model) model = models::BuildCarModel(car.ID, style, car.ID + " Scan");
  for (MeshRenderer* renderer : model->GetComponentsInChildren<MeshRenderer>(true))
    for (MaterialPtr& m : renderer->materials)
      if (m) m = std::make_shared<Material>(*m);
  // Lengthways along the picture, as the car is printed on it.
  float length = style.length;
  // The real body is measured when there is one, since a registered scan template need not match
  // the style's length; the style's figure is only the fallback.
  if (auto* visual = model->GetComponentInChildren<models::CarVisual>())
    if (visual->body() && visual->body()->mesh) length = visual->body()->mesh->bounds().size().z;
  // Fits the car to the print: on a target 0.21 wide, a car 4.2 long gets 0.6 * 0.21 / 4.2 = 0.03
  // and ends up 0.126 long, 60 percent of the width. `length` must not be zero.
  float scale = kCarLengthOnTarget * printedWidth / length;
  model->transform().SetLocalScale({scale, scale, scale});
  // The model's length runs along z; the quarter turn lays it along the target's x axis.
  model->transform().SetLocalRotation(Quaternion::Euler(0, -90, 0));
  model->AddComponent<CarScanAnim>();
  return model;
}

// Null entries are skipped without a placeholder, so an index into the manager's carModels need
// not match the index in `cars`.
void BuildTargets(const std::vector<const CarDefinition*>& cars, CarScanManager& manager) {
  for (const CarDefinition* car : cars) {
    if (!car) continue;
    GameObject* target = GameObject::Create(car->ID);
    auto* behaviour = target->AddComponent<ImageTargetBehaviour>();
    // The car's ID is both the trackable name and the key looked up in the tracker's database, so
    // it must equal the name of the printed target.
    behaviour->TrackableName = car->ID;
    const ImageTarget* printed =
        ArTracker::Instance().database() ? ArTracker::Instance().database()->Find(car->ID) : nullptr;
    // Without a database, or without an entry for this car, a width of 0.21 is assumed so that the
    // model still gets a usable scale.
    GameObject* model = BuildScanCar(*car, printed ? printed->printedWidth : 0.21f);
    model->transform().SetParent(&target->transform(), false);
    model->SetActive(false);
    auto* handler = target->AddComponent<CustomTrackableEventHandler>();
    handler->scanFeedback = model;
    handler->mTrackableBehaviour = behaviour;
    manager.carModels.push_back(model);
  }
}

Camera* BuildArCamera() {
  GameObject* eye = GameObject::Create("ARCamera");
  eye->tag = "MainCamera";
  auto* camera = eye->AddComponent<Camera>();
  // The cars are only centimetres long here, so the near plane has to be close, or they would be
  // cut away when the device is held near the print.
  camera->nearClipPlane = 0.01f;
  camera->farClipPlane = 20;
  camera->clearFlags = CameraClearFlags::SolidColor;
  camera->backgroundColor = {0, 0, 0, 0};  // clear where no car is, so the picture shows
  // The size is taken once, when the scene is built. The floor of 64 keeps the texture usable when
  // the screen reports zero or a tiny size.
  camera->targetTexture =
      std::make_shared<RenderTexture>(std::max(64, Input::screenWidth()), std::max(64, Input::screenHeight()));
  eye->AddComponent<CameraFocus>();
  GameObject* sun = GameObject::Create("Scan Light");
  sun->transform().SetRotation(Quaternion::Euler(50, -30, 0));
  sun->AddComponent<Light>()->shadows = LightShadows::None;
  return camera;
}

ui::Button* TextButton(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                       const std::string& label, const std::string& sprite = "button") {
  GameObject* object = Place(parent, name, anchor, position, size);
  return garage_ui::AddButton(*object, label, 22, sprite);
}

}  // namespace

CarScanManager* BuildScanScene(const std::vector<const CarDefinition*>& cars) {
  Camera* camera = BuildArCamera();

  // Taps reach the interface (this screen's and the pop-up layer's) through the scene's own
  // event system.
  GameObject::Create("EventSystem")->AddComponent<ui::EventSystem>();

  // The canvases are stacked by sorting order: the pictures at -20, the scan interface at 0 and
  // photo mode at 5. Within this one the camera picture is created before the car layer so that
  // the cars are drawn over it.
  ui::Canvas* back = ui::CreateCanvas("ScanBackground", -20);
  auto* view = camera->gameObject().AddComponent<ScanCameraView>();
  view->arCamera = camera;
  view->background = FullScreenPicture(&back->gameObject(), "CameraPicture");
  view->background->color = Color::black();  // until the first frame comes
  view->carLayer = FullScreenPicture(&back->gameObject(), "CarLayer");
  view->carLayer->texture = camera->targetTexture;

  ui::Canvas* canvas = ui::CreateCanvas("ScanCanvas", 0);
  GameObject* screen = &canvas->gameObject();
  auto* manager = screen->AddComponent<CarScanManager>();

  GameObject* hint = Place(screen, "PreScanText", {0.5f, 1}, {0, -24}, {900, 90});
  garage_ui::AddPanel(*hint);
  garage_ui::AddLabel(hint, "Text", StringExtensions::Localize("CarScan.Instructions"), 26);
  manager->preScanText = hint;

  GameObject* preview = Place(screen, "CarPreview", {0.5f, 0.5f}, {0, 0}, {360, 180});
  manager->carPreview = garage_ui::AddIcon(*preview, "car_side", Color{1, 1, 1, 0.55f});

  GameObject* feedback = Place(screen, "ScanningFeedback", {0.5f, 0}, {0, 40}, {620, 110});
  manager->colorsToChangeWhenScanned.push_back(garage_ui::AddPanel(*feedback));
  GameObject* segments = Place(feedback, "FullGauge", {0.5f, 0.5f}, {-50, 0}, {440, 44});
  // Each segment takes 88 units, 84 of its own and a margin of 2 on both sides, so five fill the
  // parent's 440 and the last runs from 354 to 438. They start hidden, matching the 0% text.
  for (int i = 0; i < kGaugeSegments; ++i) {
    GameObject* segment = Place(segments, "Segment" + std::to_string(i + 1), {0, 0.5f}, {i * 88.0f + 2, 0}, {84, 40});
    segment->AddComponent<ui::Image>()->color = garage_ui::kAccent;
    segment->SetActive(false);
  }
  manager->fullGaugeParent = segments;
  GameObject* percent = Place(feedback, "Percentage", {1, 0.5f}, {-16, 0}, {110, 60});
  manager->percentageText = garage_ui::AddText(*percent, "0%", 34, ui::TextAnchor::MiddleRight);
  feedback->SetActive(false);
  manager->scanningFeedback = feedback;

  // The button listeners hold a Ref and test it before calling, so a press that finds no manager
  // does nothing.
  Ref<CarScanManager> self(manager);
  TextButton(screen, "BackButton", {0, 1}, {24, -24}, {160, 64}, StringExtensions::Localize("Common.Back"))
      ->onClick.AddListener([self] {
        if (self) self->CloseScanMode();
      });
  TextButton(screen, "CantScanButton", {0, 0}, {24, 24}, {300, 64}, StringExtensions::Localize("CarScan.CantScan"))
      ->onClick.AddListener([self] {
        if (self) self->PressCantScan();
      });
  GameObject* debugLine = Place(screen, "DebugScanState", {1, 0}, {-20, 20}, {420, 30});
  manager->debugScanStateText =
      garage_ui::AddText(*debugLine, "", 16, ui::TextAnchor::LowerRight, garage_ui::kMutedInk);

  // Said when the camera cannot be used; the way on is the garage.
  GameObject* unavailable = Place(screen, "CameraUnavailable", {0.5f, 0.5f}, {0, 0}, {700, 260});
  garage_ui::AddPanel(*unavailable);
  GameObject* why = Place(unavailable, "Text", {0.5f, 1}, {0, -24}, {640, 130});
  ui::Text* unavailableText = garage_ui::AddText(*why, "", 26, ui::TextAnchor::MiddleCenter);
  TextButton(unavailable, "GarageButton", {0.5f, 0}, {0, 24}, {260, 64}, StringExtensions::Localize("GarageUI.Garage"),
             "button_accent")
      ->onClick.AddListener([self] {
        if (self) self->CloseScanMode();
      });
  auto* session = camera->gameObject().AddComponent<ArSession>();
  session->unavailablePanel = unavailable;
  session->unavailableText = unavailableText;

  ui::Canvas* photo = ui::CreateCanvas("PhotoModeCanvas", 5);
  GameObject* photoRoot = &photo->gameObject();
  GameObject* photoHint = Place(photoRoot, "Hint", {0.5f, 1}, {0, -24}, {900, 80});
  garage_ui::AddPanel(*photoHint);
  garage_ui::AddLabel(photoHint, "Text", StringExtensions::Localize("CarScan.PhotoHint"), 26);
  TextButton(photoRoot, "ShutterButton", {0.5f, 0}, {0, 36}, {300, 80}, StringExtensions::Localize("CarScan.TakePhoto"),
             "button_accent")
      ->onClick.AddListener([self] {
        if (self) self->TakePicture();
      });
  TextButton(photoRoot, "CloseButton", {0, 1}, {24, -24}, {160, 64}, StringExtensions::Localize("Common.Back"))
      ->onClick.AddListener([self] {
        if (self) self->ClosePhotoMode();
      });
  // Switching off the root hides the hint and both buttons together; the manager gets this root as
  // its handle on photo mode.
  photoRoot->SetActive(false);
  manager->photoModeCanvas = photoRoot;

  BuildTargets(cars, *manager);
  // Needed here as well as in RegisterScanScene, because BuildScanScene can also be called
  // directly with a list of cars. For the registered scene it therefore runs again at each build.
  RegisterScanPopups();
  EnsurePopupLayer();
  return manager;
}

void RegisterScanScene(SceneManager& scenes) {
  RegisterScanPopups();
  SceneDefinition def;
  // The car list is read when the scene is built, not when it is registered, so it reflects the
  // game manager's cars at that moment. Without a game manager the screen still builds, but with
  // no targets.
  def.build = [](SceneBuild&) {
    GameManager* gm = GameManager::instance();
    BuildScanScene(gm ? gm->validCarDef : std::vector<const CarDefinition*>{});
  };
  scenes.RegisterScene(std::string(scene_names::kCarScan), std::move(def));
}

}  // namespace kestrova
