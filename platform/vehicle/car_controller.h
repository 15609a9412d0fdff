#pragma once
// The car: a Bullet raycast vehicle driven by our engine, gearbox and assists. Drivers (the
// player's controls, the AI, traffic, a ghost) write the inputs during FixedUpdate; the car
// applies them inside the physics step that follows, so who drives it never matters.

#include <memory>

#include "platform/objects.h"
#include "platform/physics.h"
#include "platform/vehicle/vehicle_tuning.h"

namespace kestrova {

namespace vehicle_detail {
class VehicleAction;
}

class CarController : public Component {
 public:
  explicit CarController(VehicleTuning tuning = {});
  ~CarController() override;

  // Inputs. Throttle 0 … 1.5 (above 1 for boosts), brake and handbrake 0 … 1, steering -1
  // (left) … 1 (right). Non-finite values read as 0 and are logged once per car.
  float throttleInput = 0;
  float brakeInput = 0;
  float steerInput = 0;
  float handbrakeInput = 0;

  // While false the car ignores its inputs and holds itself with the brake.
  bool canControl = true;
  // Set when an outside controller (AI, traffic) drives the car; the player's controls skip it.
  bool externalController = false;

  float steerAssist = 0.5f;  // 0 … 1: keeps the steering within what the tyres can hold
  float brakeAssist = 1.0f;  // 0 … 1: eases the brake of a sliding wheel

  // A child that the hood view uses, if the car has one.
  Ref<GameObject> hoodCamera;

  float speed() const;         // km/h, always ≥ 0
  float forwardSpeed() const;  // km/h, negative when rolling backwards
  float engineRPM() const;
  int currentGear() const;  // -1 reverse, 1 … top
  bool gearChanging() const;
  int direction() const;     // 1 forward, -1 reverse
  bool isGrounded() const;   // any wheel on the ground
  float skidAmount() const;  // 0 grip … 1 sliding, the largest of the wheels (tyre sound)

  const VehicleTuning& tuning() const { return tuning_; }
  // Takes effect when the car is next built (before its first step, or after re-enabling).
  void SetTuning(const VehicleTuning& t) { tuning_ = t; }

  // Wheel state for drawing wheel models: position and rotation in world space.
  int wheelCount() const;
  Vector3 WheelPosition(int i) const;
  Quaternion WheelRotation(int i) const;

  void Start() override;
  void FixedUpdate() override;
  void OnDisable() override;
  void OnCollisionEnter(const Collision& collision) override;

 private:
  friend class vehicle_detail::VehicleAction;
  void Build();

  VehicleTuning tuning_;
  std::unique_ptr<vehicle_detail::VehicleAction> action_;
};

}  // namespace kestrova
