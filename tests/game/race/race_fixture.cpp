/*
 * Sets up a race for the tests without a track scene: a challenge is selected with its own car,
 * and the sequence manager and HUD are reused if they exist or made on first request. The
 * destructor puts back the global time scale and audio pause, so a test that ends while paused
 * does not stop the next one.
 */
#include "tests/game/race/race_fixture.h"

#include <stdexcept>

#include "game/scenes/race/race_hud_canvas.h"
#include "game/scenes/race/race_session.h"
#include "platform/audio.h"
#include "platform/scheduling.h"
#include "platform/vehicle.h"

namespace kestrova::testing {

RaceGame::RaceGame() { VehicleSettings::Get().Reset(); }

RaceGame::~RaceGame() {
  Time::SetTimeScale(1);
  AudioListener::SetPause(false);
  VehicleSettings::Get().Reset();
}

const ChallengeDefinition& RaceGame::Select(const std::string& name) {
  const ChallengeDefinition& challenge = core_.Challenge(name);
  RaceChoice choice{&challenge, OwnCarOf(core_.records(), challenge)};
  // The exception ends the test here with the challenge's name, before it can run on without a
  // selected race.
  if (!SelectRace(choice)) throw std::runtime_error("cannot select " + name);
  return challenge;
}

RaceSequenceManager& RaceGame::Sequence() {
  if (RaceSequenceManager* race = RaceSequenceManager::instance()) return *race;
  return *GameObject::Create("RaceSequenceManager")->AddComponent<RaceSequenceManager>();
}

UIDashboardDisplay& RaceGame::Hud() {
  if (UIDashboardDisplay* hud = UIDashboardDisplay::Find()) return *hud;
  return *BuildRaceHud();
}

}  // namespace kestrova::testing
