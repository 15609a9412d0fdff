#pragma once
// The appearance component of a garage or race car. The game core needs its authored facts
// (which car it is, whether it is a playable car or a preview) for the garage list and the
// profile's score lookups; its behaviour (repainting, minimap marker, taps) belongs to the
// garage.

#include <string>

#include "game/core/car_definition.h"
#include "game/core/car_player_values.h"
#include "game/core/challenge_type.h"
#include "platform/objects.h"

namespace kestrova {

class CarCusto : public Component {
 public:
  std::string ghostMat;    // material name used when the car is a ghost
  bool playable = true;    // false for previews of cars not yet owned
  int currentColor = 0;    // paint index in use
  int materialID = -1;     // paint slot of the body; -1: cannot be repainted
  CarPlayerValues cpvRef;  // the profile entry of the owned car
  const CarDefinition* carDefRef = nullptr;
  PilotType pilotType = PilotType::player;
};

}  // namespace kestrova
