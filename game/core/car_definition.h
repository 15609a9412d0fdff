#pragma once
// One collectible car as authored. Immutable at run time and shared by reference.

#include <string>
#include <vector>

#include "game/core/car_paint.h"

namespace kestrova {

struct ChallengeDefinition;

struct CarDefinition {
  std::string ID;                              // the car code: key of the car in stored values, scan target name
  std::vector<const CarDefinition*> carGroup;  // further cars presented with this one
  // Template names (built by the scenes): garage model, drivable car, ghost / preview, scan.
  std::string garagePrefab;
  std::string drivePrefab;
  std::string ghostPrefab;
  std::string scanPrefab;
  std::string carNameText;  // shown unchanged
  std::string yearText;
  std::vector<CarPaint> carPaints;                     // position = colour index stored under <ID>_COLOR
  float performance = 0;                               // percent added to the track model's lane speeds
  std::string carInfoText;                             // shown unchanged
  std::string carHistoryText;                          // localization key
  std::string carStartSound;                           // clip file name under data/audio/
  std::string carImage;                                // side-view picture name
  std::string tachometer;                              // rev-counter template name
  float displayMaxSpeed = 0;                           // carried
  std::vector<const ChallengeDefinition*> challenges;  // in display order

  // The car's own paint at `index`; null (and logged) for an index outside the list, which a
  // stored profile from another version could hold.
  const CarPaint* GetCarPaint(int index) const;
  // The first paint of the global catalogue (reached through the profile) with this
  // identifier, or null.
  const CarPaint* GetCarPaint(const std::string& id) const;
};

}  // namespace kestrova
