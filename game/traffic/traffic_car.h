#pragma once
// On every traffic car: puts it back into the pool (deactivates it) once it is too far from
// the player, sooner when it has fallen behind.

#include "platform/objects.h"

namespace kestrova {

class TrafficCar : public Component {
 public:
  Ref<GameObject> playerRef;    // the player car's object
  float disableDistance = 100;  // m; the manager's despawn distance
  bool isBehindPlayer = false;

  void CheckIfBehindPlayer();

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
};

}  // namespace kestrova
