/*
 * Turns keys and stick deflection into a steering value and settles which control kind applies.
 * DrivingKeyHeld looks through the input source's bindings first and uses the built-in table only
 * for an action they lack. KeyboardSteering keeps the wheel position from one Step to the next, so
 * it wants one call per simulation step; the other functions keep nothing between calls.
 */
#include "game/driving/desktop_driving.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/input.h"
#include "platform/input/key_names.h"
#include "platform/math.h"

namespace kestrova {

using MC = VehicleSettings::MobileController;

MC EffectiveControlMode(int stored) {
  if (stored >= static_cast<int>(MC::TouchScreen) && stored <= static_cast<int>(MC::Gamepad))
    return static_cast<MC>(stored);
  switch (Input::activeDevice()) {
    case InputDevice::KeyboardMouse: return MC::Keyboard;
    case InputDevice::Gamepad: return MC::Gamepad;
    case InputDevice::Touch: break;
  }
  return MC::TouchScreen;
}

bool IsDesktopMode(MC mode) { return mode == MC::Keyboard || mode == MC::Gamepad; }

namespace {

struct DefaultKeys {
  std::string_view action;
  KeyCode first, second;
};
constexpr DefaultKeys kDefaults[] = {{"throttle", KeyCode::UpArrow, KeyCode::W},
                                     {"brake", KeyCode::DownArrow, KeyCode::S},
                                     {"left", KeyCode::LeftArrow, KeyCode::A},
                                     {"right", KeyCode::RightArrow, KeyCode::D},
                                     {"handbrake", KeyCode::Space, KeyCode::None}};

}  // namespace

bool DrivingKeyHeld(std::string_view action) {
  bool bound = false;
  for (const InputBinding& b : Input::bindings()) {
    if (b.device != InputDevice::KeyboardMouse || b.action != action) continue;
    bound = true;
    for (const std::string& name : b.controls)
      if (KeyCode k = KeyFromName(name); k != KeyCode::None && Input::GetKey(k)) return true;
  }
  // One keyboard binding for the action, even with unknown key names, rules out the defaults, so a
  // rebound action stops answering to its old keys.
  if (bound) return false;
  for (const DefaultKeys& d : kDefaults)
    if (d.action == action) return Input::GetKey(d.first) || (d.second != KeyCode::None && Input::GetKey(d.second));
  return false;
}

float KeyboardSteering::Step(int direction, float speed, float dt) {
  const float t = Mathf::Clamp01(std::fabs(speed) / fastSpeed);
  const float lock = Mathf::Lerp(1.0f, lockAtFastSpeed, t);
  if (direction == 0) {
    wheel_ = Mathf::MoveTowards(wheel_, 0, returnRate * dt);
    return wheel_;
  }
  const float target = static_cast<float>(direction) * lock;
  // Steering back across the centre goes at the return rate first, as a hand lets go first.
  const bool across = wheel_ * static_cast<float>(direction) < 0;
  // At 80 km/h with the default values t is 0.5: the lock is 0.725 and the wheel turns at 1.7 a
  // second, reaching it from the centre in about 0.43 s.
  const float rate = across ? returnRate : Mathf::Lerp(turnRateSlow, turnRateFast, t);
  wheel_ = Mathf::MoveTowards(wheel_, target, rate * dt);
  return wheel_;
}

float PadSteering(float stickX, float deadZone) {
  if (!std::isfinite(stickX)) return 0;
  const float magnitude = std::fabs(stickX);
  if (magnitude <= deadZone) return 0;
  // Measured from the edge of the dead zone, so steering starts at 0 without a jump: 0.56 gives
  // 0.44 / 0.88 = 0.5.
  const float scaled = std::min(1.0f, (magnitude - deadZone) / (1.0f - deadZone));
  return std::copysign(scaled, stickX);
}

}  // namespace kestrova
