/*
 * Runs the loading screen from its first frame to the start of the race. Start fills the screen
 * from the selected challenge, while scene loads arrive through LoadScene or RegisterOperation and
 * are tracked until their completion handler removes them. Update watches that list and the clock,
 * shows the prompt once both allow it, and then waits for a key, click or touch. EndLoading hands
 * over: it activates the scene last asked for, unloads this one and moves the race sequence on. A
 * failed load goes back to the garage instead.
 */
#include "game/streaming/loading.h"

#include <algorithm>
#include <cmath>

#include "game/core/car_custo.h"
#include "game/core/game_manager.h"
#include "game/core/math_utils.h"
#include "game/core/player_data.h"
#include "game/core/scene_names.h"
#include "game/race/race_sequence_manager.h"
#include "platform/input.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/scheduling.h"

namespace kestrova {

namespace {
std::string L(const std::string& key) { return Localization::Instance().Get(key); }

// Labels are optional: Set and Show skip one that is missing, so callers need no checks of their
// own.
void Set(const Ref<ui::Text>& label, const std::string& text) {
  if (label) label->text = text;
}

void Show(const Ref<ui::Text>& label, bool shown) {
  if (label) label->gameObject().SetActive(shown);
}

ui::SpritePtr Clamped(const std::vector<ui::SpritePtr>& sprites, int index) {
  // The empty case must be caught first, since clamp needs an upper bound no lower than 0. With
  // three sprites, index 5 gives the last and -1 the first.
  if (sprites.empty()) return nullptr;
  return sprites[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(sprites.size()) - 1))];
}

// Minimaps are indexed as they are: a variant without one shows none.
ui::SpritePtr Exact(const std::vector<ui::SpritePtr>& sprites, int index) {
  if (index < 0 || index >= static_cast<int>(sprites.size())) return nullptr;
  return sprites[static_cast<std::size_t>(index)];
}
}  // namespace

void Loading::Awake() {
  // A second instance that fails to register leaves here without resetting anything.
  if (!RegisterSingleton(this)) return;
  operations.clear();
  timeInLoading = 0;
}

void Loading::OnDestroy() {
  // The singleton's reference reads null once this object is gone.
  completions_.clear();
}

void Loading::Start() {
  GameManager* gm = GameManager::instance();
  // The loop runs over a copy of the list, which is empty when there is no GameManager.
  for (const Ref<CarCusto>& car : gm ? gm->ownedCars : std::vector<Ref<CarCusto>>{})
    if (car) car->gameObject().SetActive(false);
  const ChallengeDefinition* challenge = gm ? gm->SelectedChallenge() : nullptr;
  const bool testDrive = challenge && challenge->type == ChallengeType::TEST_DRIVE;
  for (const Ref<GameObject>& object : toHideInTestDrive)
    if (object) object->SetActive(!testDrive);
  // Done before the early return below, so the prompt is hidden even when no challenge is
  // selected.
  Show(pressToStart, false);
  promptShown_ = false;
  if (!challenge) return;

  if (BGSprite) {
    const int v = challenge->trackVariant();
    // A scene that is neither of these two keeps the background and minimap already in place.
    if (challenge->sceneName == scene_names::kRaceCircuit) {
      BGSprite->sprite = Clamped(circuitSprites, v);
      if (minimap) minimap->sprite = Exact(circuitMinimaps, v);
    } else if (challenge->sceneName == scene_names::kCoastRoad) {
      BGSprite->sprite = Clamped(coastSprites, v);
      if (minimap) minimap->sprite = Exact(coastMinimaps, v);
    }
    Set(trackName, L(challenge->trackName) + "\n" + L("TrackName.Section") + " " + challenge->trackVariantString());
  }
  Set(challengeDescription, L(challenge->DescriptionKey()));
  Set(challengeName, L(challenge->challengeName));
  Set(targetScore, challenge->FormattedTargetScore());

  if (bestScore) {
    PlayerData* profile = PlayerData::instance();
    // A score of -1 means none is stored, and a missing profile is treated the same way; both show
    // the dashed placeholder.
    const float s = profile ? profile->GetChallengeScore() : -1;
    if (challenge->type == ChallengeType::TOP_SPEED) {
      Set(bestScoreTitle, L("Loading.BestSpeed"));
      Set(bestScore, s == -1 ? "--- km/h" : SpeedText(s, 1));
    } else {
      Set(bestScoreTitle, L("Loading.BestTime"));
      Set(bestScore, s == -1 ? "--:--.--" : MathUtils::FloatToTimeString(s));
    }
  }

  if (challengeIcon) {
    ui::SpritePtr icon;
    switch (challenge->type) {
      case ChallengeType::RACE: icon = versusSprite; break;
      case ChallengeType::TIME_ATTACK: icon = timeAttackSprite; break;
      case ChallengeType::TOP_SPEED: icon = speedTrapSprite; break;
      case ChallengeType::DELIVERY: icon = transportSprite; break;
      // A test drive has no icon, so the image keeps its present sprite and size.
      case ChallengeType::TEST_DRIVE: break;
    }
    if (icon) {
      challengeIcon->sprite = icon;
      challengeIcon->SetNativeSize();
    }
  }
}

void Loading::LoadScene(const std::string& sceneName) {
  Log::Info("Start loading Scene " + sceneName);
  // Each call overwrites this name, and EndLoading activates the scene it holds, so the last scene
  // requested becomes the active one.
  lastSceneLoaded = sceneName;
  std::shared_ptr<AsyncOperation> op = Engine::Current().scenes().LoadSceneAsync(sceneName, LoadSceneMode::Additive);
  if (!op) {
    Log::Error("Scene " + sceneName + " is not known; nothing to load");
    return;
  }
  RegisterOperation(std::move(op));
}

void Loading::RegisterOperation(std::shared_ptr<AsyncOperation> newOperation) {
  // A null or finished operation is neither listed nor counted as completed.
  if (!newOperation || newOperation->isDone()) {
    Log::Info("Loading operation already done.");
    return;
  }
  // Listed before subscribing, so the completion handler finds it whenever it runs.
  operations.push_back(newOperation);
  AsyncOperation* raw = newOperation.get();
  // The handler holds a bare this, so its subscription is kept in completions_, which OnDestroy
  // clears.
  completions_.push_back(raw->completed.Subscribe([this](AsyncOperation& op) { OnOperationCompletion(op); }));
}

void Loading::OnOperationCompletion(AsyncOperation& operation) {
  std::erase_if(operations, [&](const std::shared_ptr<AsyncOperation>& op) { return op.get() == &operation; });
  // A failed load is removed and counted like a successful one, so it does not stay pending while
  // the garage is loading.
  completedOperations += 1;
  if (operation.failed()) {
    Log::Error("Loading failed: " + operation.error() + "; back to the garage");
    if (GameManager* gm = GameManager::instance()) gm->LoadGarageSceneWithFader();
  }
}

int Loading::ProgressPercent() const {
  float pending = 0;
  // Finished loads count 1 each and pending ones add their own progress: two done and one at 0.5
  // make 2.5.
  for (const auto& op : operations) pending += op->progress();
  const float byTime = loadingMinLength > 0 ? timeInLoading / loadingMinLength : 1;
  const float progress = std::min(byTime, static_cast<float>(completedOperations) + pending);
  return static_cast<int>(std::floor(progress * 100 / static_cast<float>(std::max(1, expectedOperationsCount))));
}

void Loading::Update() {
  timeInLoading += Time::deltaTime();
  // Counts successive frames with nothing pending. A load registered late sets it back to 0, so
  // the wait of extraLoadingFrames begins again.
  loadedFrameCount = operations.empty() ? loadedFrameCount + 1 : 0;
  Set(progressLabel, std::to_string(ProgressPercent()) + " %");

  // The editor flag waives the minimum time but not the wait for idle frames.
  if (!promptShown_ && loadedFrameCount >= extraLoadingFrames && (timeInLoading >= loadingMinLength || inEditor)) {
    Show(progressLabel, false);
    Show(pressToStart, true);
    promptShown_ = true;
    // Leaving here means a press made in the frame the prompt appears does not end the loading.
    return;
  }
  if (!promptShown_) return;
  // The prompt speaks to the device in the player's hand.
  Set(pressToStart, Localization::Instance().Get(Input::activeDevice() == InputDevice::Touch ? "Loading.TapToStart"
                                                                                             : "Loading.PressToStart"));
  bool key = false;
  for (KeyCode k : {KeyCode::Return, KeyCode::Space, KeyCode::GamepadA, KeyCode::GamepadB, KeyCode::GamepadX,
                    KeyCode::GamepadY, KeyCode::GamepadStart})
    key = key || Input::GetKeyDown(k);
  if (key || Input::GetMouseButtonUp(0) || Input::touchCount() > 0) EndLoading();
}

void Loading::EndLoading() {
  // The unload below is asynchronous, so Update may run again and see another press; the flag
  // keeps the race sequence from being advanced twice.
  if (closing) return;
  closing = true;
  SceneManager& scenes = Engine::Current().scenes();
  // The race scene is made active before this one is unloaded and before the sequence moves on. If
  // it cannot be found, the active scene is left alone.
  if (!lastSceneLoaded.empty())
    if (Scene* scene = scenes.GetSceneByName(lastSceneLoaded)) scenes.SetActiveScene(scene);
  scenes.UnloadSceneAsync(scene_names::kLoading);
  if (RaceSequenceManager* race = RaceSequenceManager::instance()) race->GoToNext();
}

}  // namespace kestrova
