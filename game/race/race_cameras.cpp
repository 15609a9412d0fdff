/*
 * Switches the player's chase camera between driving and cinematic modes and takes the finish
 * photo. The countdown event starts the cinematic mode, and leaving the animator's intro state
 * restores the view number kept in the profile. The finish camera and the results image share one
 * render texture: the results event turns the camera on, Update turns it off and reveals the
 * image, and the load event hides it again for the next run.
 */
#include "game/race/race_cameras.h"

#include "game/core/audio_manager.h"
#include "game/core/fader_manager.h"
#include "game/core/game_manager.h"
#include "game/core/player_data.h"
#include "game/core/profile_keys.h"
#include "game/driving/player_car_controller.h"
#include "game/race/race_sequence_manager.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/vehicle.h"

namespace kestrova {

void SetCameraView(ChaseCamera& camera, int view) {
  switch (view) {
    case 0:
      camera.cameraMode = ChaseCamera::CameraMode::TPS;
      camera.distance = 5.8f;
      camera.height = 1.8f;
      break;
    case 1:
      camera.cameraMode = ChaseCamera::CameraMode::TPS;
      camera.distance = 7.0f;
      camera.height = 2.4f;
      break;
    default:
      if (camera.hoodViewAllowed && camera.HasHoodCamera())
        camera.cameraMode = ChaseCamera::CameraMode::FPS;
      else
        camera.ChangeCamera();
      break;
  }
  // The requested number is stored, not the mode that resulted, so view 2 is remembered even when
  // the car has no hood camera.
  if (PlayerData* profile = PlayerData::instance()) profile->SetInt(profile_keys::kCameraMode, view);
}

namespace {
// The reference can be empty, so callers test the result for null.
ChaseCamera* PlayerCamera() { return VehicleSettings::Get().activePlayerCamera.get(); }
}  // namespace

void IntroCamera::Start() {
  if (RaceSequenceManager* race = RaceSequenceManager::instance()) {
    Log::Info("Set cinematic listener");
    countdown_ = race->onCountdownEvent.Subscribe([this] { StartIntro(); });
  }
}

void IntroCamera::StartIntro() {
  if (ChaseCamera* camera = PlayerCamera()) camera->cameraMode = ChaseCamera::CameraMode::CINEMATIC;
  Log::Info("Set Camera to CINEMATIC");
}

void IntroCamera::StartOutro() {
  ChaseCamera* camera = PlayerCamera();
  if (!camera) return;
  camera->cameraMode = ChaseCamera::CameraMode::CINEMATIC;
  // A rig without an animator still leaves the camera in cinematic mode; only the "EndRace"
  // animation is skipped.
  if (GameObject* rig = camera->cinematicCamera.get())
    if (Animator* animator = rig->GetComponentInChildren<Animator>()) animator->SetTrigger("EndRace");
}

void CinematicIntroBehaviour::OnStateExit(Animator&, const AnimatorStateInfo&) {
  ChaseCamera* camera = PlayerCamera();
  if (!camera) return;
  camera->SetCurrentRotation();
  PlayerData* profile = PlayerData::instance();
  SetCameraView(*camera, profile ? profile->GetInt(profile_keys::kCameraMode, 0) : 0);
}

void FinishCamera::Start() {
  cam = GetComponent<Camera>();
  // The image shows the same texture the camera draws into, so no copy is needed. The size is
  // fixed here and does not follow later changes of the screen.
  tex = std::make_shared<RenderTexture>(Input::screenWidth(), Input::screenHeight());
  if (cam) cam->targetTexture = tex;
  if (photoFinish) photoFinish->texture = tex;
  if (RaceSequenceManager* race = RaceSequenceManager::instance()) {
    results_ = race->onResultsEvent.Subscribe([this] { TakeSnapshot(); });
    load_ = race->onLoadEvent.Subscribe([this] { Initialization(); });
  }
  // Both stay off until TakeSnapshot, so the camera draws nothing during the race.
  if (photoFinish) photoFinish->gameObject().SetActive(false);
  if (cam) cam->SetEnabled(false);
}

void FinishCamera::TakeSnapshot() {
  if (AudioManager* audio = AudioManager::instance()) audio->playFlash();
  GameManager* gm = GameManager::instance();
  const ChallengeDefinition* challenge = gm ? gm->SelectedChallenge() : nullptr;
  CarController* car = VehicleSettings::Get().activePlayerVehicle.get();
  PlayerCarController* player = car ? car->GetComponent<PlayerCarController>() : nullptr;
  // The comparison is strict: damage equal to maxDamage does not count as a wreck. In other cases
  // the camera stays where it was placed.
  if (challenge && challenge->type == ChallengeType::DELIVERY && player && player->damageTaken > player->maxDamage)
    if (Camera* main = Camera::main()) {
      // The crash is shown from where the player saw it.
      transform().SetPosition(main->transform().position());
      transform().SetRotation(main->transform().rotation());
    }
  // The sound is paused from the fader's callback, so without a fader it keeps playing.
  if (FaderManager* fader = FaderManager::instance()) fader->Flash([this] { pauseSound(); });
  if (cam) cam->SetEnabled(true);
  nextFrame = true;
}

void FinishCamera::Initialization() {
  // Undoes pauseSound; otherwise the reloaded race would start silent.
  AudioListener::SetPause(false);
  if (photoFinish) photoFinish->gameObject().SetActive(false);
  if (cam) cam->SetEnabled(false);
}

void FinishCamera::pauseSound() { AudioListener::SetPause(true); }

void FinishCamera::Update() {
  if (!cam || !cam->enabled()) return;
  // The camera draws into the photo on two frames; the last picture stays.
  if (nextFrame) {
    // The first Update after the snapshot only clears the flag, leaving the camera on for another
    // frame. The second one switches it off, after which the check at the top ends each call
    // early.
    nextFrame = false;
    return;
  }
  cam->SetEnabled(false);
  if (photoFinish) photoFinish->gameObject().SetActive(true);
}

}  // namespace kestrova
