#pragma once
// A race started from outside the garage (the `kestrova race` program, the developer console,
// the scenario tests): the car and challenge are checked against the records and the track
// data, the race's scenes and templates are registered, and the selection is made exactly as
// the garage makes it before the race launch takes over.

#include <string>

#include "game/core/game_records.h"
#include "platform/objects.h"

namespace kestrova {

class Engine;

struct RaceChoice {
  const ChallengeDefinition* challenge = nullptr;
  const CarDefinition* car = nullptr;
};

// Finds the challenge and the car (empty `carCode`: the challenge's own car) and checks that
// the challenge's scene, track variant and start line exist under `dataDir`. Answers the
// message naming what is missing (with the known names for an unknown challenge or car), or
// an empty string.
std::string ResolveRace(const GameRecords& records, const std::string& dataDir, const std::string& challengeName,
                        const std::string& carCode, RaceChoice& out);

// The car whose challenge list holds `challenge`, or null.
const CarDefinition* OwnCarOf(const GameRecords& records, const ChallengeDefinition& challenge);

// The track scenes, the loading scene and the race templates.
void RegisterRaceContent(Engine& engine, const std::string& dataDir, const GameRecords& records);

// The kept managers with the race's share; built once.
GameObject& BuildRaceManagers(const GameRecords& records);

// Puts the car in the garage list if it is not there and selects it and the challenge as the
// garage does. False (logged) without a game manager.
bool SelectRace(const RaceChoice& choice);
// SelectRace, then the race launch. The managers must exist and have started.
void StartRace(const RaceChoice& choice);

// Plays the parts of a run nobody is there to play: taps the loading screen once it asks,
// chooses the keyboard when the first race asks, and ends a drive that reaches
// `maxTime` (s of race time; 0: no limit) as lost.
class RaceScript : public Component {
 public:
  float maxTime = 0;
  bool timedOut = false;

  void Update() override;
};

}  // namespace kestrova
