// The developer options as console entries: every property a named value, every switch
// action a command.
#include "game/debug/debug_options.h"
#include "platform/console.h"

namespace kestrova {

namespace {
// Unpacks a console value as exactly T. std::get does not convert: a float property handed a value
// that holds an int throws std::bad_variant_access, so the console must deliver the same type the
// entry's getter returned.
template <class T>
T As(const ConsoleValue& v) {
  return std::get<T>(v);
}
}  // namespace

// Builds the entries from member pointers. The helper lambdas capture by reference but live only
// during this call, while the closures stored in the console copy this, the member pointer and,
// for plain fields, the name pointer. So this object must outlive the console's entries, and a
// name must be a string with static lifetime, as the literals here are.
void DebugOptions::RegisterInto(Console& console) {
  // For plain fields. The write goes through SetField, which stores the value and raises
  // OnPropertyChanged with the console name, so listeners see vegetationActive although the field
  // is plantsActive.
  auto flag = [&](const char* name, const char* help, bool DebugOptions::*field) {
    console.RegisterVariable(
        {name, help, [this, field] { return ConsoleValue(this->*field); },
         [this, field, name](const ConsoleValue& v) { SetField(this->*field, name, As<bool>(v)); }});
  };
  auto number = [&](const char* name, const char* help, float DebugOptions::*field) {
    console.RegisterVariable(
        {name, help, [this, field] { return ConsoleValue(this->*field); },
         [this, field, name](const ConsoleValue& v) { SetField(this->*field, name, As<float>(v)); }});
  };
  // For a getter and setter pair. The value type is taken from the getter's return type, int for
  // Points and float for Gravity, so the setter's parameter must accept that type. No name is
  // passed on, because the setter raises OnPropertyChanged itself.
  auto value = [&](const char* name, const char* help, auto get, auto set) {
    console.RegisterVariable({name, help, [this, get] { return ConsoleValue((this->*get)()); },
                              [this, set](const ConsoleValue& v) {
                                using Arg = std::invoke_result_t<decltype(get), DebugOptions*>;
                                (this->*set)(As<Arg>(v));
                              }});
  };

  value("Points", "points total of the profile", &DebugOptions::Points, &DebugOptions::SetPoints);
  // Read straight from the field but written through the setter, because the change must also
  // reach the main camera.
  console.RegisterVariable({"skyBoxActive", "sky box behind the main camera",
                            [this] { return ConsoleValue(skyboxActive); },
                            [this](const ConsoleValue& v) { SetSkyBoxActive(As<bool>(v)); }});
  console.RegisterVariable({"carRendererActive", "player car visible",
                            [this] { return ConsoleValue(carRendererActive); },
                            [this](const ConsoleValue& v) { SetCarRendererActive(As<bool>(v)); }});
  console.RegisterVariable({"shadows", "0 off, 1 hard only, 2 all", [this] { return ConsoleValue(shadows); },
                            [this](const ConsoleValue& v) { SetShadows(As<int>(v)); }});
  console.RegisterVariable({"forwardDeferred", "forward rendering (off: deferred)",
                            [this] { return ConsoleValue(forwardDeferred); },
                            [this](const ConsoleValue& v) { SetForwardDeferred(As<bool>(v)); }});
  flag("roadsActive", "roads of the race scene", &DebugOptions::roadsActive);
  flag("extrasActive", "extras of the race scene", &DebugOptions::extrasActive);
  flag("rocksActive", "rocks of the race scene", &DebugOptions::rocksActive);
  flag("vegetationActive", "plants of the race scene", &DebugOptions::plantsActive);
  flag("sidesActive", "road sides of the race scene", &DebugOptions::sidesActive);
  value("Sensitivity", "touch-button sensitivity", &DebugOptions::Sensitivity, &DebugOptions::SetSensitivity);
  value("Gravity", "vertical gravity of the vehicle simulation", &DebugOptions::Gravity, &DebugOptions::SetGravity);
  value("SteeringWheelMultiplier", "steering-wheel input multiplier", &DebugOptions::SteeringWheelMultiplier,
        &DebugOptions::SetSteeringWheelMultiplier);
  value("MinSteerAngleForGasDim", "steering angle where throttle dimming starts", &DebugOptions::MinSteerAngleForGasDim,
        &DebugOptions::SetMinSteerAngleForGasDim);
  value("GasCoeffAtMaxSteerAngle", "throttle factor at full lock", &DebugOptions::GasCoeffAtMaxSteerAngle,
        &DebugOptions::SetGasCoeffAtMaxSteerAngle);
  number("UnloadingMargin", "track streaming: unloading margin (m)", &DebugOptions::UnloadingMargin);
  number("LoadingBehindDistance", "track streaming: distance kept behind (m)", &DebugOptions::LoadingBehindDistance);
  number("LoadingForwardDistance", "track streaming: distance loaded ahead (m)", &DebugOptions::LoadingForwardDistance);

  // Wraps a parameterless member function as a command. Words typed after the command's name are
  // ignored and the reply is empty; what the first two actions report goes to the log instead.
  auto action = [&](const char* name, const char* help, void (DebugOptions::*run)()) {
    console.RegisterCommand({name, help, [this, run](const std::vector<std::string>&) {
                               (this->*run)();
                               return std::string();
                             }});
  };
  action("UnlockAllChallenges", "challenge cards never lock (toggle)", &DebugOptions::UnlockAllChallenges);
  action("SetPlayerAsAI", "the computer drives the player car (toggle)", &DebugOptions::SetPlayerAsAI);
  action("CreateGhost", "every offered result records a ghost (toggle)", &DebugOptions::CreateGhost);
}

}  // namespace kestrova
