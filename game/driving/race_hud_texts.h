#pragma once
// The few things the drivers write into the race HUD: the race position, the distance left in
// a top-speed run and the delivery damage gauge. Each does nothing without a HUD or without
// the element it writes.

#include <string>

#include "platform/math.h"

namespace kestrova::race_hud {

void ShowRacePosition(const std::string& text);
void ShowDistanceLeft(float metres);
// width: the gauge bar's width in HUD units; colour from green (intact) to red.
void ShowDamage(float width, Color colour);
// The HUD's displayed speed (0 without a HUD).
float DisplayedSpeed();

}  // namespace kestrova::race_hud
