#pragma once
// The developer switches and tuning values of developer mode: one shared, unsaved options
// object that several subsystems read while the game runs, shown by the developer console.
// Also the developer-mode preference "DevMode", toggled by the developer access code.

#include <string>

#include "game/core/developer_switches.h"
#include "platform/objects.h"

namespace kestrova {

class Console;

class DebugOptions : public DeveloperSwitches {
 public:
  bool allChallengesUnlocked = false;
  bool playerIsAi = false;
  bool alwaysCreateGhost = false;
  bool skyboxActive = true;
  bool carRendererActive = true;
  int shadows = 1;  // 0 off, 1 hard only, 2 all
  bool roadsActive = true;
  bool extrasActive = true;
  bool rocksActive = true;
  bool plantsActive = true;
  bool sidesActive = true;
  bool forwardDeferred = true;
  float UnloadingMargin = 100;         // world units
  float LoadingBehindDistance = 100;   // world units
  float LoadingForwardDistance = 200;  // world units

  // Raised with the property's name after every property write.
  Event<const std::string&> OnPropertyChanged;

  // The shared options, made on first use (and offered to the developer console then).
  static DebugOptions& Current();
  ~DebugOptions() override;

  bool AlwaysCreateGhost() const override { return alwaysCreateGhost; }

  // Console properties: reading is the field; writing goes through these setters, which
  // apply the value and raise OnPropertyChanged.
  int Points() const;
  void SetPoints(int value);
  void SetSkyBoxActive(bool value);
  void SetCarRendererActive(bool value);
  void SetShadows(int value);
  void SetForwardDeferred(bool value);
  float SteeringWheelMultiplier() const;
  void SetSteeringWheelMultiplier(float value);
  float MinSteerAngleForGasDim() const;
  void SetMinSteerAngleForGasDim(float value);
  float GasCoeffAtMaxSteerAngle() const;
  void SetGasCoeffAtMaxSteerAngle(float value);
  float Sensitivity() const;
  void SetSensitivity(float value);
  float Gravity() const;  // the vertical component of the vehicle simulation's gravity
  void SetGravity(float value);
  // The scenery switches and the streaming distances only change their field; their
  // readers pick the new value up.
  void SetField(bool& field, const char* property, bool value);
  void SetField(float& field, const char* property, float value);

  // Switch actions.
  void UnlockAllChallenges();
  void SetPlayerAsAI();
  void CreateGhost();

  // Progress and race actions. They reach the garage, the player car and the HUD, so they
  // are defined in debug_actions.cpp, a library of their own (kestrova_game_debug_actions)
  // that the program links; OfferDebugActions() there puts them in the console.
  void AddQ17CLS();
  void AddRZ64();
  void AddDRN();
  void AddQ58();
  void AddHL5();
  void AddMIRO();
  void AddAllCars();
  void GetAllTrophies();
  void ClearSavedData();
  void ToggleAutoGas();
  void ToggleHUD();

  // Compares `code` exactly with the setting "developerAccessCode" (12 characters); a match
  // toggles "DevMode" and, when it turns on, starts the developer console.
  static bool EnterAccessCode(const std::string& code);
  // "DevMode" at 1, or developer mode for this run only (`--dev`), which saves nothing.
  static bool IsDeveloperMode();
  static void SetSessionDeveloperMode(bool on);

  // Registers the switches, values and actions into a console.
  void RegisterInto(Console& console);

 private:
  DebugOptions();
  void Changed(const char* property);
};

}  // namespace kestrova
