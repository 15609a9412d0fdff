#pragma once
// Rides on the ghost car of a time attack: reads the challenge's ghost file (the shipped one on
// the first attempt), replays one sample per physics step, placed between samples for the
// frames in between, and reports the interfaces it passes to the race's time gaps. The ghost
// is hidden through the countdown and removed when the race reloads. A leaderboard run chosen
// for the challenge (RivalRuns) is replayed instead; beside an opponent it leaves the gaps to it.

#include <string>
#include <vector>

#include "platform/objects.h"

namespace kestrova {

class MeshRenderer;
class RaceTrackManager;
class TrackInterface;

class GhostPlayer : public Component {
 public:
  std::vector<Vector3> positions;
  std::vector<Quaternion> rotations;
  bool isReplaying = false;
  int iterator = 0;  // index of the sample the ghost is leaving
  Ref<MeshRenderer> mesh;
  float timeSinceLastFixedUpdate = 0;  // kept; the pose follows the engine's clocks
  // The challenge whose ghost is replayed; empty: the game manager's selected challenge.
  std::string challengeName;
  // Whether passing an interface counts in the race's time gaps (a time attack's ghost does).
  bool reportsGaps = true;

  // Loads the ghost file; false (logged, no samples kept) when there is none or it is refused.
  bool ReadFile();
  void StartReplay();
  void HideGhost();
  void ShowGhost();
  void UpdateTrackPosition();
  void RemoveGhost();

  int currentInterfaceNum() const { return _currentInterfaceNum; }
  int previousInterfaceNum() const { return _previousInterfaceNum; }

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;

 private:
  void SetMeshShown(bool shown);
  bool ReadGhost(const std::string& path);

  Ref<RaceTrackManager> _trackManager;
  const TrackInterface* _currentTarget = nullptr;   // valid for the call that sets it
  const TrackInterface* _previousTarget = nullptr;  // likewise
  int _currentInterfaceNum = 0;
  int _previousInterfaceNum = 0;
  Subscription countdown_, drive_, load_;
};

}  // namespace kestrova
