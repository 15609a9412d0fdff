/*
 * Switches the car off by its distance from the player, with half the limit when it is behind.
 * Behind is tested every 3 seconds, distance on each update.
 */
#include "game/traffic/traffic_car.h"

#include "platform/vehicle.h"

namespace kestrova {

void TrafficCar::OnEnable() {
  InvokeRepeating([this] { CheckIfBehindPlayer(); }, 3, 3);
  // A reused car must not keep the flag of its last drive.
  isBehindPlayer = false;
  if (CarController* player = VehicleSettings::Get().activePlayerVehicle.get()) playerRef = &player->gameObject();
}

// Without this each reuse from the pool would add another repeating check.
void TrafficCar::OnDisable() { CancelInvoke(); }

void TrafficCar::Update() {
  GameObject* player = playerRef.get();
  if (!player) return;
  const float d = Vector3::Distance(transform().position(), player->transform().position());
  if (d > disableDistance || (isBehindPlayer && d > disableDistance * 0.5f)) gameObject().SetActive(false);
}

void TrafficCar::CheckIfBehindPlayer() {
  GameObject* player = playerRef.get();
  if (!player) return;
  const Plane plane(player->transform().forward(), player->transform().position());
  isBehindPlayer = !plane.GetSide(transform().position());
}

}  // namespace kestrova
