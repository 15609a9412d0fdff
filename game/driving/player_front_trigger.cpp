#include "game/driving/player_front_trigger.h"

#include "game/driving/player_car_controller.h"

namespace kestrova {

void PlayerFrontTrigger::Start() { _playerController = gameObject().GetComponentInParent<PlayerCarController>(); }

void PlayerFrontTrigger::OnTriggerStay(Collider& other) {
  // Only another car counts as something in front; the car's own parts never reach here.
  if (PlayerCarController* player = _playerController.get(); player && FindCarController(other.gameObject()))
    player->RegisterFrontThreat();
}

}  // namespace kestrova
