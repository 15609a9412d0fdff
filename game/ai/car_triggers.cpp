/*
 * Builds trigger volumes under a car and turns their stay callbacks into calls on AI drivers.
 * BuildTriggers hangs five sensors on the car, and each finds its controller in Start, without
 * which its callbacks do nothing. The boxes report to their own AI, the long box hands the cars
 * ahead of it to RegisterLaneSpeed, which folds them into _laneInfo, and the sphere can also
 * change the mode of other AI cars.
 */
#include "game/ai/car_triggers.h"

#include "game/ai/ai_car_controller.h"
#include "game/track/race_track_manager.h"
#include "platform/log.h"
#include "platform/vehicle.h"

namespace kestrova {

namespace {

// The car a collider belongs to: the object holding the collider's parent, or the collider's
// own object for a root collider.
GameObject& CarObjectOf(Collider& other) {
  // Goes up exactly one level: a collider on a direct child gives the car, while one nested deeper
  // gives its immediate parent.
  Transform* parent = other.transform().parent();
  return parent ? parent->gameObject() : other.gameObject();
}

// The sensors watch cars only: the "Car Trigger" layer touches the "Car" layer and nothing else,
// so the large volumes never test themselves against the road, walls and scenery meshes.
void KeepSensorsOnCars() {
  const int sensors = LayerMask::NameToLayer(kCarTriggerLayer);
  const int cars = LayerMask::NameToLayer("Car");
  // An unknown layer name comes back negative and must not index the matrix, which then stays as
  // it is.
  if (sensors < 0 || cars < 0) return;
  // A pair is wrong exactly when its ignore flag equals (layer == cars): true for the car layer,
  // false for another one. Only wrong pairs are written, so the repeated calls, one per sensor
  // built, change nothing once the matrix is right.
  for (int layer = 0; layer < LayerMask::kCount; ++layer)
    if (CollisionMatrix::GetIgnoreLayerCollision(sensors, layer) == (layer == cars))
      CollisionMatrix::IgnoreLayerCollision(sensors, layer, layer != cars);
}

}  // namespace

GameObject* BuildTriggerObject(GameObject& car, const std::string& objectName, const std::string& objectLayer,
                               bool objectEnabled, const std::string& triggerScript, Vector3 center, Vector3 size,
                               ThreatRegion threatRegion) {
  KeepSensorsOnCars();
  GameObject* go = GameObject::Create(objectName);
  go->layer = LayerMask::NameToLayer(objectLayer);
  // A negative value is no layer, so an unknown name falls back to layer 0.
  if (go->layer < 0) go->layer = 0;
  // The local pose is reset after parenting, so center and size are measured along the car's own
  // axes from its origin.
  go->transform().SetParent(&car.transform(), false);
  go->transform().SetLocalPosition(Vector3::zero());
  go->transform().SetLocalRotation(Quaternion::identity());
  go->transform().SetLocalScale(Vector3::one());
  CarTriggerBase* sensor = nullptr;
  if (triggerScript == "CarSphereTrigger") {
    auto* sphere = go->AddComponent<SphereCollider>();
    sphere->isTrigger = true;
    sphere->center = center;
    // Only x counts for a sphere: {200, 200, 200} gives a radius of 200, not a width of 200.
    sphere->radius = size.x;
    sphere->SetEnabled(objectEnabled);
    sensor = go->AddComponent<CarSphereTrigger>();
  } else if (triggerScript == "CarBoxTrigger" || triggerScript == "CarLongRangeTrigger" || triggerScript == kBareBox) {
    auto* box = go->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->center = center;
    box->size = size;
    // kBareBox matches neither test, so sensor stays null and the caller gets a plain trigger box.
    if (triggerScript == "CarBoxTrigger") sensor = go->AddComponent<CarBoxTrigger>();
    if (triggerScript == "CarLongRangeTrigger") sensor = go->AddComponent<CarLongRangeTrigger>();
  } else {
    // The object is still returned, with neither collider nor sensor on it.
    Log::Error("BuildTriggerObject: unknown sensor kind " + triggerScript + " for " + objectName);
  }
  // ColliderRegion defaults to Front, so the other sensors depend on this line to report under
  // their own region.
  if (sensor) sensor->ColliderRegion = threatRegion;
  go->SetActive(objectEnabled);
  return go;
}

void CarBoxTrigger::Start() {
  _collider = GetComponent<BoxCollider>();
  GameObject& car = transform().parent() ? transform().parent()->gameObject() : gameObject();
  _aiController = car.GetComponent<AICarController>();
  _carController = car.GetComponent<CarController>();
  _rigidbody = car.GetComponent<Rigidbody>();
}

void CarBoxTrigger::OnTriggerStay(Collider& other) {
  AICarController* ai = _aiController.get();
  if (!ai || !ai->enabled()) return;
  AbstractCarController* otherCar = FindCarController(other.gameObject());
  if (!otherCar) return;
  GameObject* otherObject = &CarObjectOf(other);
  // Front reports have their own method and return in either case, so they never reach
  // RegisterThreat below.
  if (ColliderRegion == ThreatRegion::Front) {
    Rigidbody* body = _rigidbody.get();
    // The dot product keeps only the speed along the nose, and 3.6 turns m/s into km/h: 20 m/s
    // straight ahead gives 72. A car that stands, rolls back or has no body gives zero or less and
    // reports no front threat.
    const float forwardKmh = body ? Vector3::Dot(body->velocity(), ai->transform().forward()) * 3.6f : 0.0f;
    if (forwardKmh >= 1e-8f) ai->RegisterFrontThreat(ColliderRegion, otherObject, &other, _collider.get());
    return;
  }
  ai->RegisterThreat(ColliderRegion, otherObject, &other, _collider.get());
}

void CarLongRangeTrigger::Start() {
  _trackManager = RaceTrackManager::instance();
  GameObject& car = transform().parent() ? transform().parent()->gameObject() : gameObject();
  _aiController = car.GetComponent<AICarController>();
  _collider = GetComponent<BoxCollider>();
  _rigidbody = car.GetComponent<Rigidbody>();
}

void CarLongRangeTrigger::FixedUpdate() {
  AICarController* ai = _aiController.get();
  if (!ai) return;
  // The manager may not exist yet when Start runs. Asking again each step lets the sensor pick it
  // up later; until then OnTriggerStay drops its reports.
  if (!_trackManager) _trackManager = RaceTrackManager::instance();
  // The box is turned to the section of the AI's target, so in a bend it follows the road and not
  // the car's nose. Without an interface for that target the rotation is left untouched.
  if (RaceTrackManager* track = _trackManager.get(); track && track->GetInterface(ai->GetCurrentTarget()))
    transform().SetRotation(track->GetTrackSectionRotation(ai->GetCurrentTarget()));
}

void CarLongRangeTrigger::OnTriggerStay(Collider& other) {
  AICarController* ai = _aiController.get();
  if (!ai || !ai->enabled() || !_trackManager) return;
  AbstractCarController* otherCar = FindCarController(other.gameObject());
  // A car in recovery is stuck, crawling or facing the wrong way, so its speed would say little
  // about its lane.
  if (!otherCar || otherCar->GetNavigationMode() == RaceDriverNavigationMode::Recovery) return;
  // Measured in the sensor's frame, which follows the track section: a collider at local z = -3 is
  // dropped even where the box overlaps it.
  if (transform().InverseTransformPoint(other.transform().position()).z > 0.0f)
    ai->RegisterLaneSpeed(&otherCar->gameObject());
}

void CarSphereTrigger::Start() {
  gameObject().layer = LayerMask::NameToLayer(kCarTriggerLayer);
  _controller = FindCarController(gameObject());
  _collider = GetComponent<SphereCollider>();
}

void CarSphereTrigger::FixedUpdate() {
  AbstractCarController* own = _controller ? _controller->trueController() : nullptr;
  const bool recovering = own && own->GetNavigationMode() == RaceDriverNavigationMode::Recovery;
  // Only the collider is switched, not the object: an inactive object would get no FixedUpdate and
  // could not switch itself on again.
  if (SphereCollider* sphere = _collider.get(); sphere && sphere->enabled() != recovering)
    sphere->SetEnabled(recovering);
}

// The closing test works in the other car's frame: with this car at z = 30 the other one is
// following and is slowed, at z = -30 it has already passed and keeps its mode.
void CarSphereTrigger::OnTriggerStay(Collider& other) {
  AbstractCarController* own = _controller ? _controller->trueController() : nullptr;
  if (!own) return;
  AbstractCarController* otherCar = FindCarController(other.gameObject());
  // The sphere is centred on its own car, whose colliders have to be filtered out.
  if (!otherCar || otherCar == own) return;
  // This report does not depend on the mode; the recovery check below guards only the slowing. A
  // car driven by another kind of controller skips the report but can still slow others.
  if (auto* ownAi = dynamic_cast<AICarController*>(_controller.get()))
    ownAi->RegisterInterest(&CarObjectOf(other), &other, _collider.get());
  if (own->GetNavigationMode() != RaceDriverNavigationMode::Recovery) return;
  auto* otherAi = otherCar->gameObject().GetComponent<AICarController>();
  if (!otherAi) return;
  // Only the cars that follow this one slow down: it must not lie behind them.
  if (CarObjectOf(other).transform().InverseTransformPoint(own->transform().position()).z >= 0.0f)
    otherAi->SetNavigationMode(RaceDriverNavigationMode::SpeedAveraging);
}

// Existing sensors are not looked for, so a second call would add a second set and count each
// surveyed car twice.
void AICarController::BuildTriggers() {
  GameObject& car = gameObject();
  BuildTriggerObject(car, "Front AI Trigger", kCarTriggerLayer, true, "CarBoxTrigger", _frontTriggerCenter,
                     _frontTriggerSize, ThreatRegion::Front);
  BuildTriggerObject(car, "Left AI Trigger", kCarTriggerLayer, true, "CarBoxTrigger", _leftTriggerCenter,
                     _leftTriggerSize, ThreatRegion::Left);
  BuildTriggerObject(car, "Right AI Trigger", kCarTriggerLayer, true, "CarBoxTrigger", _rightTriggerCenter,
                     _rightTriggerSize, ThreatRegion::Right);
  BuildTriggerObject(car, "Long Range AI Trigger", kCarTriggerLayer, true, "CarLongRangeTrigger",
                     _longRangeTriggerCenter, _longRangeTriggerSize, ThreatRegion::LongRange);
  BuildTriggerObject(car, "Sphere Trigger", kCarTriggerLayer, true, "CarSphereTrigger", Vector3::zero(),
                     {200, 200, 200}, ThreatRegion::Sphere);
}

// Adds one report to the survey of the current step. _laneInfo has to be cleared between steps, or
// old distances would keep newer, farther cars out of their lanes.
void AICarController::RegisterLaneSpeed(GameObject* gObject) {
  if (!gObject) return;
  AbstractCarController* other = gObject->GetComponent<AbstractCarController>();
  if (!other || !gObject->GetComponent<CarController>()) return;
  const int lane = other->trueController()->GetCurrentRaceLine();
  // The lane indexes arrays of five, so only 0 to 4 may pass.
  if (lane < 0 || lane >= RaceDriverLaneSpeedInfo::kLanes) return;
  Rigidbody* body = gObject->GetComponentInChildren<Rigidbody>();
  const Vector3 velocity = body ? body->velocity() : Vector3::zero();
  // Only the part along this AI's heading counts: 25 m/s at 60 degrees to it gives 45 km/h, and an
  // oncoming car gives 0 instead of a negative speed.
  const float speed = Mathf::Max(Vector3::Dot(velocity, transform().forward()) * 3.6f, 0.0f);
  const float distance = Vector3::Distance(gObject->transform().position(), transform().position());
  // The average takes only cars nearer than 200 m; the lane slots below have no such limit, so a
  // car at 250 m can still be the nearest in its lane.
  if (distance < 200.0f) {
    _laneInfo.CarCount += 1;
    _laneInfo.CarSpeedSum += speed;
  }
  const auto i = static_cast<size_t>(lane);
  // Distance and speed are written together so that both describe the same car. On a tie the
  // earlier report stays.
  if (distance < _laneInfo.Distance[i]) {
    _laneInfo.Distance[i] = distance;
    _laneInfo.Speed[i] = speed;
  }
}

}  // namespace kestrova
