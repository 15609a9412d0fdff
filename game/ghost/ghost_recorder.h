#pragma once
// Rides on the player's car in a time attack: samples the car's pose at every physics step and
// writes the samples to the challenge's ghost file when the profile reports a new best (or the
// developer switch asks for every run).

#include <string>
#include <vector>

#include "platform/objects.h"

namespace kestrova {

class GhostRecorder : public Component {
 public:
  std::vector<Vector3> positions;
  std::vector<Quaternion> rotations;
  bool isRecording = false;
  // The challenge whose ghost file is written; empty: the game manager's selected challenge.
  std::string challengeName;

  // Room kept for ten minutes of steps, so that a normal run never grows the lists.
  static constexpr std::size_t kReservedSamples = 30000;

  // Starts a new recording: empty lists, recording on.
  void StartReplay();
  // Writes every sample so far to the ghost file; false (and logged) when it cannot.
  bool SaveReplay();

  void Start() override;
  void FixedUpdate() override;

 private:
  Subscription highScore_;
  Subscription ghostRecord_;
};

// The challenge the ghost files are about: `name` when given, else the selected challenge's
// name, else empty (logged by the game manager).
std::string GhostChallengeName(const std::string& name);

}  // namespace kestrova
