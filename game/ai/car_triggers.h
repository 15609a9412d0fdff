#pragma once
// The sensor volumes fixed to a car: trigger colliders on the "Car Trigger" layer whose stay
// reports feed the AI driver (lane survey, threats) or slow the cars behind one in recovery.

#include <string>

#include "game/ai/race_driver_types.h"
#include "platform/objects.h"
#include "platform/physics.h"

namespace kestrova {

class AICarController;
class AbstractCarController;
class CarController;
class RaceTrackManager;

inline constexpr const char* kCarTriggerLayer = "Car Trigger";
// The sensor kind of BuildTriggerObject for a trigger box without a sensor component (the
// caller adds its own, as the player's front volume does).
inline constexpr const char* kBareBox = "Box";

class CarTriggerBase : public Component {
 public:
  ThreatRegion ColliderRegion = ThreatRegion::Front;
};

// Front, left and right boxes of an AI car: reports are accepted and dropped.
class CarBoxTrigger : public CarTriggerBase {
 public:
  void Start() override;
  void OnTriggerStay(Collider& other) override;

 private:
  Ref<BoxCollider> _collider;
  Ref<AICarController> _aiController;
  Ref<CarController> _carController;
  Ref<Rigidbody> _rigidbody;
};

// The long box ahead of an AI car that surveys the traffic per lane; it lies along the AI's
// current section.
class CarLongRangeTrigger : public CarTriggerBase {
 public:
  void Start() override;
  void FixedUpdate() override;
  void OnTriggerStay(Collider& other) override;

 private:
  Ref<RaceTrackManager> _trackManager;
  Ref<AICarController> _aiController;
  Ref<BoxCollider> _collider;
  Ref<Rigidbody> _rigidbody;
};

// The 200 m sphere through which a car in recovery makes the AI cars behind it average speed.
// Its reports only matter while its own car is in recovery, so the volume is switched on for
// those steps alone: a 200 m volume in the broadphase costs every car every step.
class CarSphereTrigger : public CarTriggerBase {
 public:
  void Start() override;
  void FixedUpdate() override;
  void OnTriggerStay(Collider& other) override;

 private:
  Ref<AbstractCarController> _controller;
  Ref<SphereCollider> _collider;
};

// Builds one sensor object under `car`: "CarSphereTrigger" (sphere of radius size.x, enabled as
// objectEnabled), "CarBoxTrigger", "CarLongRangeTrigger" or kBareBox (box). Unknown kinds get no sensor
// component (logged). The object is active as objectEnabled. The first sensor built keeps the
// "Car Trigger" layer to the "Car" layer in the collision matrix: sensors watch cars only.
GameObject* BuildTriggerObject(GameObject& car, const std::string& objectName, const std::string& objectLayer,
                               bool objectEnabled, const std::string& triggerScript, Vector3 center, Vector3 size,
                               ThreatRegion threatRegion);

}  // namespace kestrova
