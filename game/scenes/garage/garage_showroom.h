#pragma once
// The showroom hall: a lit floor, a turntable under every display spot (where the game
// manager's anchors stand), walls and lights.

#include "game/garage/garage_managers.h"
#include "platform/objects.h"

namespace kestrova {

// Where the camera stands when the garage opens, and what it looks at.
inline constexpr Vector3 kEntranceCameraPosition{0, 4.2f, -15};
inline constexpr Vector3 kEntranceLookAt{0, 0.6f, 0};

// Builds the hall in the scene being built.
void BuildShowroom();

// Turns a display spot slowly with the car on it (not while its car is selected).
class DisplaySpot : public Component {
 public:
  int anchorIndex = 0;  // carousel index
  float degreesPerSecond = 7;
  void Update() override;
};

}  // namespace kestrova
