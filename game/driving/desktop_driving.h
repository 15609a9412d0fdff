#pragma once
// The desktop's controls of the player's car. The keyboard turns the wheel while a steering key
// is held, at a rate that falls with speed, and lets it come back to the centre when released,
// so a tap is a small correction and a held key a full turn; the lock also narrows with speed,
// so a held key at speed does not spin the car. A gamepad's stick steers proportionally past a
// dead zone. Keys are the ones the input source binds (input.json in a window), else the
// defaults, so scripted keys and a real keyboard drive the car the same way.

#include <string_view>

#include "platform/vehicle/vehicle_settings.h"

namespace kestrova {

// The control kind in force: the stored one (1 … 5), or, when none is stored yet, the desktop
// kind of the device used last (the keyboard or the gamepad), and the self-steering touch
// screen for a touch.
VehicleSettings::MobileController EffectiveControlMode(int stored);
bool IsDesktopMode(VehicleSettings::MobileController mode);

// Whether a key bound to the driving action ("throttle", "brake", "left", "right", "handbrake")
// is held this frame.
bool DrivingKeyHeld(std::string_view action);

class KeyboardSteering {
 public:
  // Wheel turn rates in full locks a second: while held at a standstill and at `fastSpeed`,
  // and back to the centre when released (or when steering the other way).
  float turnRateSlow = 2.5f;
  float turnRateFast = 0.9f;
  float returnRate = 3.5f;
  float fastSpeed = 160;          // km/h
  float lockAtFastSpeed = 0.45f;  // share of the full lock left at `fastSpeed`

  // `direction` -1 (left), 0 or 1 (right); the car's speed in km/h; the step in s. Answers the
  // steering input, -1 … 1.
  float Step(int direction, float speed, float dt);
  float value() const { return wheel_; }
  void Reset() { wheel_ = 0; }

 private:
  float wheel_ = 0;
};

// A stick's x (-1 … 1) as steering: 0 inside the dead zone, then growing to full lock.
float PadSteering(float stickX, float deadZone = 0.12f);

}  // namespace kestrova
