#pragma once
// Who drives a race car. A car's driving template carries both a player and an AI controller
// (AddCarDrivers); the spawn step then keeps the one the car needs.

#include "platform/objects.h"

namespace kestrova {

class AICarController;
class PlayerCarController;

// Adds the two controllers of a driving template to a car object (a CarController already on
// it). Their creation hooks run at once when the object is active.
void AddCarDrivers(GameObject& car);

// The opponent: removes the player controller, marks the AI controller as the opponent, drives
// it unsmoothed, against the track's direction when `reverseDirection`, starting on `lane`,
// under outside control and not controllable until the race starts. Adds an AI controller
// when the template had none. Returns it.
AICarController* MakeComputerDriven(GameObject& car, bool reverseDirection, int lane);

// The player's car: removes the AI controller unless the developer switch "playerIsAi" is set.
// With it the AI drives the player's car as an opponent (outside control, not in assist), and
// the player controller stays enabled: it still tracks laps, ends the drive and decides the
// outcome, and writes no inputs while driving except in brake zones. Either way the car may not
// be controlled until the race starts. Adds a player controller when the template had none.
PlayerCarController* MakePlayerDriven(GameObject& car);

}  // namespace kestrova
