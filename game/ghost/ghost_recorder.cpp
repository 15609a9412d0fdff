/*
 * Collects the car's poses and writes them out as ghost text. Start subscribes SaveReplay to the
 * profile's events and begins recording; FixedUpdate then adds one position and one rotation per
 * step, which keeps the two lists the same length for WriteGhostText.
 */
#include "game/ghost/ghost_recorder.h"

#include "game/core/game_manager.h"
#include "game/core/player_data.h"
#include "game/ghost/ghost_file.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scheduling.h"

namespace kestrova {

// GhostPlayer resolves its challenge here too, so player and recorder reach the same file for the
// same name.
std::string GhostChallengeName(const std::string& name) {
  if (!name.empty()) return name;
  if (GameManager* gm = GameManager::instance())
    if (const ChallengeDefinition* challenge = gm->SelectedChallenge()) return challenge->name;
  return {};
}

void GhostRecorder::Start() {
  if (PlayerData* profile = PlayerData::instance()) {
    highScore_ = profile->onHighScoreEvent.Subscribe([this] { SaveReplay(); });
    ghostRecord_ = profile->onGhostRecordEvent.Subscribe([this] { SaveReplay(); });
  }
  StartReplay();
}

void GhostRecorder::StartReplay() {
  positions = {};
  rotations = {};
  positions.reserve(kReservedSamples);
  rotations.reserve(kReservedSamples);
  isRecording = true;
}

void GhostRecorder::FixedUpdate() {
  if (!isRecording || Time::timeScale() == 0) return;
  // The body's pose is the simulated one; the transform may be drawn between two steps.
  if (const Rigidbody* body = GetComponent<Rigidbody>()) {
    positions.push_back(body->position());
    rotations.push_back(body->rotation());
  } else {
    positions.push_back(transform().position());
    rotations.push_back(transform().rotation());
  }
}

// Recording goes on after a save and the lists stay as they are, so a later save writes the
// earlier samples again with the new ones behind them.
bool GhostRecorder::SaveReplay() {
  Log::Info("SAVING REPLAY");
  const std::string challenge = GhostChallengeName(challengeName);
  if (challenge.empty()) {
    Log::Error("Ghost not saved: no challenge is selected");
    return false;
  }
  FileResult folder = Files::CreateDirectories(GhostFolder());
  // A failed folder result stands in for the write result, so one check reports either failure.
  FileResult written =
      folder ? Files::WriteAllText(GhostFilePath(challenge), WriteGhostText(positions, rotations)) : folder;
  if (!written) Log::Error("Ghost not saved to " + GhostFilePath(challenge) + ": " + written.error);
  return written.ok;
}

}  // namespace kestrova
