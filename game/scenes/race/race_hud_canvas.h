#pragma once
// The race HUD canvas of a track scene: the dashboard's labels and lines, the tachometer slot,
// the damage gauge, the minimap, and the results, pause and one-time controls panels, laid
// out for 1280 x 720 and scaled to the screen. Registered as the vehicle simulation's HUD.

namespace kestrova {

class UIDashboardDisplay;

UIDashboardDisplay* BuildRaceHud();

}  // namespace kestrova
