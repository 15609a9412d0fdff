/*
 * Reduces a car that carries both controllers to the one that should drive it, creating a missing
 * one on the way. Both Make functions leave canControl off and use externalController to tell
 * whether an AI drives.
 */
#include "game/driving/car_drivers.h"

#include "game/ai/ai_car_controller.h"
#include "game/ai/race_context.h"
#include "game/driving/player_car_controller.h"
#include "platform/vehicle.h"

namespace kestrova {

void AddCarDrivers(GameObject& car) {
  if (!car.GetComponent<PlayerCarController>()) car.AddComponent<PlayerCarController>();
  if (!car.GetComponent<AICarController>()) car.AddComponent<AICarController>();
}

AICarController* MakeComputerDriven(GameObject& car, bool reverseDirection, int lane) {
  // Removed at once rather than at the end of the frame, so later GetComponent calls in the same
  // spawn step no longer find it.
  if (PlayerCarController* player = car.GetComponent<PlayerCarController>()) DestroyImmediate(player);
  AICarController* ai = car.GetComponent<AICarController>();
  if (!ai) ai = car.AddComponent<AICarController>();
  ai->isOpponent = true;
  ai->smoothedSteer = false;
  ai->reverseDirection = reverseDirection;
  ai->CurrRLN = lane;
  if (CarController* vehicle = car.GetComponent<CarController>()) {
    vehicle->canControl = false;
    vehicle->externalController = true;
  }
  return ai;
}

PlayerCarController* MakePlayerDriven(GameObject& car) {
  PlayerCarController* player = car.GetComponent<PlayerCarController>();
  if (!player) player = car.AddComponent<PlayerCarController>();
  CarController* vehicle = car.GetComponent<CarController>();
  if (vehicle) vehicle->canControl = false;
  if (race_context::PlayerIsAi()) {
    // The AI drives; the player controller keeps tracking laps and ends the drive.
    AICarController* ai = car.GetComponent<AICarController>();
    if (!ai) ai = car.AddComponent<AICarController>();
    ai->isOpponent = true;
    ai->assist = false;
    // MobileButtons passes over cars with this flag, so touch input does not overwrite what the AI
    // steers.
    if (vehicle) vehicle->externalController = true;
  } else {
    if (AICarController* ai = car.GetComponent<AICarController>()) DestroyImmediate(ai);
    if (vehicle) vehicle->externalController = false;
  }
  return player;
}

}  // namespace kestrova
