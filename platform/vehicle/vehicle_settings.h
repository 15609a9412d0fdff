#pragma once
// Global settings of the vehicle simulation and the registry of the player's vehicle, camera
// and HUD. One set per process; Reset() puts the defaults back.

#include "platform/objects.h"
#include "platform/physics/collision.h"

namespace kestrova {

class AudioMixerGroup;
class CarController;
class ChaseCamera;

class VehicleSettings {
 public:
  enum class ControllerType { Keyboard, Mobile };
  // The stored values of the player's controls: the three touch kinds, then the desktop's
  // keyboard (steering keys turn the wheel, no self-steering) and gamepad (the stick steers).
  enum class MobileController { TouchScreen = 1, Gyro = 2, SteeringWheel = 3, Keyboard = 4, Gamepad = 5 };
  enum class Units { KMH, MPH };

  static VehicleSettings& Get();
  void Reset();

  ControllerType controllerType = ControllerType::Keyboard;
  MobileController mobileController = MobileController::TouchScreen;
  Units units = Units::KMH;
  float touchSensitivity = 1.0f;          // how fast the touch buttons' inputs ramp
  float tiltSensitivity = 1.5f;           // steering per g of sideways tilt
  float steeringWheelSensitivity = 1.0f;  // wheel input multiplier
  bool autoReverse = true;                // holding the brake at standstill drives backwards
  // The group every car sound plays through (the game's audio manager hands in its effects
  // group); null: the "Effects" group of the game's mixer.
  AudioMixerGroup* effectsGroup = nullptr;

  Vector3 gravity() const { return gravity_; }
  void SetGravity(Vector3 g);  // also the physics world's

  // Speed shown to the player in the chosen units.
  float DisplaySpeed(float kmh) const { return units == Units::MPH ? kmh * 0.621371f : kmh; }
  // Sets the mobile controls from the stored integer; values outside 1 … 5 read as touch.
  void SetMobileController(int stored);

  // Registry.
  Ref<CarController> activePlayerVehicle;
  Ref<ChaseCamera> activePlayerCamera;
  Ref<GameObject> activePlayerCanvas;               // the HUD
  void SetActivePlayerVehicle(CarController* car);  // raises onPlayerSpawned
  void SetActivePlayerCamera(ChaseCamera* camera);

  Event<CarController&> onPlayerSpawned;
  Event<CarController&, const Collision&> onPlayerCollision;

 private:
  Vector3 gravity_{0, -9.81f, 0};
};

}  // namespace kestrova
