#pragma once
// Distance-driven streaming: one trigger volume per portion, named like the portion's scene.
// Each frame the portion scene of a volume near the player's car is loaded (or shown), and one
// far from it is hidden; a loaded portion is never unloaded. At most one portion changes per
// frame; a load completes within the frame that starts it.

#include <vector>

#include "platform/objects.h"
#include "platform/scenes.h"

namespace kestrova {

class CarController;
class Collider;

class NonLinearRaceLoading : public Component {
 public:
  std::vector<Ref<Collider>> loadTriggers;  // none given: every collider below this object
  float frontLoadDistance = 200;            // m
  float rearLoadDistance = 100;             // m
  float unloadMargin = 100;                 // m
  bool cleaningNeeded = false;
  Ref<CarController> playerCar;

  void Start() override;
  void Update() override;
};

}  // namespace kestrova
