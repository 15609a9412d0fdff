#include "game/core/car_player_values.h"

#include "game/core/player_data.h"
#include "platform/device.h"

namespace kestrova {

CarPlayerValues::CarPlayerValues(const std::string& id) : carID(id) {
  // Without a profile the device store answers alone, as the profile would before the cloud
  // store is ready.
  if (PlayerData* profile = PlayerData::instance()) {
    colorIndex = profile->GetInt(id + "_COLOR", 0);
    garagePositionIndex = profile->GetInt(id + "_POS", 0);
  } else {
    colorIndex = PlayerPrefs::GetInt(id + "_COLOR", 0);
    garagePositionIndex = PlayerPrefs::GetInt(id + "_POS", 0);
  }
}

}  // namespace kestrova
