#include "game/core/player_data.h"
#include "game/core/profile_keys.h"
#include "platform/log.h"

namespace kestrova {

void PlayerData::SetControlMode(int controlID) {
  SetControlMode(static_cast<VehicleSettings::MobileController>(controlID));
}

void PlayerData::SetControlMode(VehicleSettings::MobileController controllerType) {
  auto stored = static_cast<std::int32_t>(controllerType);
  // The touch kinds and the desktop's keyboard and gamepad; anything else stored would leave
  // the player with controls no screen can change back.
  if (stored < static_cast<std::int32_t>(VehicleSettings::MobileController::TouchScreen) ||
      stored > static_cast<std::int32_t>(VehicleSettings::MobileController::Gamepad)) {
    Log::Error("Control mode " + std::to_string(stored) + " refused: it must be 1 to 5");
    return;
  }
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
