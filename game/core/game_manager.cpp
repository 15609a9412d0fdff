/*
 * Carries the selection and the garage cars across scene changes and turns a scanned car code into
 * an owned car. Awake registers the instance, keeps it and the first anchor's hierarchy alive, and
 * subscribes to scene changes so that a sound pause ends with the scene. ownedCars and
 * carSelectedIndex belong together; the index can be -1 or out of range, so it is read through
 * SelectedCar. ValidateCarScanned takes the code from carScanned, finds an anchor, stores the
 * ownership in the profile and then builds the model.
 */
#include "game/core/game_manager.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "game/core/audio_manager.h"
#include "game/core/car_custo.h"
#include "game/core/developer_console.h"
#include "game/core/fader_manager.h"
#include "game/core/player_data.h"
#include "game/core/profile_keys.h"
#include "game/core/template_catalog.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/rendering.h"

namespace kestrova {

// Everything under the same root survives with the object, siblings included.
void KeepAcrossScenes(GameObject& object) {
  Transform* root = &object.transform();
  while (root->parent()) root = root->parent();
  DontDestroyOnLoad(&root->gameObject());
}

void GameManager::Awake() {
  // A second instance stops here, before it can subscribe or change the settings below.
  if (!RegisterSingleton(this)) return;
  KeepAcrossScenes(gameObject());
  if (!carAnchors.empty() && carAnchors[0]) KeepAcrossScenes(*carAnchors[0]);
  activeSceneChanged_ = Engine::Current().scenes().activeSceneChanged.Subscribe(
      [this](Scene* current, Scene* next) { ManageSoundNewScene(current, next); });
  Application::SetTargetFrameRate(60);
  Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
  if (Camera* main = Camera::main()) {
    defaultCameraPos = main->transform().position();
    defaultCameraRot = main->transform().rotation();
  }
  if (PlayerPrefs::GetInt(profile_keys::kDevMode, 0) == 1) DeveloperConsole::Start();
}

CarCusto* GameManager::SelectedCar() const {
  if (carSelectedIndex < 0 || carSelectedIndex >= static_cast<int>(ownedCars.size())) return nullptr;
  return ownedCars[carSelectedIndex].get();
}

const ChallengeDefinition* GameManager::SelectedChallenge() const {
  if (challengeSelectedIndex < 0 || challengeSelectedIndex >= static_cast<int>(validChallenges.size()) ||
      !validChallenges[challengeSelectedIndex]) {
    Log::Error("No challenge selected");
    return nullptr;
  }
  return validChallenges[challengeSelectedIndex];
}

// carSelectedIndex keeps its value, but SelectedCar answers null while the list is empty.
void GameManager::ResetAllCars(Localization&) {
  for (Ref<CarCusto>& car : ownedCars)
    if (car) DestroyImmediate(&car->gameObject());
  ownedCars.clear();
}

void GameManager::StartCarScan() {
  for (Ref<CarCusto>& car : ownedCars)
    if (car) car->gameObject().SetActive(false);
  SceneManager& scenes = Engine::Current().scenes();
  Scene* active = scenes.GetActiveScene();
  if (!active || active->name() != carScanSceneName()) scenes.LoadScene(carScanSceneName(), LoadSceneMode::Single);
}

void GameManager::LoadGarageScene() {
  Engine::Current().scenes().LoadScene(scene_names::kGarage, LoadSceneMode::Single);
}

void GameManager::LoadGarageSceneWithFader() {
  FaderManager* fader = FaderManager::instance();
  if (!fader) {
    Log::Warning("No fader: loading the garage without a fade");
    LoadGarageScene();
    return;
  }
  // The task runs on this object, which survives the scene change.
  StartTask(fader->LoadSceneWithFade(std::string(scene_names::kGarage), 0.5f, "", LoadSceneMode::Single));
}

void GameManager::ManageSoundNewScene(Scene*, Scene*) {
  // A pause set in the scene being left would otherwise silence the new one.
  AudioListener::SetPause(false);
  if (AudioManager* audio = AudioManager::instance()) audio->GetVolumes();
}

namespace {
std::string Upper(std::string text) {
  // toupper is undefined for negative values other than EOF, which a plain char can hold, hence
  // the unsigned cast.
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The id may be just a part of the full ID: "AB" finds "AB12", and the first match wins. An empty
// id would match the first car with a definition, so ValidateCarScanned rejects it beforehand.
int IndexOfCarContaining(const std::vector<Ref<CarCusto>>& cars, const std::string& id) {
  for (std::size_t i = 0; i < cars.size(); ++i)
    if (cars[i] && cars[i]->carDefRef && Contains(cars[i]->carDefRef->ID, id)) return static_cast<int>(i);
  return -1;
}
}  // namespace

// The result is an index into carAnchorsAddOrder, not carAnchors, or -1 when nothing fits. The
// first pass skips cars marked playable and compares object names without regard to case.
int GameManager::ChooseAnchor(const std::string& id) const {
  // A preview of this very car first, then the first empty anchor.
  for (std::size_t i = 0; i < carAnchorsAddOrder.size(); ++i) {
    GameObject* anchor = carAnchorsAddOrder[i].get();
    if (!anchor) continue;
    CarCusto* car = anchor->GetComponentInChildren<CarCusto>(true);
    if (car && !car->playable && Contains(Upper(car->gameObject().name), Upper(id))) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < carAnchorsAddOrder.size(); ++i)
    if (carAnchorsAddOrder[i] && carAnchorsAddOrder[i]->transform().childCount() == 0) return static_cast<int>(i);
  return -1;
}

bool GameManager::ValidateCarScanned(int anchorIndex) {
  PlayerData* profile = PlayerData::instance();
  if (!profile) {
    Log::Error("No profile to store the scanned car " + carScanned);
    return false;
  }
  const std::string id = carScanned;
  if (id.empty()) {
    Log::Warning("No scanned car to validate");
    return false;
  }
  for (const CarPlayerValues& owned : profile->unlockedCars) {
    if (!Contains(owned.carID, id)) continue;
    Log::Info("Car " + id + " already scanned");
    // This can be -1 when the owned car is not standing in the garage; SelectedCar then gives null
    // and only the stored colour is reset.
    carSelectedIndex = IndexOfCarContaining(ownedCars, id);
    profile->SetInt(profile_keys::CarColor(id), 0);
    if (CarCusto* selected = SelectedCar()) selected->currentColor = 0;
    carScanned = "";
    return false;
  }
  // With 6 anchors a sixth car is accepted and a seventh refused. carScanned is not cleared on
  // this exit or the next, so the code stays pending.
  if (profile->unlockedCars.size() >= carAnchors.size()) {
    Log::Warning("The garage is full: the car " + id + " is not placed");
    return false;
  }

  if (anchorIndex == -1) anchorIndex = ChooseAnchor(id);
  if (anchorIndex < 0 || anchorIndex >= static_cast<int>(carAnchorsAddOrder.size()) ||
      !carAnchorsAddOrder[anchorIndex]) {
    Log::Error("No garage anchor for the car " + id);
    return false;
  }
  GameObject& anchor = *carAnchorsAddOrder[anchorIndex];
  if (CarCusto* standing = anchor.GetComponentInChildren<CarCusto>(true)) {
    // The entry goes before the object is destroyed, while its pointer can still be compared;
    // empty references are dropped in the same pass.
    std::erase_if(ownedCars, [standing](const Ref<CarCusto>& c) { return c.get() == standing || !c; });
    DestroyImmediate(&standing->gameObject());
  }

  // Colour and position must be stored before emplace_back below, because the CarPlayerValues
  // constructor reads both back from the profile. The stored position is the index in filling
  // order.
  profile->SetString(profile_keys::Car(id), "OWNED");
  profile->SetInt(profile_keys::CarColor(id), 0);
  profile->SetInt(profile_keys::CarPosition(id), anchorIndex);
  profile->unlockedCars.emplace_back(id);

  auto def = std::find_if(validCarDef.begin(), validCarDef.end(),
                          [&](const CarDefinition* d) { return d && Contains(d->ID, id); });
  const Prefab* model = def == validCarDef.end() ? nullptr : TemplateCatalog::Find((*def)->garagePrefab);
  if (!model) {
    Log::Error("No garage model for the car " + id);
  } else if (GameObject* car = Instantiate(*model, &anchor.transform())) {
    if (CarCusto* custo = car->GetComponentInChildren<CarCusto>(true)) {
      // A definition already set in the template is kept. `def` can be dereferenced here, since a
      // model is only found through a matching definition.
      if (!custo->carDefRef) custo->carDefRef = *def;
      ownedCars.emplace_back(custo);
      carSelectedIndex = static_cast<int>(ownedCars.size()) - 1;
    }
  }
  carScanned = "";
  return true;
}

}  // namespace kestrova
