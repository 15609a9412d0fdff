#pragma once
// The garage's interface as the scene authors it: the main screen with its counters, the car
// info and colours panels, the carousel and challenge buttons, the info pop-ups, the challenge
// cards, the help and history pages and photo mode, wired to the garage screen's operations.

namespace kestrova {

class GarageUIManager;

// Builds the screen in the scene being built and returns its manager.
GarageUIManager& BuildGarageScreen();

}  // namespace kestrova
