#pragma once
// Every authored record of the game, loaded once at start and shared read-only. The records
// point at each other (a car at its challenges and group, a challenge at its car), so they
// live here together and are handed out by reference.

#include <memory>
#include <string>
#include <vector>

#include "game/core/car_definition.h"
#include "game/core/challenge_definition.h"
#include "game/core/global_game_params.h"

namespace kestrova {

struct GameRecords {
  GlobalGameParams globalParams;
  std::vector<std::unique_ptr<CarDefinition>> cars;  // in the authored list order
  std::vector<std::unique_ptr<ChallengeDefinition>> challenges;

  std::vector<const CarDefinition*> CarList() const;
  const CarDefinition* FindCar(const std::string& id) const;
  const ChallengeDefinition* FindChallenge(const std::string& name) const;
};

using GameRecordsPtr = std::shared_ptr<const GameRecords>;

}  // namespace kestrova
