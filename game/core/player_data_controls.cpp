#include "game/core/player_data.h"
#include "game/core/profile_keys.h"

namespace kestrova {

void PlayerData::SetControlMode(int controlID) {
  SetControlMode(static_cast<VehicleSettings::MobileController>(controlID));
}

void PlayerData::SetControlMode(VehicleSettings::MobileController controllerType) {
  auto stored = static_cast<std::int32_t>(controllerType);
  SetInt(profile_keys::kControlMode, stored);
  // Takes effect at once, not at the next load.
  VehicleSettings::Get().SetMobileController(stored);
}

void PlayerData::ApplyControlSettings(int mobileController) {
  // The desktop plays with the mobile controls too: the mouse is a finger and keys press the
  // touch zones.
  VehicleSettings& settings = VehicleSettings::Get();
  settings.controllerType = VehicleSettings::ControllerType::Mobile;
  settings.SetMobileController(mobileController);
}

}  // namespace kestrova
