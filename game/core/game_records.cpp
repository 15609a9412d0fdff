/*
 * Hands out plain pointers to the records. Each record has its own unique_ptr, so a pointer
 * survives growth of the list but not the end of GameRecords; lookups compare exactly and give
 * null without a match.
 */
#include "game/core/game_records.h"

namespace kestrova {

std::vector<const CarDefinition*> GameRecords::CarList() const {
  std::vector<const CarDefinition*> list;
  list.reserve(cars.size());
  for (const auto& car : cars) list.push_back(car.get());
  return list;
}

const CarDefinition* GameRecords::FindCar(const std::string& id) const {
  for (const auto& car : cars)
    if (car->ID == id) return car.get();
  return nullptr;
}

const ChallengeDefinition* GameRecords::FindChallenge(const std::string& name) const {
  for (const auto& challenge : challenges)
    if (challenge->name == name) return challenge.get();
  return nullptr;
}

}  // namespace kestrova
