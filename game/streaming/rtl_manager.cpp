/*
 * Keeps a window of track portions loaded around the player. A trigger volume reports to its
 * RTPortion, which starts OnPlayerEnter; this marks the other portions for cleaning and walks the
 * chain both ways through Check. Check spares portions already there and starts the first missing
 * one, whose Awake calls RegisterLoadedPortion, and that resumes the walk. When both counts reach
 * their targets, CleanUp unloads what is still marked.
 */
#include "game/streaming/rtl_manager.h"

#include <algorithm>

#include "game/streaming/loading.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scheduling.h"
#include "platform/vehicle.h"

namespace kestrova {

namespace {

// The order of active decides, not that of variants: with active {"B", "A"} and variants for both,
// B's portion wins. No match gives the standard ID.
std::string Pick(const std::vector<std::string>& active, const std::vector<Variants>& variants,
                 const std::string& standard) {
  for (const std::string& name : active)
    for (const Variants& v : variants)
      if (v.variantName == name) return v.portionID;
  return standard;
}

// A collider tagged "Player", or part of the player's car (the vehicle simulation's active
// player vehicle), which the race spawns without the tag.
bool IsPlayer(Collider& other) {
  if (other.gameObject().CompareTag("Player")) return true;
  Rigidbody* body = other.attachedRigidbody();
  if (body && body->gameObject().CompareTag("Player")) return true;
  CarController* player = VehicleSettings::Get().activePlayerVehicle.get();
  return player &&
         (&other.gameObject() == &player->gameObject() || (body && &body->gameObject() == &player->gameObject()));
}

}  // namespace

std::string RTPortion::GetNextPortionID() const {
  RTLManager* m = RTLManager::Get();
  return Pick(m ? m->activeVariants : std::vector<std::string>{}, variantsNextPortionID, stdNextPortionID);
}

std::string RTPortion::GetPrevPortionID() const {
  RTLManager* m = RTLManager::Get();
  return Pick(m ? m->activeVariants : std::vector<std::string>{}, variantsPrevPortionID, stdPrevPortionID);
}

void RTPortion::Awake() {
  if (RTLManager* m = RTLManager::Get()) m->RegisterLoadedPortion(this);
}

void RTPortion::OnDestroy() {
  if (RTLManager* m = RTLManager::Get()) m->UnregisterPortion(this);
}

void RTPortion::PlayerEntered(Collider& other) {
  if (!IsPlayer(other)) return;
  RTLManager* m = RTLManager::Get();
  if (!m || m->currentPortion.get() == this) return;
  StartTask(m->OnPlayerEnter(Ref<RTPortion>(this)));
}

void RTPortionTrigger::OnTriggerEnter(Collider& other) {
  if (auto* portion = gameObject().GetComponentInParent<RTPortion>()) portion->PlayerEntered(other);
}

void RTLManager::Awake() {
  if (!RegisterSingleton(this)) return;
  SceneManager& scenes = Engine::Current().scenes();
  activeSceneChanged_ =
      scenes.activeSceneChanged.Subscribe([this](Scene*, Scene* active) { KeepTrackSceneActive(active); });
}

void RTLManager::KeepTrackSceneActive(Scene* active) {
  Scene* own = gameObject().scene();
  // rfind at position 0 is a prefix test: for track "T" it matches "T_01". The active == own test
  // also ends the call that setting the track scene active may raise in turn.
  if (!active || !own || active == own || active->name().rfind(raceTrackID + "_", 0) != 0) return;
  Engine::Current().scenes().SetActiveScene(own);
}

void RTLManager::Start() {
  if (loadOnStart) Load();
}

void RTLManager::Load() {
  loadedPortions.clear();
  for (const char* id : {"CORE", "01"}) {
    const std::string scene = SceneNameOf(id);
    if (Loading* loading = Loading::instance())
      loading->LoadScene(scene);
    else
      StartLoad(scene);
  }
}

void RTLManager::StartLoad(const std::string& sceneName) {
  Log::Info("Loading portion " + sceneName);
  // A portion loads within the frame that asks for it. Had it arrived in whatever frame a
  // worker thread finished, a race would depend on the machine's speed, and a replay or a
  // ghost would not repeat. Its pieces take well under the budget of a frame to make.
  latestLoading.reset();
  // The race goes on with what is loaded; the next portion entry asks for this one again.
  if (!Engine::Current().scenes().LoadScene(sceneName, LoadSceneMode::Additive))
    Log::Error("Portion scene " + sceneName + " did not load");
}

RTPortion* RTLManager::FindLoaded(const std::string& id) const {
  for (const Ref<RTPortion>& p : loadedPortions)
    if (p && p->ID == id) return p.get();
  return nullptr;
}

void RTLManager::RegisterLoadedPortion(RTPortion* newPortion) {
  loadedPortions.emplace_back(newPortion);
  if (newPortion->ID == loadingNext) {
    loadingNext.clear();
    // The count rises first; if more portions are wanted, the walk goes on from the one just
    // loaded.
    if (++nextPortionsLoadedNB < nextPortionsToLoadNB) CheckNextPortion(newPortion);
  } else if (newPortion->ID == loadingPrev) {
    loadingPrev.clear();
    if (++prevPortionsLoadedNB < prevPortionsToLoadNB) CheckPrevPortion(newPortion);
  }
  CleanUp();
}

void RTLManager::UnregisterPortion(RTPortion* portion) {
  std::erase_if(loadedPortions, [portion](const Ref<RTPortion>& p) { return !p || p.get() == portion; });
  std::erase_if(portionsToClean, [portion](const Ref<RTPortion>& p) { return !p || p.get() == portion; });
}

// StartLoad empties latestLoading and CleanUp sets it, so the wait is for an unload still running.
// Frames may pass meanwhile, hence manager and portion are checked afterwards.
Task RTLManager::OnPlayerEnter(Ref<RTPortion> enteredPortion) {
  while (latestLoading && !latestLoading->isDone()) co_await NextFrame{};
  RTLManager* self = RTLManager::Get();
  RTPortion* entered = enteredPortion.get();
  if (!self || !entered) co_return;
  // Both counts go to 0 before either walk, so the CleanUp at the end of the forward walk does not
  // unload portions that the backward walk has yet to spare.
  self->nextPortionsLoadedNB = 0;
  self->prevPortionsLoadedNB = 0;
  self->portionsToClean.clear();
  // Entering 03 with 01, 02 and 04 also loaded and the default targets marks those three. The
  // forward walk spares 04 and loads 05, the backward walk spares 02, and 01 is unloaded.
  for (const Ref<RTPortion>& p : self->loadedPortions)
    if (p && p.get() != entered) self->portionsToClean.push_back(p);
  self->currentPortion = entered;
  self->CheckNextPortion(entered);
  self->CheckPrevPortion(entered);
}

void RTLManager::CheckNextPortion(RTPortion* p) { Check(p, Way::Next); }
void RTLManager::CheckPrevPortion(RTPortion* p) { Check(p, Way::Prev); }

void RTLManager::Check(RTPortion* p, Way way) {
  const bool next = way == Way::Next;
  int& loadedNB = next ? nextPortionsLoadedNB : prevPortionsLoadedNB;
  const int n = (next ? nextPortionsToLoadNB : prevPortionsToLoadNB) - loadedNB;
  for (int i = 0; i < n && p; ++i) {
    const std::string id = next ? p->GetNextPortionID() : p->GetPrevPortionID();
    RTPortion* found = FindLoaded(id);
    // The awaited ID is stored before the load starts, so that RegisterLoadedPortion can recognise
    // the portion however early its Awake runs.
    if (!found) {
      (next ? loadingNext : loadingPrev) = id;
      StartLoad(SceneNameOf(id));
      break;
    }
    ++loadedNB;
    std::erase_if(portionsToClean, [found](const Ref<RTPortion>& q) { return q.get() == found; });
    p = found;
  }
  CleanUp();
}

void RTLManager::CleanUp() {
  // While a wanted portion is missing, also after a failed load, nothing is unloaded and the marks
  // stay.
  if (prevPortionsLoadedNB < prevPortionsToLoadNB || nextPortionsLoadedNB < nextPortionsToLoadNB) return;
  SceneManager& scenes = Engine::Current().scenes();
  std::vector<Ref<RTPortion>> cleaning;
  // The list is taken out first: a portion destroyed by the unload calls UnregisterPortion, which
  // erases from portionsToClean and would disturb a loop over it.
  cleaning.swap(portionsToClean);
  for (const Ref<RTPortion>& p : cleaning) {
    if (!p) continue;
    Scene* scene = scenes.GetSceneByName(SceneNameOf(p->ID));
    if (scene && scene->isLoaded()) {
      Log::Info("Unloading portion " + scene->name());
      latestLoading = scenes.UnloadSceneAsync(scene);
    }
  }
}

}  // namespace kestrova
