#pragma once
// Every remembered value of the game, by key: the profile's values (through PlayerData's
// cloud-aware accessors) and the few device-only preferences other subsystems keep directly.
// Keys formed from data are built by the functions below.

#include <string>

namespace kestrova::profile_keys {

// Profile values (device store and cloud store).
inline const std::string kPoints = "Points";                                    // int
inline const std::string kLanguageCode = "LanguageCode";                        // string
inline const std::string kLanguageID = "LanguageID";                            // string
inline const std::string kControlMode = "ControlMode";                          // int 1..5
inline const std::string kSteeringWheelSensi = "SteeringWheelSensi";            // float
inline const std::string kMinSteerAngleForGasDim = "MinSteerAngleForGasDim";    // float
inline const std::string kGasCoeffAtMaxSteerAngle = "GasCoeffAtMaxSteerAngle";  // float
inline const std::string kBrakeAssist = "BrakeAssist";                          // float
inline const std::string kSteerAssist = "SteerAssist";                          // float
inline const std::string kSoundVolume = "SoundVolume";                          // float 0..1
inline const std::string kMusicVolume = "MusicVolume";                          // float 0..1
inline const std::string kSfxVolume = "SfxVolume";                              // float 0..1
inline const std::string kCameraMode = "CameraMode";                            // int 0..2
inline const std::string kLastSelectedCar = "LastSelectedCar";                  // int
inline const std::string kPlayerName = "PlayerName";                            // string
inline const std::string kLeaderboardPrivacy = "leaderboardPrivacy";            // int 0, 1 (2: never chosen)
inline const std::string kInterfaceScale = "InterfaceScale";                  // float 0.8..1.5
inline const std::string kColourBlindPalette = "ColourBlindPalette";          // int 0, 1
inline const std::string kCountry = "Country";  // string; written on the device, read through the profile

// Device-only preferences.
inline const std::string kDevMode = "DevMode";                  // int
inline const std::string kInitialScanDone = "InitialScanDone";  // string "true"/"false"
inline const std::string kFirstScanLoaded = "firstScanLoaded";  // int
inline const std::string kFirstLoad = "FirstLoad";              // int
inline const std::string kPrivacyOK = "PrivacyOK";              // string "true"/"false"

// "OWNED" (any non-empty text) once the car `id` is owned.
inline std::string Car(const std::string& id) { return id; }
inline std::string CarColor(const std::string& id) { return id + "_COLOR"; }                    // int paint index
inline std::string CarPosition(const std::string& id) { return id + "_POS"; }                   // int garage anchor
inline std::string ChallengeBest(const std::string& name) { return name; }                      // float best score
inline std::string ChallengeCompleted(const std::string& name) { return name + "_completed"; }  // int 1
inline std::string PopupShown(const std::string& popup) { return popup + "Shown"; }             // device string
// Remote settings: the date car `id` becomes available in `country`, under id + suffix.
inline std::string UnlockDateSuffix(const std::string& country) { return "_Unlock_" + country; }
inline std::string CarUnlockDate(const std::string& id, const std::string& country) {
  return id + UnlockDateSuffix(country);
}

}  // namespace kestrova::profile_keys
