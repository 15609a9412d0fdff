/*
 * Replays a recorded run as a car that takes no part in physics. Awake makes the car inert and
 * ties its visibility to the race's countdown and drive events, and Start loads the samples
 * through ReadFile and ReadGhost. From then on FixedUpdate steps iterator through the samples, one
 * per physics step, and Update draws a pose between that sample and the next. After each move
 * UpdateTrackPosition follows the ghost along the track's interfaces and, when reportsGaps is set,
 * tells the race about each one passed or taken back.
 */
#include "game/ghost/ghost_player.h"

#include <filesystem>

#include "game/ghost/ghost_file.h"
#include "game/ghost/ghost_recorder.h"
#include "game/ghost/rival_run.h"
#include "game/race/race_sequence_manager.h"
#include "game/track/race_track_manager.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/scheduling.h"

namespace kestrova {

namespace {

// The plane through an interface facing along its road direction, flattened to the ground.
Plane InterfacePlane(const TrackInterface& ti) {
  Vector3 look = ti.look();
  // Without height the normal lies flat, so the plane stands upright even where the road climbs.
  look.y = 0;
  return Plane(look.normalized(), ti.position());
}

}  // namespace

void GhostPlayer::Awake() {
  RaceSequenceManager* race = RaceSequenceManager::instance();
  if (!race) return;
  // Kept as the sign that the car has something to draw: HideGhost and ShowGhost do nothing
  // without it, so it must be found before the call below.
  mesh = gameObject().GetComponentInChildren<MeshRenderer>(true);
  HideGhost();
  // A ghost passes through everything: whatever the template carries takes no part in physics.
  for (Collider* c : gameObject().GetComponentsInChildren<Collider>(true)) c->SetEnabled(false);
  for (Rigidbody* body : gameObject().GetComponentsInChildren<Rigidbody>(true)) body->SetIsKinematic(true);
  countdown_ = race->onCountdownEvent.Subscribe([this] { HideGhost(); });
  drive_ = race->onDriveEvent.Subscribe([this] { ShowGhost(); });
}

void GhostPlayer::Start() {
  const bool read = ReadFile();
  iterator = 0;
  isReplaying = read;
  _trackManager = RaceTrackManager::instance();
  if (_trackManager) {
    int section = _trackManager->GetInterface(transform().position());
    _currentInterfaceNum = section == RaceTrackChain::kNoInterface ? 0 : section;
  }
  if (RaceSequenceManager* race = RaceSequenceManager::instance())
    load_ = race->onLoadEvent.Subscribe([this] { RemoveGhost(); });
}

bool GhostPlayer::ReadFile() {
  positions = {};
  rotations = {};
  const std::string challenge = GhostChallengeName(challengeName);
  if (challenge.empty()) return false;
  if (const RivalRun* rival = RivalRuns::For(challenge)) {
    Log::Info("The ghost is the run of " + rival->alias);
    return ReadGhost(rival->ghostPath);
  }
  const std::string path = GhostFilePath(challenge);
  if (FileResult folder = Files::CreateDirectories(GhostFolder()); !folder) {
    Log::Error("Ghost folder " + GhostFolder() + ": " + folder.error);
    return false;
  }
  // The first time, the shipped ghost is copied to the player's path, so the read below has one
  // source and later runs find the file there.
  if (!Files::Exists(path)) {
    TextFile shipped = Resources::LoadText(GhostResourceName(challenge));
    if (!shipped) {
      Log::Error("No ghost for " + challenge + ": " + shipped.error);
      return false;
    }
    if (FileResult copied = Files::WriteAllText(path, shipped.text); !copied) {
      Log::Error("Ghost " + path + " not written: " + copied.error);
      return false;
    }
  }
  return ReadGhost(path);
}

bool GhostPlayer::ReadGhost(const std::string& path) {
  // A file that could not hold a run is refused before it is read into memory.
  std::error_code sizeError;
  if (std::filesystem::file_size(path, sizeError) > kMaxGhostFileBytes) {
    Log::Error("Ghost " + path + ": larger than " + std::to_string(kMaxGhostFileBytes) +
               " bytes; the ghost does not replay");
    return false;
  }
  TextFile text = Files::ReadAllText(path);
  if (!text) {
    Log::Error("Ghost " + path + ": " + text.error);
    return false;
  }
  GhostReadResult parsed = ParseGhostText(text.text);
  if (!parsed.ok) {
    Log::Error("Ghost " + path + ": " + parsed.error + "; the ghost does not replay");
    return false;
  }
  // Stored only after the whole file has parsed, so both lists hold the same number of samples.
  positions = std::move(parsed.track.positions);
  rotations = std::move(parsed.track.rotations);
  return true;
}

void GhostPlayer::StartReplay() {
  isReplaying = true;
  iterator = 0;
}

void GhostPlayer::SetMeshShown(bool shown) {
  // The car model is several renderers (body, wheels, lights); they come and go together.
  for (MeshRenderer* r : gameObject().GetComponentsInChildren<MeshRenderer>(true)) r->SetEnabled(shown);
}

void GhostPlayer::HideGhost() {
  if (mesh) SetMeshShown(false);
}

void GhostPlayer::ShowGhost() {
  if (mesh) SetMeshShown(true);
}

void GhostPlayer::RemoveGhost() { Destroy(&gameObject()); }

void GhostPlayer::FixedUpdate() {
  if (!isReplaying || Time::timeScale() == 0) return;
  if (iterator < static_cast<int>(positions.size())) {
    ++iterator;
    timeSinceLastFixedUpdate = 0;
  }
}

void GhostPlayer::Update() {
  // The size is made an int before the 1 is taken off: with no samples the limit is -1 and Update
  // returns, where an unsigned 0 - 1 would be huge. It also keeps i + 1 inside the lists.
  if (!isReplaying || Time::timeScale() == 0 || iterator >= static_cast<int>(positions.size()) - 1) return;
  timeSinceLastFixedUpdate += Time::deltaTime();
  // Share of the physics step gone by: 0.005 s into a step of 0.02 s gives 0.25, a quarter of the
  // way to the next sample.
  const float t = Mathf::Clamp01((Time::time() - Time::fixedTime()) / Time::fixedDeltaTime());
  const auto i = static_cast<std::size_t>(iterator);
  transform().SetPosition(Vector3::Lerp(positions[i], positions[i + 1], t));
  transform().SetRotation(Quaternion::Lerp(rotations[i], rotations[i + 1], t));
  UpdateTrackPosition();
}

void GhostPlayer::UpdateTrackPosition() {
  RaceTrackManager* track = _trackManager.get();
  const int count = track ? track->GetInterfaceCount() : 0;
  if (count == 0) return;
  _currentTarget = track->GetInterface(_currentInterfaceNum);
  _previousTarget = track->GetInterface(_previousInterfaceNum);
  if (!_currentTarget || !_previousTarget) return;
  const Vector3 p = transform().position();
  RaceSequenceManager* race = RaceSequenceManager::instance();
  // Past the current interface: moves on by one, wrapping at the end. With count 10, current 9
  // becomes previous and 0 is next; the race hears the new current number.
  if (InterfacePlane(*_currentTarget).GetSide(p)) {
    _previousTarget = _currentTarget;
    _previousInterfaceNum = _currentInterfaceNum;
    _currentInterfaceNum = (_currentInterfaceNum + 1) % count;
    if (race && reportsGaps) race->PassInterface(false, _currentInterfaceNum, 0);
    _currentTarget = track->GetInterface(_currentInterfaceNum);
  } else if (!InterfacePlane(*_previousTarget).GetSide(p)) {
    // Back behind the previous interface: both numbers go back one, so with count 10, current 1
    // and previous 0 become 0 and 9.
    _currentInterfaceNum = _previousInterfaceNum;
    _previousInterfaceNum = _currentInterfaceNum == 0 ? count - 1 : _currentInterfaceNum - 1;
    if (race && reportsGaps) race->UnregisterInterface(false, _currentInterfaceNum);
    _currentTarget = _previousTarget;
    _previousTarget = track->GetInterface(_previousInterfaceNum);
  }
}

}  // namespace kestrova
