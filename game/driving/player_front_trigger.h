#pragma once
// The player car's front volume: anything inside it tells the player controller that the car
// is blocked rather than crawling.

#include "game/ai/car_triggers.h"

namespace kestrova {

class PlayerCarController;

class PlayerFrontTrigger : public CarTriggerBase {
 public:
  void Start() override;
  void OnTriggerStay(Collider& other) override;

 private:
  Ref<PlayerCarController> _playerController;
};

}  // namespace kestrova
