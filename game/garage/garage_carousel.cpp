/*
 * Fills the garage with cars and flies the orbit camera between them. Each frame Update drops
 * destroyed cars, fills an empty garage from the profile and restores the last selection once the
 * scene has settled. The selection is an index into the game manager's ownedCars, while currentPos
 * is an index into carAnchors: stepping walks the anchors and then looks up the car, and a flight
 * sets currentPos back from the car. A flight to a car switches the orbit off, moves the orbiter
 * with tweens and switches the orbit on again at the end.
 */
#include "game/garage/garage_carousel.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "game/core/car_custo.h"
#include "game/core/fader_manager.h"
#include "game/core/player_data.h"
#include "game/core/profile_keys.h"
#include "game/core/string_extensions.h"
#include "game/core/template_catalog.h"
#include "game/garage/floating_label.h"
#include "game/garage/garage_ui_manager.h"
#include "game/ghost/ghost_player.h"
#include "platform/gestures.h"
#include "platform/input.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/scheduling.h"
#include "platform/tween.h"

namespace kestrova {

namespace {
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Matches on part of the ID and takes the first hit, so the order of validCarDef matters when
// several IDs contain the text.
const CarDefinition* FirstDefinitionContaining(const GameManager& gm, const std::string& id) {
  for (const CarDefinition* def : gm.validCarDef)
    if (def && Contains(def->ID, id)) return def;
  return nullptr;
}
const CarDefinition* DefinitionNamed(const GameManager& gm, const std::string& id) {
  for (const CarDefinition* def : gm.validCarDef)
    if (def && def->ID == id) return def;
  return nullptr;
}

bool HoldsCar(const Ref<GameObject>& anchor) { return anchor && anchor->transform().childCount() > 0; }

// The boxes of the cars on the other anchors, which the orbiting camera keeps out of.
std::vector<Bounds> NeighbourBounds(const GameObject& target) {
  std::vector<Bounds> boxes;
  GameManager* gm = GameManager::instance();
  if (!gm) return boxes;
  for (const Ref<GameObject>& anchor : gm->carAnchors) {
    if (!HoldsCar(anchor) || target.transform().IsChildOf(anchor->transform())) continue;
    bool any = false;
    Bounds box;
    for (MeshRenderer* renderer : anchor->GetComponentsInChildren<MeshRenderer>()) {
      const Bounds b = renderer->worldBounds();
      if (!any) box = b;
      box.Encapsulate(b.min());
      box.Encapsulate(b.max());
      any = true;
    }
    if (any) boxes.push_back(box);
  }
  return boxes;
}

// Walks the fill order, not the order of carAnchors, and returns -1 when no anchor is free.
int FirstFreeAnchor(const GameManager& gm) {
  for (std::size_t i = 0; i < gm.carAnchorsAddOrder.size(); ++i)
    if (gm.carAnchorsAddOrder[i] && !HoldsCar(gm.carAnchorsAddOrder[i])) return static_cast<int>(i);
  return -1;
}

// "3/15/2027" in the short date form the game's languages use.
std::string ShortDate(DateTime when) {
  auto days = std::chrono::floor<std::chrono::days>(when);
  std::chrono::year_month_day ymd{days};
  unsigned d = static_cast<unsigned>(ymd.day()), m = static_cast<unsigned>(ymd.month());
  int y = static_cast<int>(ymd.year());
  const std::string& language = Localization::Instance().currentLanguage();
  char text[32];
  // 5 March 2027 gives 3/5/2027 in English, 5-3-2027 in Dutch and 05/03/2027 in the other
  // languages.
  if (language == "en")
    std::snprintf(text, sizeof text, "%u/%u/%d", m, d, y);
  else if (language == "nl")
    std::snprintf(text, sizeof text, "%u-%u-%d", d, m, y);
  else
    std::snprintf(text, sizeof text, "%02u/%02u/%d", d, m, y);
  return text;
}

int BonusCarPoints(const PlayerData& profile) {
  if (!profile.gParams) return 0;
  for (const Unlock& unlock : profile.gParams->unlocks)
    if (unlock.unlockID == "Bonus_Car") return unlock.totalPointsToUnlock;
  return 0;
}

Camera* MainCamera() { return Camera::main(); }
}  // namespace

void GarageCarousel::Awake() {
  // An object that fails to register stops here and does not listen for scene loads.
  if (!RegisterSingleton(this)) return;
  if (!clock) clock = [] { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); };
  sceneLoaded_ = Engine::Current().scenes().sceneLoaded.Subscribe(
      [this](Scene& scene, LoadSceneMode mode) { CheckLoadCar(scene, mode); });
}

void GarageCarousel::Update() {
  GameManager* gm = GameManager::instance();
  PlayerData* profile = PlayerData::instance();
  if (!gm || !profile) return;
  // Destroyed cars go first, because the tests below take an empty list as the sign that the
  // garage has to be filled.
  std::erase_if(gm->ownedCars, [](const Ref<CarCusto>& car) { return !car; });
  if (gm->ownedCars.empty() && (Input::GetMouseButtonDown(0) || Input::touchCount() > 0)) gm->StartCarScan();
  if (gm->ownedCars.empty() && !profile->unlockedCars.empty()) FillGarage();
  RestoreSelection();
  // The neighbours' boxes follow them (turntables, a car changing model) every frame.
  if (OrbitController* orbit = CameraOrbit(); orbit && orbit->orbitTarget)
    orbit->keepOut = NeighbourBounds(*orbit->orbitTarget);
}

void GarageCarousel::AddLabel(GameObject& car, const std::string& text, float height) {
  GameManager& gm = *GameManager::instance();
  GameObject* label = gm.carUnlockTextPrefab.valid() ? Instantiate(gm.carUnlockTextPrefab, &car.transform()) : nullptr;
  if (!label) {
    label = GameObject::Create("CarLabel");
    label->transform().SetParent(&car.transform(), false);
    label->AddComponent<FloatingLabel>();
  }
  label->tag = CarCusto::kLabelTag;
  // Dividing by the car's scale cancels it: at scale 2 the label gets a local scale of 0.005 and
  // half the height, which the parent doubles again. A scale of 0 counts as 1 to avoid dividing by
  // zero.
  float s = car.transform().localScale().x;
  if (s == 0) s = 1;
  label->transform().SetLocalScale(Vector3::one() * (0.01f / s));
  label->transform().SetLocalPosition({0, height / s, 0});
  if (auto* floating = label->GetComponentInChildren<FloatingLabel>(true)) floating->text = text;
  // Shown only while its car is selected; the car's own update decides from here on.
  label->SetActive(false);
}

// Order matters: the bonus car takes its fixed anchor, owned cars then claim their stored ones,
// and previews use what is left. Owned cars are placed in profile order, so a car moved by a
// repair can take the anchor stored for a later one, which is then moved in turn.
void GarageCarousel::FillGarage() {
  GameManager& gm = *GameManager::instance();
  PlayerData& profile = *PlayerData::instance();
  const int anchors = static_cast<int>(gm.carAnchorsAddOrder.size());
  if (anchors == 0) return;

  // The locked bonus car, on the anchor right after the default cars.
  if (!profile.IsIDUnlocked("Bonus_Car") && gm.hiddenVelisa.valid()) {
    int k = profile.gParams ? static_cast<int>(profile.gParams->defaultUnlockedCarIDs.size()) : 0;
    if (k < anchors && gm.carAnchorsAddOrder[k]) {
      GameObject* car = Instantiate(gm.hiddenVelisa, &gm.carAnchorsAddOrder[k]->transform());
      if (CarCusto* custo = car ? car->GetComponentInChildren<CarCusto>(true) : nullptr) {
        gm.ownedCars.emplace_back(custo);
        AddLabel(
            *car,
            FormatText(StringExtensions::Localize("GarageUI.VelisaLocked"), std::to_string(BonusCarPoints(profile))),
            1.0f);
      }
    }
  }

  // The owned cars, on their stored anchors; a bad stored value is repaired and kept.
  for (CarPlayerValues& owned : profile.unlockedCars) {
    const CarDefinition* def = FirstDefinitionContaining(gm, owned.carID);
    const Prefab* model = def ? TemplateCatalog::Find(def->garagePrefab) : nullptr;
    if (!def || !model) {
      Log::Warning("The profile names the car " + owned.carID + " that the game does not have: it is not shown");
      continue;
    }
    int index = owned.garagePositionIndex;
    if (index < 0 || index >= anchors) {
      Log::Warning("Car " + owned.carID + " was stored on the garage anchor " + std::to_string(index) +
                   ", which does not exist: moved to a free anchor");
      index = -1;
    } else if (HoldsCar(gm.carAnchorsAddOrder[index])) {
      Log::Warning("Car " + owned.carID + " was stored on the anchor of another car: moved to a free anchor");
      index = -1;
    }
    if (index < 0) {
      index = FirstFreeAnchor(gm);
      // With no anchor free the car shares one: among 6 anchors a stored 9 becomes 5 and a stored
      // -2 becomes 0. The chosen index is written both to the loaded entry and to its profile key.
      if (index < 0) index = std::clamp(owned.garagePositionIndex, 0, anchors - 1);
      owned.garagePositionIndex = index;
      profile.SetInt(profile_keys::CarPosition(owned.carID), index);
    }
    if (owned.colorIndex < 0 || owned.colorIndex >= static_cast<int>(def->carPaints.size())) {
      Log::Warning("Car " + owned.carID + " wore the paint " + std::to_string(owned.colorIndex) +
                   ", which it does not have: paint 0");
      owned.colorIndex = 0;
      profile.SetInt(profile_keys::CarColor(owned.carID), 0);
    }
    if (!gm.carAnchorsAddOrder[index]) continue;
    GameObject* car = Instantiate(*model, &gm.carAnchorsAddOrder[index]->transform());
    CarCusto* custo = car ? car->GetComponentInChildren<CarCusto>(true) : nullptr;
    if (!custo) continue;
    if (!custo->carDefRef) custo->carDefRef = def;
    gm.ownedCars.emplace_back(custo);
  }

  // Previews of the announced cars.
  const DateTime now = clock();
  for (const auto& [id, date] : profile.carUnlockDate) {
    bool owned = std::any_of(profile.unlockedCars.begin(), profile.unlockedCars.end(),
                             [&car = id](const CarPlayerValues& v) { return v.carID == car; });
    if (owned) {
      Log::Info("Car " + id + " already unlocked, no preview to show");
      continue;
    }
    int index = FirstFreeAnchor(gm);
    const CarDefinition* def = FirstDefinitionContaining(gm, id);
    const Prefab* model = def ? TemplateCatalog::Find(def->ghostPrefab) : nullptr;
    // Unlike an owned car, a preview is left out when no anchor is free.
    if (index < 0 || !def || !model) continue;
    Log::Info("Instantiating Ghost for " + id);
    GameObject* car = Instantiate(*model, &gm.carAnchorsAddOrder[index]->transform());
    if (!car) continue;
    car->transform().SetLocalPosition({0, 0.4f, 0});
    // A preview is nobody's car: whatever the ghost model carries must not look for it in the profile.
    for (CarCusto* inner : car->GetComponentsInChildren<CarCusto>(true)) inner->playable = false;
    for (GhostPlayer* playback : car->GetComponentsInChildren<GhostPlayer>(true)) playback->SetEnabled(false);
    // This added component goes on the ownedCars list, so a preview can be selected and flown to
    // like a real car while its playable flag stays false.
    auto* custo = car->AddComponent<CarCusto>();
    custo->carDefRef = def;
    custo->playable = false;
    gm.ownedCars.emplace_back(custo);
    // The model came from a partial match, so the name is looked up again by exact ID, with the
    // partial match as fallback.
    const CarDefinition* named = DefinitionNamed(gm, id);
    const std::string carName = named ? named->carNameText : def->carNameText;
    // The text changes one full day after the date: for the 10th at midnight, the date is shown
    // until the 11th at midnight.
    std::string text =
        now - date >= std::chrono::days{1}
            ? carName + "\n" + StringExtensions::Localize("GarageUI.CarAvailable")
            : FormatText(StringExtensions::Localize("GarageUI.CarAvailableIn"), carName, ShortDate(date));
    AddLabel(*car, text, 0.9f);
  }
}

// Called every frame, but acts only while nothing is selected. It waits for the fade, the first
// half second of the scene and the info popup, so the car panels do not open during them.
void GarageCarousel::RestoreSelection() {
  GameManager& gm = *GameManager::instance();
  if (gm.carSelectedIndex >= 0 || gm.ownedCars.empty()) return;
  if (FaderManager* fader = FaderManager::instance(); fader && fader->IsFading()) return;
  if (Time::timeSinceLevelLoad() <= 0.5f) return;
  GarageUIManager* screen = GarageUIManager::instance();
  if (!screen || (screen->infoPopup && screen->infoPopup->activeSelf())) return;
  // The stored value is a position in ownedCars, with 1 as default. In a garage of one car, 1 is
  // past the end and SetCameraTarget turns it into 0.
  gm.carSelectedIndex = PlayerData::instance()->GetInt(profile_keys::kLastSelectedCar, 1);
  SetCameraTarget(0.0f);
  screen->ShowCarPanels(true);
}

void GarageCarousel::CheckLoadCar(Scene& scene, LoadSceneMode mode) {
  GameManager* gm = GameManager::instance();
  if (!gm) return;
  const bool garage = Contains(scene.name(), "Garage");
  // A scene loaded on top of the current one leaves the cars as they are, unless it is the garage.
  if (!garage && mode == LoadSceneMode::Additive) return;
  for (const Ref<GameObject>& anchor : gm->carAnchors)
    if (HoldsCar(anchor)) anchor->transform().GetChild(0)->gameObject().SetActive(garage);
  if (garage && !gm->carScanned.empty()) gm->ValidateCarScanned(-1);
}

OrbitController* GarageCarousel::CameraOrbit() {
  Camera* camera = MainCamera();
  return camera ? camera->gameObject().GetComponent<OrbitController>() : nullptr;
}

void GarageCarousel::DisableFOS() {
  if (OrbitController* orbit = CameraOrbit()) orbit->SetEnabled(false);
}

void GarageCarousel::EnableFOS() {
  OrbitController* orbit = CameraOrbit();
  if (!orbit) return;
  Transform& orbiter = orbit->orbiter ? orbit->orbiter->transform() : orbit->transform();
  Vector3 look = orbit->pivot() - orbiter.position();
  // A zero vector has no direction to look along, so the turn is skipped when the orbiter sits on
  // the pivot. ResetAngles runs after the turn and before enabling, so it sees the final pose.
  if (look.sqrMagnitude() > 1e-6f) orbiter.SetRotation(Quaternion::LookRotation(look));
  orbit->ResetAngles();
  orbit->SetEnabled(true);
}

// Flies to the selected car by one of three paths, chosen by what the orbit circles now: nothing
// yet, another car, or some other object. travelTime applies to the first two; the third has fixed
// times adding up to 3 s.
void GarageCarousel::SetCameraTarget(float travelTime) {
  GameManager& gm = *GameManager::instance();
  if (gm.carSelectedIndex >= static_cast<int>(gm.ownedCars.size())) gm.carSelectedIndex = 0;
  OrbitController* orbit = CameraOrbit();
  CarCusto* car = gm.SelectedCar();
  if (gm.carSelectedIndex < 0 || !orbit || !car) return;
  GameObject& orbiterObject = orbit->orbiter ? *orbit->orbiter : orbit->gameObject();
  Transform& orbiter = orbiterObject.transform();
  // Ends a flight still under way, found through the target set on its sequence below, so two
  // flights do not move the orbiter at once.
  Tweens::Complete(&orbiterObject);
  if (PlayerData* profile = PlayerData::instance())
    profile->SetInt(profile_keys::kLastSelectedCar, gm.carSelectedIndex);

  const Vector3 c = car->transform().position();
  const Vector3 f = car->transform().forward();
  const float d = (orbit->minDistance + orbit->maxDistance) / 2;
  Transform& camera = orbit->transform();
  GameObject* current = orbit->orbitTarget.get();
  CarCusto* currentCar = current ? current->GetComponent<CarCusto>() : nullptr;

  Sequence flight = Sequence::Create();
  flight.SetTarget(&orbiterObject);
  auto moveAndTurn = [&](Vector3 p, float time) {
    flight.Append(Tweens::Move(orbiter, p, time));
    flight.Join(Tweens::Rotate(orbiter, Quaternion::LookRotation(c - p), time));
  };
  if (!current) {
    DisableFOS();
    Vector3 p = c + (camera.position() - c).normalized() * d;
    p.y = std::max(p.y, 1.0f);
    moveAndTurn(p, travelTime);
  } else if (currentCar) {
    DisableFOS();
    Vector3 p = c + Vector3::up() * 1.5f;
    Camera* cam = MainCamera();
    float aspect = cam ? cam->aspect() : 16.0f / 9.0f;
    // The distance grows as the screen narrows: 4 at 16:9, about 5.33 at 4:3.
    Vector3 l = f * (4 * 1.7777778f / aspect);
    // A negative product means the camera looks against the old car's forward direction and so
    // sees its front; the new car is then shown from the front as well.
    if (Vector3::Dot(camera.forward(), current->transform().forward()) < 0)
      p = p + l;
    else
      p = p - l;
    Log::Info("Distance : " + std::to_string((p - c).magnitude()));
    // At 16:9 the point lies about 4.27 from the car (4 along, 1.5 up). With a minimum of 5 it is
    // pushed out to 5.5, a tenth beyond the limit rather than on it.
    if ((p - c).magnitude() < orbit->minDistance) p = c + (p - c).normalized() * orbit->minDistance * 1.1f;
    moveAndTurn(p, travelTime);
  } else {
    // Finds the point on the car's forward axis that has the camera's own sideways offset, so the
    // first leg has little sideways drift: k1 = 3 and k2 = 0.5 give s = 6. When k2 is near zero or
    // negative, 5 is used instead of the division.
    float k1 = Vector3::Dot(camera.position() - c, camera.right());
    float k2 = Vector3::Dot(f, camera.right());
    float s = k2 > 0.01f ? k1 / k2 : 5;
    Vector3 p = c + Vector3::up() + f * s;
    DisableFOS();
    flight.Append(Tweens::Move(orbiter, p, 1).SetEase(Ease::InCubic));
    flight.Append(Tweens::Rotate(orbiter, Quaternion::LookRotation(c - p), 1));
    // Starts together with the turn and slides along the axis toward distance d: from 6.08 away
    // with d = 5 it moves 1.08.
    flight.Join(Tweens::Move(orbiter, p - f * ((p - c).magnitude() - d), 2).SetEase(Ease::InOutCubic));
  }
  flight.AppendCallback([] { EnableFOS(); });
  // Set at once, not on arrival, so a call during the flight already chooses its path by the new
  // car.
  orbit->orbitTarget = &car->gameObject();
  gm.currentPos = -1;
  for (std::size_t i = 0; i < gm.carAnchors.size(); ++i)
    if (gm.carAnchors[i] && car->transform().IsChildOf(gm.carAnchors[i]->transform())) {
      gm.currentPos = static_cast<int>(i);
      break;
    }
}

// Aims the orbit at a given object and leaves carSelectedIndex and currentPos as they are. The
// camera flies only when it comes from a car; otherwise just the target changes. If the object has
// no CarCusto, the next flight to a car takes the third path of the other overload.
void GarageCarousel::SetCameraTarget(GameObject& target) {
  OrbitController* orbit = CameraOrbit();
  if (!orbit) return;
  GameObject& orbiterObject = orbit->orbiter ? *orbit->orbiter : orbit->gameObject();
  Transform& orbiter = orbiterObject.transform();
  GameObject* current = orbit->orbitTarget.get();
  if (current && current->GetComponent<CarCusto>()) {
    const float d = (orbit->minDistance + orbit->maxDistance) / 2;
    Vector3 t = target.transform().position();
    Vector3 p = t + (orbit->transform().position() - t).normalized() * d;
    p.y = std::max(p.y, 1.0f);
    Sequence flight = Sequence::Create();
    flight.SetTarget(&orbiterObject);
    flight.Append(Tweens::Move(orbiter, p, 0.5f));
    flight.Join(Tweens::Rotate(orbiter, Quaternion::LookRotation(t - p), 0.5f));
  }
  orbit->orbitTarget = &target;
  orbit->ResetAngles();
}

void GarageCarousel::Step(int direction) {
  GameManager& gm = *GameManager::instance();
  const int n = static_cast<int>(gm.carAnchors.size());
  // Without the second test the loop below would never end in an empty garage.
  if (n == 0 || std::none_of(gm.carAnchors.begin(), gm.carAnchors.end(), HoldsCar)) return;
  int pos = gm.currentPos;
  // With no known place, stepping forward begins at anchor 0 and stepping back at n - 1.
  if (pos < 0 || pos >= n) pos = direction > 0 ? -1 : n;
  do {
    // Adding n before the second remainder keeps the result from going negative, as -1 % 6 is -1
    // in C++: one step back from 0 among 6 anchors gives 5.
    pos = ((pos + direction) % n + n) % n;
  } while (!HoldsCar(gm.carAnchors[pos]));
  gm.currentPos = pos;
  gm.carSelectedIndex = -1;
  for (std::size_t i = 0; i < gm.ownedCars.size(); ++i)
    if (gm.ownedCars[i] && gm.ownedCars[i]->transform().IsChildOf(gm.carAnchors[pos]->transform())) {
      gm.carSelectedIndex = static_cast<int>(i);
      break;
    }
  SetCameraTarget(0.5f);
}

void GarageCarousel::SwitchToNextCar() { Step(1); }
void GarageCarousel::SwitchToPreviousCar() { Step(-1); }

void GarageCarousel::SelectCar(CarCusto& car) {
  GameManager& gm = *GameManager::instance();
  auto it =
      std::find_if(gm.ownedCars.begin(), gm.ownedCars.end(), [&](const Ref<CarCusto>& c) { return c.get() == &car; });
  // A car that is not on the list gives -1: the camera stays, and RestoreSelection can pick the
  // stored car on a later frame.
  gm.carSelectedIndex = it == gm.ownedCars.end() ? -1 : static_cast<int>(it - gm.ownedCars.begin());
  SetCameraTarget(0.5f);
}

}  // namespace kestrova
