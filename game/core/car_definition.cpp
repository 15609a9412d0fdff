/*
 * Resolves a car's paint by position in its own list or by identifier in the profile's catalogue;
 * both return pointers into those vectors, so they hold only while the vectors are unchanged.
 */
#include "game/core/car_definition.h"

#include "game/core/player_data.h"
#include "platform/log.h"

namespace kestrova {

const CarPaint* CarDefinition::GetCarPaint(int index) const {
  if (index < 0 || index >= static_cast<int>(carPaints.size())) {
    Log::Error("Car " + ID + " has no paint at index " + std::to_string(index));
    return nullptr;
  }
  return &carPaints[static_cast<std::size_t>(index)];
}

// A missing profile or missing parameters also give null, without a log entry.
const CarPaint* CarDefinition::GetCarPaint(const std::string& id) const {
  PlayerData* profile = PlayerData::instance();
  if (!profile || !profile->gParams) return nullptr;
  for (const CarPaint& paint : profile->gParams->carPaints)
    if (paint.unlockID == id) return &paint;
  return nullptr;
}

}  // namespace kestrova
