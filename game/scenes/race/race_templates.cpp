/*
 * Describes the objects a race creates by name as builder functions in the template catalog, then
 * gives the managers object the race's share. Each car gets a drivable template, a ghost and a rev
 * counter, while the intro-camera rig and the two speed traps serve all cars.
 * RegisterRaceTemplates must run before AddRaceToManagers, which finds the shared templates by
 * name and skips without a message those it does not find. The per-car builders hold bare pointers
 * to the car definitions, so the records must outlive the templates.
 */
#include "game/scenes/race/race_templates.h"

#include "game/core/car_custo.h"
#include "game/core/game_manager.h"
#include "game/core/template_catalog.h"
#include "game/driving/car_drivers.h"
#include "game/driving/hud_widgets.h"
#include "game/garage/ui_kit.h"
#include "game/ghost/ghost_player.h"
#include "game/race/race_cameras.h"
#include "game/race/race_launch.h"
#include "game/race/race_sequence_manager.h"
#include "game/scenes/models/car_model.h"
#include "game/scenes/models/model_materials.h"
#include "game/scenes/models/shapes.h"
#include "game/scenes/sandbox/sandbox_driver.h"
#include "platform/animator.h"
#include "platform/rendering.h"
#include "platform/vehicle.h"
#include "platform/vehicle/car_factory.h"

namespace kestrova {

namespace {
models::CarStyle StyleOf(const CarDefinition& car) {
  models::CarStyle style;
  if (!car.carPaints.empty()) style.paint = car.carPaints.front().uiColor;
  return style;
}

GameObject* AddModel(GameObject& root, const CarDefinition& car, const std::string& name) {
  GameObject* model = models::BuildCarModel(car.ID, StyleOf(car), name);
  model->transform().SetParent(&root.transform(), false);
  return model;
}

// The car parts, the visual sync and the drivers sit on the root, while CarCusto sits on the model
// below it. Its mesh is set only if the model has a CarVisual.
void DriveTemplate(const CarDefinition* car) {
  TemplateCatalog::Register(Prefab(car->drivePrefab, [car](GameObject& root) {
    VehicleTuning tuning = TuningForCar(car->ID);
    AddCarParts(root, tuning);
    GameObject* model = AddModel(root, *car, car->ID + " Model");
    root.AddComponent<CarVisualSync>();
    auto* custo = model->AddComponent<CarCusto>();
    custo->carDefRef = car;
    custo->materialID = 0;
    if (auto* visual = model->GetComponent<models::CarVisual>()) custo->mesh = visual->body();
    AddCarDrivers(root);
  }));
}

// Unlike the driving template, a ghost gets no car parts, tuning or drivers; its root carries
// GhostPlayer instead.
void GhostTemplate(const CarDefinition* car) {
  TemplateCatalog::Register(Prefab(car->ghostPrefab, [car](GameObject& root) {
    root.tag = "Ghost";
    GameObject* model = AddModel(root, *car, car->ID + " Ghost Model");
    models::ApplyGhostLook(*model);
    auto* custo = model->AddComponent<CarCusto>();
    custo->carDefRef = car;
    custo->pilotType = PilotType::ghost;
    root.AddComponent<GhostPlayer>();
  }));
}

// A round dial with a needle, the engine speed under it and slots for the speed and gear.
void TachometerTemplate(const CarDefinition* car) {
  TemplateCatalog::Register(Prefab(car->tachometer, [car](GameObject& root) {
    ui::RectTransform& rt = ui::RectOf(root);
    rt.Stretch();
    auto* needle = root.AddComponent<NeedleRotation>();
    GameObject* dial = garage_ui::Place(&root, "Dial", {0.5f, 0.5f}, {}, {220, 220});
    dial->AddComponent<ui::Image>()->color = {0.04f, 0.05f, 0.07f, 0.78f};
    GameObject* hand = garage_ui::Place(dial, "Needle", {0.5f, 0.5f}, {}, {6, 96});
    // The pivot at the bottom middle puts the hand's foot on the dial's centre, so it turns about
    // its base. At 96 long it stays inside the dial's radius of 110.
    ui::RectOf(*hand).pivot = {0.5f, 0.0f};
    hand->AddComponent<ui::Image>()->color = {0.98f, 0.3f, 0.12f, 1};
    needle->needle = hand;
    GameObject* rpm = garage_ui::Place(dial, "RPM", {0.5f, 1.0f}, {0, -24}, {200, 28});
    needle->rpm = garage_ui::AddText(*rpm, "", 18, ui::TextAnchor::MiddleCenter, garage_ui::kMutedInk);
    needle->KMHPos = garage_ui::Place(dial, "KMHPos", {0.5f, 0.5f}, {0, -40}, {150, 56});
    needle->GearPos = garage_ui::Place(dial, "GearPos", {0.5f, 0.5f}, {0, 40}, {60, 40});
    GameObject* unit = garage_ui::Place(dial, "Unit", {0.5f, 0.5f}, {0, -78}, {120, 22});
    needle->KMHtext = garage_ui::AddText(*unit, "km/h", 16, ui::TextAnchor::MiddleCenter, garage_ui::kMutedInk);
    // The dial spans the car's own engine, idle to the limiter.
    const VehicleTuning tuning = TuningForCar(car->ID);
    needle->minEngineRotation = tuning.idleRpm;
    needle->maxEngineRotation = tuning.maxRpm;
  }));
}

// Two posts and a beam with the radar box, 14 m across; the origin is the right-hand post's
// foot, as the speed-trap placement expects (it moves the copy 7 m to the right).
Prefab SpeedTrap(const char* name, Color colour) {
  // The shape extends to negative x from the origin: once a copy is moved 7 m to the right, the
  // posts at -14 and 0 stand at -7 and 7, with the beam centred between them.
  return Prefab(name, [colour](GameObject& root) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Speed trap";
    models::AppendBox(*mesh, {-14, 3, 0}, {0.2f, 3, 0.2f}, colour);
    models::AppendBox(*mesh, {0, 3, 0}, {0.2f, 3, 0.2f}, colour);
    models::AppendBox(*mesh, {-7, 6.1f, 0}, {7.2f, 0.25f, 0.3f}, colour);
    models::AppendBox(*mesh, {-7, 5.5f, 0}, {0.6f, 0.35f, 0.4f}, Color{0.1f, 0.1f, 0.12f, 1});
    root.AddComponent<MeshRenderer>(mesh, models::VertexColorMaterial());
  });
}

// The rig the chase camera follows during the countdown: one turn round the start, then the
// intro state ends and the player's view comes back.
Prefab CinematicRig() {
  return Prefab(kCinematicCameraTemplate, [](GameObject& root) {
    GameObject* arm = GameObject::Create("Cinematic Camera");
    arm->transform().SetParent(&root.transform(), false);
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Intro";
    AnimationCurve x, y, z, yaw;
    const float length = 4.5f;
    // Seven keys, one every 0.75 s, swing the camera from 200 to 40 degrees while it closes in
    // from 14 to 8 and sinks from 6 to 2.4. Key 3, for instance, falls at 2.25 s, at 120 degrees,
    // 11 out and 4.2 high.
    for (int i = 0; i <= 6; ++i) {
      const float t = length * static_cast<float>(i) / 6.0f;
      const float a = Mathf::Deg2Rad * (200.0f - 160.0f * static_cast<float>(i) / 6.0f);
      x.AddKey(t, std::sin(a) * (14.0f - i));
      y.AddKey(t, 6.0f - 0.6f * static_cast<float>(i));
      z.AddKey(t, std::cos(a) * (14.0f - i));
      // The camera stands in direction `a` from the centre, so adding 180 degrees makes it look
      // back there. The yaw runs from 380 down to 220 without wrapping at 360, which would make
      // the interpolation spin the view round.
      yaw.AddKey(t, 180.0f + Mathf::Rad2Deg * a);
    }
    clip->SetCurve("localPosition", x, y, z);
    clip->SetCurve("localEulerAngles", AnimationCurve::Constant(0, length, 18), yaw,
                   AnimationCurve::Constant(0, length, 0));
    auto* animator = arm->AddComponent<Animator>();
    AnimatorController controller;
    controller.AddParameter("EndRace", AnimatorParameterType::Trigger);
    AnimatorState& intro = controller.AddState("Intro", clip);
    intro.AddBehaviour<CinematicIntroBehaviour>();
    controller.AddState("Idle");
    // The intro plays to its end and then rests in Idle, which has no clip. EndRace leads to Outro
    // from any state, so it also works while the intro is still running.
    controller.AddTransition("Intro", "Idle").ExitTime(1);
    controller.AddState("Outro");
    controller.AddAnyStateTransition("Outro").When("EndRace");
    animator->SetController(std::move(controller));
    animator->BindTransform();
    // The rig hands its arm to the active player camera as it is built, so that camera must
    // already exist; otherwise the rig is created but no camera is told of it.
    if (ChaseCamera* camera = VehicleSettings::Get().activePlayerCamera.get()) camera->cinematicCamera = arm;
  });
}
}  // namespace

void RegisterRaceTemplates(const GameRecords& records) {
  for (const auto& car : records.cars) {
    DriveTemplate(car.get());
    GhostTemplate(car.get());
    TachometerTemplate(car.get());
  }
  TemplateCatalog::Register(CinematicRig());
  TemplateCatalog::Register(SpeedTrap(kSpeedTrapCircuitTemplate, Color{0.85f, 0.85f, 0.82f, 1}));
  TemplateCatalog::Register(SpeedTrap(kSpeedTrapRoadTemplate, Color{0.95f, 0.7f, 0.1f, 1}));
}

void AddRaceToManagers(GameObject& managers) {
  managers.AddComponent<RaceLaunch>();
  if (auto* gm = managers.GetComponent<GameManager>()) {
    if (const Prefab* rig = TemplateCatalog::Find(kCinematicCameraTemplate)) gm->CinematicCamera = *rig;
    if (const Prefab* trap = TemplateCatalog::Find(kSpeedTrapCircuitTemplate)) gm->speedTrapCircuit = *trap;
    if (const Prefab* trap = TemplateCatalog::Find(kSpeedTrapRoadTemplate)) gm->speedTrapRoad = *trap;
  }
  // The answer is worked out at each call, so it is true only while a RaceSequenceManager exists.
  // The hook is static, and it is set even when the managers object has no game manager.
  CarCusto::raceSessionExists = [] { return RaceSequenceManager::instance() != nullptr; };
}

}  // namespace kestrova
