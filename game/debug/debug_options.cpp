/*
 * Keeps the one shared set of developer options and applies changes where they take effect, such
 * as the profile, the main camera or the vehicle settings. Current() creates the object, publishes
 * it as the developer switches and offers its entries to the developer console, whose writes then
 * arrive at the setters. A setter applies its value first and calls Changed() last, so listeners
 * read the new state. The toggle actions flip a field without raising that event. Developer mode
 * itself is separate from the object: a flag for this run or a saved preference that the access
 * code toggles.
 */
#include "game/debug/debug_options.h"

#include <memory>

#include "game/core/developer_console.h"
#include "game/core/player_data.h"
#include "game/core/profile_keys.h"
#include "platform/console.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/settings.h"
#include "platform/vehicle.h"

namespace kestrova {

namespace {
constexpr std::size_t kAccessCodeLength = 12;

// A function-local static, built on the first call, so it does not depend on the initialization
// order of globals in other source files.
std::unique_ptr<DebugOptions>& Shared() {
  static std::unique_ptr<DebugOptions> options;
  return options;
}
}  // namespace

DebugOptions::DebugOptions() = default;

// Unpublishes only itself: if other switches were published since, they stay current.
DebugOptions::~DebugOptions() {
  if (DeveloperSwitches::Current() == this) DeveloperSwitches::Publish(nullptr);
}

DebugOptions& DebugOptions::Current() {
  std::unique_ptr<DebugOptions>& shared = Shared();
  if (!shared) {
    // The constructor is private, so std::make_unique could not call it.
    shared.reset(new DebugOptions());
    DeveloperSwitches::Publish(shared.get());
    DebugOptions* options = shared.get();
    DeveloperConsole::Offer([options](Console& console) { options->RegisterInto(console); });
  }
  return *shared;
}

void DebugOptions::Changed(const char* property) { OnPropertyChanged.Invoke(property); }

int DebugOptions::Points() const {
  PlayerData* profile = PlayerData::instance();
  return profile ? profile->totalPoints : 0;
}

// Writes the total to the field and the stored key, then has the profile repopulate its unlocked
// items. Without a profile it returns before Changed(), so no event is raised.
void DebugOptions::SetPoints(int value) {
  PlayerData* profile = PlayerData::instance();
  if (!profile) {
    Log::Warning("No profile: points not set");
    return;
  }
  // Both values are read before the total changes; afterwards a new unlock could not be told from
  // an old one. With 3 colours before and 4 after, the just-unlocked flag is set; with 3 and 3, or
  // fewer, it is left as it was.
  bool bonusBefore = profile->IsIDUnlocked("Bonus_Car");
  std::size_t colorsBefore = profile->unlockedColors.size();
  profile->totalPoints = value;
  profile->SetInt(profile_keys::kPoints, value);
  profile->PopulateUnlockedItems();
  if (profile->unlockedColors.size() > colorsBefore) profile->colorJustUnlocked = true;
  if (!bonusBefore && profile->IsIDUnlocked("Bonus_Car")) profile->UnlockBonusCar();
  Changed("Points");
}

void DebugOptions::SetSkyBoxActive(bool value) {
  skyboxActive = value;
  if (Camera* main = Camera::main()) main->clearFlags = value ? CameraClearFlags::Skybox : CameraClearFlags::SolidColor;
  Changed("skyBoxActive");
}

void DebugOptions::SetCarRendererActive(bool value) {
  carRendererActive = value;
  if (CarController* car = VehicleSettings::Get().activePlayerVehicle.get())
    for (MeshRenderer* renderer : car->gameObject().GetComponentsInChildren<MeshRenderer>(true))
      renderer->SetEnabled(value);
  Changed("carRendererActive");
}

void DebugOptions::SetShadows(int value) {
  shadows = value;
  // The range is enforced before the cast to the enum: -1 becomes 0 and 7 becomes 2.
  QualitySettings::SetShadows(static_cast<ShadowQuality>(value < 0 ? 0 : value > 2 ? 2 : value));
  Changed("shadows");
}

void DebugOptions::SetForwardDeferred(bool value) {
  forwardDeferred = value;
  if (Camera* main = Camera::main()) main->renderingPath = value ? RenderingPath::Forward : RenderingPath::Deferred;
  Changed("forwardDeferred");
}

float DebugOptions::Sensitivity() const { return VehicleSettings::Get().touchSensitivity; }

void DebugOptions::SetSensitivity(float value) {
  VehicleSettings::Get().touchSensitivity = value;
  Changed("Sensitivity");
}

float DebugOptions::Gravity() const { return VehicleSettings::Get().gravity().y; }

// Replaces y in a copy of the whole vector, so x and z keep their values.
void DebugOptions::SetGravity(float value) {
  Vector3 g = VehicleSettings::Get().gravity();
  g.y = value;
  VehicleSettings::Get().SetGravity(g);
  Changed("Gravity");
}

namespace {
// A profile tuning value: kept on the profile and stored under its key.
void SetTuning(float PlayerData::*field, const std::string& key, float value) {
  PlayerData* profile = PlayerData::instance();
  if (!profile) return;
  profile->*field = value;
  profile->SetFloat(key, value);
}
float GetTuning(float PlayerData::*field, float fallback) {
  PlayerData* profile = PlayerData::instance();
  return profile ? profile->*field : fallback;
}
}  // namespace

float DebugOptions::SteeringWheelMultiplier() const { return GetTuning(&PlayerData::steeringWheelInputMult, 1); }
void DebugOptions::SetSteeringWheelMultiplier(float value) {
  SetTuning(&PlayerData::steeringWheelInputMult, profile_keys::kSteeringWheelSensi, value);
  Changed("SteeringWheelMultiplier");
}
float DebugOptions::MinSteerAngleForGasDim() const { return GetTuning(&PlayerData::minSteerAngleForGasDim, 10); }
void DebugOptions::SetMinSteerAngleForGasDim(float value) {
  SetTuning(&PlayerData::minSteerAngleForGasDim, profile_keys::kMinSteerAngleForGasDim, value);
  Changed("MinSteerAngleForGasDim");
}
float DebugOptions::GasCoeffAtMaxSteerAngle() const { return GetTuning(&PlayerData::gasCoeffAtMaxSteerAngle, 0.5f); }
void DebugOptions::SetGasCoeffAtMaxSteerAngle(float value) {
  SetTuning(&PlayerData::gasCoeffAtMaxSteerAngle, profile_keys::kGasCoeffAtMaxSteerAngle, value);
  Changed("GasCoeffAtMaxSteerAngle");
}

void DebugOptions::SetField(bool& field, const char* property, bool value) {
  field = value;
  Changed(property);
}

void DebugOptions::SetField(float& field, const char* property, float value) {
  field = value;
  Changed(property);
}

void DebugOptions::UnlockAllChallenges() {
  Log::Info("Toggling challenges");
  allChallengesUnlocked = !allChallengesUnlocked;
  Log::Info(allChallengesUnlocked ? "True" : "False");
}

void DebugOptions::SetPlayerAsAI() {
  // Runs before the flip, so the old value picks the words: false logs "now", as the switch is
  // about to become true.
  Log::Info(std::string("Player car is ") + (playerIsAi ? "no longer " : "now ") + "AI controlled");
  playerIsAi = !playerIsAi;
}

void DebugOptions::CreateGhost() { alwaysCreateGhost = !alwaysCreateGhost; }

namespace {
bool g_sessionDeveloperMode = false;
bool SavedDeveloperMode() { return PlayerPrefs::GetInt(profile_keys::kDevMode, 0) == 1; }
}  // namespace

bool DebugOptions::IsDeveloperMode() { return g_sessionDeveloperMode || SavedDeveloperMode(); }

void DebugOptions::SetSessionDeveloperMode(bool on) { g_sessionDeveloperMode = on; }

// Returns true when the code matched, whether that switched the mode on or off. The toggle starts
// from the saved preference, not from IsDeveloperMode(): in a run with the session flag and a
// saved 0, a match saves 1.
bool DebugOptions::EnterAccessCode(const std::string& code) {
  std::string expected = Settings::GetString("developerAccessCode");
  if (expected.size() != kAccessCodeLength) {
    Log::Error("The developer access code setting is not 12 characters long; developer mode stays as it is");
    return false;
  }
  if (code != expected) return false;
  bool on = !SavedDeveloperMode();
  PlayerPrefs::SetInt(profile_keys::kDevMode, on ? 1 : 0);
  Log::Info(on ? "Developer mode on" : "Developer mode off");
  if (on) DeveloperConsole::Start();
  return true;
}

}  // namespace kestrova
