#include "game/core/car_player_values.h"

#include "game/core/player_data.h"
#include "game/core/profile_keys.h"
#include "platform/device.h"

namespace kestrova {

CarPlayerValues::CarPlayerValues(const std::string& id) : carID(id) {
  // Without a profile the device store answers alone, as the profile would before the cloud
  // store is ready.
  if (PlayerData* profile = PlayerData::instance()) {
    colorIndex = profile->GetInt(profile_keys::CarColor(id), 0);
    garagePositionIndex = profile->GetInt(profile_keys::CarPosition(id), 0);
  } else {
    colorIndex = PlayerPrefs::GetInt(profile_keys::CarColor(id), 0);
    garagePositionIndex = PlayerPrefs::GetInt(profile_keys::CarPosition(id), 0);
  }
}

}  // namespace kestrova
