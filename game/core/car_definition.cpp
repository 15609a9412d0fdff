#include "game/core/car_definition.h"

#include "game/core/player_data.h"

namespace kestrova {

const CarPaint& CarDefinition::GetCarPaint(int index) const { return carPaints.at(static_cast<std::size_t>(index)); }

const CarPaint* CarDefinition::GetCarPaint(const std::string& id) const {
  PlayerData* profile = PlayerData::instance();
  if (!profile || !profile->gParams) return nullptr;
  for (const CarPaint& paint : profile->gParams->carPaints)
    if (paint.unlockID == id) return &paint;
  return nullptr;
}

}  // namespace kestrova
