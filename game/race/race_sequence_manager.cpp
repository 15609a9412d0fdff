/*
 * Runs a race session as a state machine: Awake hangs each state's work on that state's event, and
 * Update advances the clock of the current state. The countdown running out starts the drive,
 * EndDriveWhenOver can close it, and the results clock leads to UNLOAD, whose listener returns to
 * the garage. LOAD, CHANGETRACK and SPAWN have no clock here and wait for a call from outside
 * Update. Listeners run inside the state change, so values they read, above all playerVictory,
 * must be set before it.
 */
#include "game/race/race_sequence_manager.h"

#include "game/core/car_custo.h"
#include "game/core/fader_manager.h"
#include "game/core/game_manager.h"
#include "game/core/math_utils.h"
#include "game/core/player_data.h"
#include "game/core/profile_keys.h"
#include "game/core/race_outcome.h"
#include "game/driving/ui_dashboard_display.h"
#include "game/race/race_launch.h"
#include "game/track/race_track_manager.h"
#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/scenes.h"
#include "platform/vehicle.h"

namespace kestrova {

namespace {
// Returns null when there is no game manager or the selected index lies outside the list, which
// covers an empty list too. Callers must handle null.
const ChallengeDefinition* SelectedChallengeQuietly() {
  GameManager* gm = GameManager::instance();
  if (!gm || gm->challengeSelectedIndex < 0 ||
      gm->challengeSelectedIndex >= static_cast<int>(gm->validChallenges.size()))
    return nullptr;
  return gm->validChallenges[gm->challengeSelectedIndex];
}

void SetActive(const Ref<GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}
}  // namespace

void RaceSequenceManager::Awake() {
  // A second instance stops here without listeners, so the work of each state isn't done twice.
  if (!RegisterSingleton(this)) return;
  // The source looks the instance up on each call instead of capturing this, and answers false
  // when there is none.
  RaceOutcome::SetSource([] {
    RaceSequenceManager* race = RaceSequenceManager::instance();
    return race && race->playerVictory;
  });
  ResetCountdown();

  onSpawnEvent.AddListener([this] { ClearTimeGaps(); });
  // The fader is looked up again when the countdown starts, since the one found here may be gone
  // by then.
  if (FaderManager::instance())
    onCountdownEvent.AddListener([] {
      if (FaderManager* fader = FaderManager::instance()) fader->FadeToClear(1, 0.5f, true);
    });
  onCountdownEvent.AddListener([this] { CheckControlsChoiceWithDelay(); });
  onCountdownEvent.AddListener([this] { ResetCountdown(); });
  onCountdownEvent.AddListener([this] { DisplayChallenge(); });
  onCountdownEvent.AddListener([this] { CheckTraffic(); });
  onCountdownEvent.AddListener([this] { AnalyticsStartRace(); });
  onResultsEvent.AddListener([this] { ResetEndTimer(); });
  onResultsEvent.AddListener([this] { DisplayResult(); });
  onResultsEvent.AddListener([this] { AnalyticsEndRace(); });
  onUnloadEvent.AddListener([this] { BackToGarage(); });
  onDriveEvent.AddListener([this] { ActivateAllCars(); });
  onDriveEvent.AddListener([this] { ResetRaceTimer(); });
  onDriveEvent.AddListener([this] { HideChallenge(); });
}

void RaceSequenceManager::OnDestroy() {
  // A session destroyed up to and including DRIVE counts as quit. From RESULTS on,
  // AnalyticsEndRace has already reported its outcome.
  if (_current <= RaceSequence::DRIVE)
    if (const ChallengeDefinition* challenge = SelectedChallengeQuietly())
      Analytics::LevelQuit(challenge->challengeName);
  if (instance() == this) {
    RaceOutcome::SetSource({});
  }
}

// The state is stored before its event is raised, so listeners see the new state and a nested
// GoToNext counts from it.
void RaceSequenceManager::SetCurrent(RaceSequence value) {
  if (value == _current) return;
  Log::Info(std::string("New state : ") + ToString(value));
  _current = value;
  OnSequenceChange();
}

void RaceSequenceManager::GoToNext() { SetCurrent(Next(_current)); }

Event<>& RaceSequenceManager::EventOf(RaceSequence state) {
  switch (state) {
    case RaceSequence::LOAD: return onLoadEvent;
    case RaceSequence::CHANGETRACK: return onChangetrackEvent;
    case RaceSequence::SPAWN: return onSpawnEvent;
    case RaceSequence::COUNTDOWN: return onCountdownEvent;
    case RaceSequence::DRIVE: return onDriveEvent;
    case RaceSequence::RESULTS: return onResultsEvent;
    case RaceSequence::UNLOAD: break;
  }
  // Shared by UNLOAD and values past it, so a reference is returned on every path.
  return onUnloadEvent;
}

// Stepping on from UNLOAD gives the value 7, which has no event, and Update has no case for it
// either.
void RaceSequenceManager::OnSequenceChange() {
  // Past UNLOAD there is no state and nothing to announce.
  if (_current > RaceSequence::UNLOAD) return;
  EventOf(_current).Invoke();
}

void RaceSequenceManager::Update() {
  switch (_current) {
    case RaceSequence::LOAD: UpdateLoad(); break;
    case RaceSequence::CHANGETRACK: UpdateChangetrack(); break;
    case RaceSequence::SPAWN: UpdateSpawn(); break;
    case RaceSequence::COUNTDOWN: UpdateCountdown(); break;
    case RaceSequence::DRIVE: UpdateDrive(); break;
    case RaceSequence::RESULTS: UpdateResults(); break;
    case RaceSequence::UNLOAD: UpdateUnload(); break;
  }
}

// A 5 s countdown at 0.02 s a frame lasts about 250 frames.
void RaceSequenceManager::UpdateCountdown() {
  countdownTimer -= Time::deltaTime();
  if (countdownTimer <= 0) GoToNext();
}

void RaceSequenceManager::UpdateDrive() {
  // The clock moves before the limit is tested, so the final time can pass maxTime by part of a
  // frame.
  raceTimer += Time::deltaTime();
  EndDriveWhenOver();
}

// The state test matters because GoToNext steps from whatever state is current: called during
// RESULTS, it would skip straight to UNLOAD. In both branches the outcome is written before
// GoToNext, since DisplayResult and the analytics read it during that call. An opponentTimer of 0
// means the opponent hasn't arrived, and a maxTime of 0 or less means no limit.
void RaceSequenceManager::EndDriveWhenOver() {
  const ChallengeDefinition* challenge = SelectedChallengeQuietly();
  if (!challenge || _current != RaceSequence::DRIVE) return;
  if (challenge->type == ChallengeType::RACE && opponentTimer > 0) {
    Log::Info("The opponent finished first: the race is lost");
    playerVictory = false;
    GoToNext();
  } else if (challenge->maxTime > 0 && raceTimer >= challenge->maxTime) {
    Log::Info("The drive reached its time limit of " + MathUtils::FloatToTimeString(challenge->maxTime));
    endedAtTimeLimit = true;
    playerVictory = challenge->type == ChallengeType::TEST_DRIVE;
    GoToNext();
  }
}

void RaceSequenceManager::UpdateResults() {
  endTimer -= Time::deltaTime();
  if (endTimer <= 0) GoToNext();
}

std::string RaceSequenceManager::RaceTimerString() const { return MathUtils::FloatToTimeString(raceTimer); }

void RaceSequenceManager::TogglePause() {
  // The flip relies on a scale of exactly 0 or 1. A scale of 0.5 would stay 0.5 and count as
  // running.
  Time::SetTimeScale(1 - Time::timeScale());
  const bool paused = Time::timeScale() == 0;
  if (UIDashboardDisplay* hud = UIDashboardDisplay::Find()) SetActive(hud->pausePanel, paused);
  if (FaderManager* fader = FaderManager::instance()) {
    if (paused)
      fader->DimBack(0.5f);
    else
      fader->StopDimBack();
  }
}

void RaceSequenceManager::PauseGame() {
  Time::SetTimeScale(0);
  if (UIDashboardDisplay* hud = UIDashboardDisplay::Find()) SetActive(hud->pausePanel, true);
  if (FaderManager* fader = FaderManager::instance()) fader->DimBack(0.5f);
  AudioListener::SetPause(true);
}

void RaceSequenceManager::ResumeGame() {
  Time::SetTimeScale(1);
  if (UIDashboardDisplay* hud = UIDashboardDisplay::Find()) SetActive(hud->pausePanel, false);
  if (FaderManager* fader = FaderManager::instance()) fader->StopDimBack();
  AudioListener::SetPause(false);
}

// With more than one scene loaded, the race goes through the full loading sequence again.
// Otherwise the track stays and the session restarts in place. Both ways end in ResumeGame, so a
// reload chosen from the pause panel doesn't start frozen or muted.
void RaceSequenceManager::ReloadRace() {
  const ChallengeDefinition* challenge = SelectedChallengeQuietly();
  RaceLaunch* launch = RaceLaunch::instance();
  if (Engine::Current().scenes().sceneCount() > 1 && launch && challenge) {
    launch->StartLoadRace(challenge->sceneName);
  } else {
    // The old cars go at once, so that none is left when the states below run and new cars are
    // spawned.
    for (CarController* car : GameObject::FindObjectsOfType<CarController>(true)) DestroyImmediate(&car->gameObject());
    // Passing through LOAD makes the step to CHANGETRACK a real change. SetCurrent ignores the
    // current state, so a reload during CHANGETRACK would otherwise announce nothing.
    SetCurrent(RaceSequence::LOAD);
    // The spawn listener must be in place before CHANGETRACK is announced, because a listener
    // there may advance to SPAWN within the same call.
    if (launch) launch->AttachSpawn(*this);
    if (UIDashboardDisplay* hud = UIDashboardDisplay::Find()) hud->SetChallengeSpecificHUD();
    SetCurrent(RaceSequence::CHANGETRACK);
  }
  ResumeGame();
}

void RaceSequenceManager::BackToGarage() {
  if (GameManager* gm = GameManager::instance()) gm->LoadGarageSceneWithFader();
}

void RaceSequenceManager::ResetCountdown() {
  countdownTimer = timeBeforeEventStart;
  // A finishing time left from the previous run would lose a RACE on the first frame of its drive.
  opponentTimer = 0;
  ActivateAllCars(false);
}

void RaceSequenceManager::ResetEndTimer() { endTimer = 20; }

// Runs as the drive starts, not as it ends, so the results can still read the time and the limit
// flag.
void RaceSequenceManager::ResetRaceTimer() {
  raceTimer = 0;
  endedAtTimeLimit = false;
}

void RaceSequenceManager::ActivateAllCars() { ActivateAllCars(true); }

void RaceSequenceManager::ActivateAllCars(bool activate) {
  for (CarController* car : GameObject::FindObjectsOfType<CarController>(true)) car->canControl = activate;
}

void RaceSequenceManager::CheckControlsChoiceWithDelay() {
  // The delay lets the countdown's listeners finish before the game may be paused.
  Invoke([this] { CheckControlsChoice(); }, 0.2f);
}

void RaceSequenceManager::CheckControlsChoice() {
  PlayerData* profile = PlayerData::instance();
  // A stored mode of 1 or more means the choice was made. A missing entry reads as -1, so it
  // brings up the panel, as do 0 and a missing profile.
  if (profile && profile->GetInt(profile_keys::kControlMode, -1) > 0) return;
  if (UIDashboardDisplay* hud = UIDashboardDisplay::Find()) SetActive(hud->oneTimeControlPanel, true);
  PauseGame();
}

void RaceSequenceManager::DisplayChallenge() {
  UIDashboardDisplay* hud = UIDashboardDisplay::Find();
  const ChallengeDefinition* challenge = SelectedChallengeQuietly();
  if (!hud || !hud->ChallengeText) return;
  hud->ChallengeText->gameObject().SetActive(true);
  if (challenge) hud->ChallengeText->text = Localization::Instance().Get(challenge->challengeName);
}

void RaceSequenceManager::HideChallenge() {
  UIDashboardDisplay* hud = UIDashboardDisplay::Find();
  if (hud && hud->ChallengeText) hud->ChallengeText->gameObject().SetActive(false);
}

void RaceSequenceManager::CheckTraffic() {
  RaceTrackManager* track = RaceTrackManager::instance();
  const ChallengeDefinition* challenge = SelectedChallengeQuietly();
  // trafficManagerOf is empty until the traffic code installs it, and calling an empty
  // std::function throws.
  if (!track || !challenge || !trafficManagerOf) return;
  if (Component* traffic = trafficManagerOf(track->gameObject())) traffic->SetEnabled(challenge->hasTraffic);
}

namespace {
// Builds the name as car ID, challenge type and scene, joined by slashes. Start and end reports
// both use it, so they match as long as the selection doesn't change. Without a car the name
// begins with a slash.
std::string LevelName(const ChallengeDefinition& challenge) {
  GameManager* gm = GameManager::instance();
  CarCusto* car = gm ? gm->SelectedCar() : nullptr;
  std::string id = car && car->carDefRef ? car->carDefRef->ID : std::string();
  return id + "/" + ToString(challenge.type) + "/" + challenge.sceneName;
}
}  // namespace

void RaceSequenceManager::AnalyticsStartRace() {
  if (const ChallengeDefinition* challenge = SelectedChallengeQuietly()) Analytics::LevelStart(LevelName(*challenge));
}

void RaceSequenceManager::AnalyticsEndRace() {
  const ChallengeDefinition* challenge = SelectedChallengeQuietly();
  if (!challenge) return;
  AnalyticsParams params{{"qualitySetting", static_cast<double>(QualitySettings::GetQualityLevel())}};
  // A test drive that reaches its time limit has playerVictory set, so it is reported as complete.
  if (playerVictory)
    Analytics::LevelComplete(LevelName(*challenge), params);
  else
    Analytics::LevelFail(LevelName(*challenge), params);
}

}  // namespace kestrova
