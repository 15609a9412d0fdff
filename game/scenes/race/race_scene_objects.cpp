#include "game/scenes/race/race_scene_objects.h"

#include "game/core/game_manager.h"
#include "game/debug/debug_actions.h"
#include "game/driving/ui_dashboard_display.h"
#include "game/race/race_cameras.h"
#include "game/race/race_launch.h"
#include "game/race/race_sequence_manager.h"
#include "game/race/start_line_manager.h"
#include "game/scenes/race/race_hud_canvas.h"
#include "game/track/race_track_manager.h"
#include "platform/audio.h"
#include "platform/rendering.h"
#include "platform/vehicle.h"

namespace kestrova {

namespace {
void BuildPlayerCamera() {
  GameObject* object = GameObject::Create("Main Camera");
  object->tag = "MainCamera";
  auto* camera = object->AddComponent<Camera>();
  camera->fieldOfView = 60;
  camera->farClipPlane = 1500;
  object->AddComponent<AudioListener>();
  VehicleSettings::Get().SetActivePlayerCamera(object->AddComponent<ChaseCamera>());
}

// Beside the road just past an interface, looking back across it at the cars crossing it.
void PlaceAtFinish(Transform& camera, const TrackInterface& at) {
  const Vector3 side = at.position() + at.right() * (at.width() * 0.5f + 6) + at.look() * 10 + Vector3{0, 3, 0};
  camera.SetPosition(side);
  camera.SetRotation(Quaternion::LookRotation(at.position() - side));
}

// At the scene's start line until the spawn knows the challenge's finish.
GameObject* BuildFinishCamera(const TrackSceneLayout& layout, UIDashboardDisplay* hud) {
  GameObject* object = GameObject::Create("FinishCamera");
  if (RaceTrackManager* track = RaceTrackManager::instance()) {
    const TrackVariantEntry* road = layout.FindVariant(layout.roadVariant);
    if (const TrackInterface* at = track->GetInterface(road ? road->startInterface : 0))
      PlaceAtFinish(object->transform(), *at);
  }
  auto* camera = object->AddComponent<Camera>();
  camera->fieldOfView = 45;
  camera->farClipPlane = 600;
  auto* finish = object->AddComponent<FinishCamera>();
  if (hud) finish->photoFinish = hud->PhotoFinish;
  return object;
}

// At the spawn, with the challenge's own track variant in place: the finish camera goes to the
// challenge's end interface, and a top-speed run gets its speed trap there.
void DressForChallenge(const Ref<GameObject>& finishCamera) {
  GameManager* gm = GameManager::instance();
  const ChallengeDefinition* challenge = gm ? gm->SelectedChallenge() : nullptr;
  RaceTrackManager* track = RaceTrackManager::instance();
  if (!challenge || !track || challenge->endChallengeInterface < 0) return;
  const TrackInterface* end = track->GetInterface(challenge->endChallengeInterface);
  if (!end) return;
  if (finishCamera) PlaceAtFinish(finishCamera->transform(), *end);
  if (challenge->type == ChallengeType::TOP_SPEED)
    if (RaceLaunch* launch = RaceLaunch::instance()) launch->SpawnSpeedTrap(end->position(), end->rotation());
}
}  // namespace

void AddRaceSceneObjects(const TrackSceneLayout& layout) {
  auto* race = GameObject::Create("RaceSequenceManager")->AddComponent<RaceSequenceManager>();
  BuildPlayerCamera();
  UIDashboardDisplay* hud = BuildRaceHud();
  Ref<GameObject> finishCamera = BuildFinishCamera(layout, hud);
  race->onSpawnEvent.AddListener([finishCamera] { DressForChallenge(finishCamera); });
  GameObject::Create("IntroCamera")->AddComponent<IntroCamera>();
  // The developer switches that hide scenery groups while racing.
  GameObject::Create("TrunkDebug")->AddComponent<TrunkDebug>();

  if (GameObject* lines = GameObject::Find("StartLines")) {
    auto* manager = lines->AddComponent<StartLineManager>();
    for (Transform* child : lines->transform().children()) manager->startLines.emplace_back(&child->gameObject());
  }
  GameObject* blocks = GameObject::Create("RoadBlocksManager");
  blocks->AddComponent<RoadBlocksManager>()->blocksToActivate = layout.blocksToActivate;
}

}  // namespace kestrova
