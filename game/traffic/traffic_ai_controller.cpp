/*
 * Moves a car along a waypoint list, frame by frame. OnEnable copies the list for the direction of
 * travel and picks the first target; Update then switches target within kReachDistance, turns,
 * moves and sets the car on the ground. `currentWaypointId` is the index of the target, and
 * WaypointAt wraps it, so it may lie outside the list.
 */
#include "game/traffic/traffic_ai_controller.h"

#include <cmath>

#include "game/track/waypoints_container.h"
#include "platform/physics.h"
#include "platform/scheduling.h"

namespace kestrova {

GameObject* TrafficAiController::WaypointAt(int index) const {
  if (waypoints.empty()) return nullptr;
  const int n = static_cast<int>(waypoints.size());
  // The second modulo handles negative indices, whose remainder is negative in C++: -1 in a list
  // of 4 gives -1 + 4 = 3.
  return waypoints[static_cast<std::size_t>(((index % n) + n) % n)].get();
}

void TrafficAiController::OnEnable() {
  lastPos = transform().position();
  if (!waypointsContainer) waypointsContainer = GameObject::FindObjectOfType<WaypointsContainer>();
  if (!waypointsContainer) return;
  if (isReverse) {
    waypoints = waypointsContainer->waypointsRev;
    // A reverse start of 0 becomes the list's count, one past its end: it wraps to the first.
    currentWaypointId = static_cast<int>(waypoints.size()) - currentWaypointId;
  } else {
    waypoints = waypointsContainer->waypoints;
  }
  currentWaypoint = WaypointAt(currentWaypointId);
  lastWaypoint = currentWaypoint;
  timeSinceLastInterface = 0;
}

void TrafficAiController::Update() {
  const float dt = Time::deltaTime();
  timeSinceLastInterface += dt;
  currentWaypoint = WaypointAt(currentWaypointId);
  GameObject* target = currentWaypoint.get();
  if (!target) return;
  Transform& self = transform();
  if (Vector3::Distance(self.position(), target->transform().position()) < kReachDistance) {
    timeSinceLastInterface = 0;
    lastWaypoint = currentWaypoint;
    currentWaypointId = currentWaypointId + 1 >= static_cast<int>(waypoints.size()) ? 0 : currentWaypointId + 1;
    target = WaypointAt(currentWaypointId);
    currentWaypoint = target;
    if (!target) return;
  }
  const Vector3 targetPos = target->transform().position();
  // Turn as fast as the route bends between the last waypoint and this one.
  if (GameObject* last = lastWaypoint.get()) {
    // At the start both waypoints are the same, so the bend is 0 and the heading stays until the
    // first one is reached.
    const float bend = Vector3::Angle(last->transform().forward(), target->transform().forward());
    Vector3 wanted = targetPos - self.position();
    if (wanted.sqrMagnitude() > 1e-6f) {
      const Quaternion look = Quaternion::LookRotation(wanted.normalized(), Vector3::up());
      const float maxDegrees = turnSpeed * dt * bend * Mathf::Rad2Deg;
      self.SetRotation(Quaternion::RotateTowards(self.rotation(), look, maxDegrees));
    }
  }
  // Moves straight to the target whatever the heading, and MoveTowards doesn't overshoot it.
  const Vector3 moved = Vector3::MoveTowards(self.position(), targetPos, speed * dt);
  // The ray starts 1 m above the car, so ground slightly higher than it is still hit.
  RaycastHit hit;
  // Without ground under it the car keeps the height it moved to.
  if (Physics::Raycast(moved + Vector3::up(), Vector3::down(), hit, 10, 1u << 0))
    self.SetPosition(hit.point + Vector3{0, 0.05f, 0});
  else
    self.SetPosition(moved);
}

}  // namespace kestrova
