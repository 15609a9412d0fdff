/*
 * Ties a car component to the Bullet action that simulates it. Build writes the tuning's mass
 * properties to the Rigidbody, creates a VehicleAction for the current body and registers it with
 * the body record and the world; OnDisable undoes the registration. FixedUpdate checks the link on
 * each step and rebuilds when it is broken. The getters for engine, gear and wheels read from the
 * action and fall back to resting values while there is none.
 */
#include "platform/vehicle/car_controller.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/vehicle/vehicle_action.h"
#include "platform/vehicle/vehicle_settings.h"

namespace kestrova {

using physics_detail::BodyRecord;
using physics_detail::FromBt;
using vehicle_detail::VehicleAction;

CarController::CarController(VehicleTuning tuning) : tuning_(std::move(tuning)) {}

// Defined here because the header only forward-declares VehicleAction, which unique_ptr must see
// whole to delete.
CarController::~CarController() { OnDisable(); }

void CarController::Start() { Build(); }

void CarController::FixedUpdate() {
  Rigidbody* rb = GetComponent<Rigidbody>();
  BodyRecord* record = rb ? BodyRecord::Of(*rb) : nullptr;
  // The body or its record may have been replaced since Build, so the action has to match both and
  // still be in the record's list.
  const bool attached =
      action_ && record && record->body() && action_->RidesOn(record, record->body()) &&
      std::find(record->actions.begin(), record->actions.end(), action_.get()) != record->actions.end();
  if (!attached) Build();
}

void CarController::Build() {
  // Drops any earlier action first, which makes Build repeatable.
  OnDisable();
  PhysicsWorld* world = PhysicsWorld::Current();
  Rigidbody* rb = GetComponent<Rigidbody>();
  if (!world || !rb) {
    Log::Error("CarController on " + gameObject().name + " needs a Rigidbody and a physics world");
    return;
  }
  if (rb->mass() != tuning_.mass) rb->SetMass(tuning_.mass);
  const Vector3 com{0, tuning_.centerOfMassHeight, 0};
  if (!(rb->centerOfMass() == com)) rb->SetCenterOfMass(com);
  world->Sync();
  BodyRecord* record = BodyRecord::Of(*rb);
  // action_ stays null here, so the next FixedUpdate tries again.
  if (!record || !record->body()) return;
  action_ = std::make_unique<VehicleAction>(*this, world->impl().world, *record->body(), *record);
  record->actions.push_back(action_.get());
  // A body outside the world keeps the action only in its record's list.
  if (record->inWorld) world->impl().AddAction(action_.get());
}

void CarController::OnDisable() {
  if (!action_) return;
  Rigidbody* rb = gameObject().GetComponent<Rigidbody>();
  BodyRecord* record = rb ? BodyRecord::Of(*rb) : nullptr;
  // An action that belongs to a replaced body is only destroyed; the new record's list is left
  // alone.
  if (record && record->body() && action_->RidesOn(record, record->body())) {
    auto& list = record->actions;
    if (std::find(list.begin(), list.end(), action_.get()) != list.end()) {
      std::erase(list, action_.get());
      if (PhysicsWorld* w = PhysicsWorld::Current(); w && record->inWorld) w->impl().RemoveAction(action_.get());
    }
  }
  action_.reset();
}

void CarController::OnCollisionEnter(const Collision& collision) {
  VehicleSettings& s = VehicleSettings::Get();
  if (s.activePlayerVehicle.get() == this) s.onPlayerCollision.Invoke(*this, collision);
}

float CarController::speed() const {
  const Rigidbody* rb = GetComponent<Rigidbody>();
  // 3.6 turns m/s into km/h: 10 m/s reads as 36.
  return rb ? rb->velocity().magnitude() * 3.6f : 0;
}

float CarController::forwardSpeed() const {
  const Rigidbody* rb = GetComponent<Rigidbody>();
  return rb ? Vector3::Dot(rb->velocity(), rb->rotation() * Vector3::forward()) * 3.6f : 0;
}

float CarController::engineRPM() const { return action_ ? action_->drivetrain().rpm() : tuning_.idleRpm; }
int CarController::currentGear() const { return action_ ? action_->drivetrain().gear() : 1; }
bool CarController::gearChanging() const { return action_ && action_->drivetrain().gearChanging(); }
int CarController::direction() const { return action_ ? action_->direction() : 1; }
float CarController::skidAmount() const { return action_ ? action_->skid() : 0; }

bool CarController::isGrounded() const {
  if (!action_) return false;
  for (int i = 0; i < action_->vehicle().getNumWheels(); ++i)
    if (action_->vehicle().getWheelInfo(i).m_raycastInfo.m_isInContact) return true;
  return false;
}

int CarController::wheelCount() const { return action_ ? action_->vehicle().getNumWheels() : 0; }

Vector3 CarController::WheelPosition(int i) const {
  if (!action_ || i < 0 || i >= wheelCount()) return transform().position();
  // Passing false takes the chassis pose from the simulation instead of the interpolated motion
  // state.
  action_->vehicle().updateWheelTransform(i, false);
  return FromBt(action_->vehicle().getWheelInfo(i).m_worldTransform.getOrigin());
}

Quaternion CarController::WheelRotation(int i) const {
  if (!action_ || i < 0 || i >= wheelCount()) return transform().rotation();
  return physics_detail::FromBt(action_->vehicle().getWheelInfo(i).m_worldTransform.getRotation());
}

}  // namespace kestrova
