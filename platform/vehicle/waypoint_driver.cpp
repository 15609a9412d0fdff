/*
 * Each physics step turns a car's place on a closed loop of waypoints into steering, throttle and
 * brake inputs. FixedUpdate first moves currentWaypoint past the points already reached, then
 * steers for a point further along the path, then lowers the target speed for corners and for a
 * car ahead. WaypointPosition wraps its index, so the other methods can ask for points before the
 * first or after the last.
 */
#include "platform/vehicle/waypoint_driver.h"

#include <cmath>

#include "platform/physics.h"
#include "platform/vehicle/car_controller.h"

namespace kestrova {

int WaypointDriver::waypointCount() const {
  if (isReverse && waypointsReverse) return waypointsReverse->count();
  return waypoints ? waypoints->count() : 0;
}

Vector3 WaypointDriver::WaypointPosition(int index) const {
  const int n = waypointCount();
  if (n == 0) return transform().position();
  // The second modulo brings negative indices into range: with n = 5, -1 becomes (-1 + 5) % 5 = 4.
  index = ((index % n) + n) % n;
  if (isReverse && waypointsReverse) return waypointsReverse->position(index);
  return waypoints->position(isReverse ? n - 1 - index : index);
}

float WaypointDriver::CornerSpeed(int from) const {
  // The tightest turn over the next few waypoints, as a radius from three points.
  float best = Mathf::Infinity;
  for (int k = 0; k < 4; ++k) {
    const Vector3 a = WaypointPosition(from + k - 1), b = WaypointPosition(from + k),
                  c = WaypointPosition(from + k + 1);
    const Vector3 ab = b - a, bc = c - b, ca = a - c;
    const float area2 = Vector3::Cross(ab, bc).magnitude();
    // Nearly collinear or coincident points have no usable circle. If all four triples are
    // skipped, the result stays infinite and targetSpeed decides.
    if (area2 < 1e-3f) continue;
    // The circumradius is the product of the sides over four times the area, and area2 is already
    // twice the area.
    const float radius = ab.magnitude() * bc.magnitude() * ca.magnitude() / (2 * area2);
    // With 0.8 g and a 20 m radius this gives sqrt(157) = 12.5 m/s, or about 45 km/h.
    best = std::min(best, std::sqrt(lateralGrip * 9.81f * radius) * 3.6f);
  }
  return best;
}

float WaypointDriver::GapAhead(const CarController& car, float& otherSpeedKmh) const {
  const Vector3 from = transform().position() + Vector3::up() * 0.7f +
                       transform().forward() * (car.tuning().chassisSize.z * 0.5f + 0.2f);
  RaycastHit hit;
  if (!Physics::Raycast(from, transform().forward(), hit, detectDistance, LayerMask::GetMask({"Car", "Default"})) ||
      !hit.rigidbody)
    return Mathf::Infinity;
  otherSpeedKmh = Vector3::Dot(hit.rigidbody->velocity(), transform().forward()) * 3.6f;
  return hit.distance;
}

void WaypointDriver::FixedUpdate() {
  CarController* car = GetComponent<CarController>();
  const int n = waypointCount();
  if (!car || n < 2) return;
  car->externalController = true;
  currentWaypoint = ((currentWaypoint % n) + n) % n;
  const Vector3 pos = transform().position();
  // Advance past waypoints reached or already behind along the path.
  for (int guard = 0; guard < n; ++guard) {
    const Vector3 target = WaypointPosition(currentWaypoint);
    const Vector3 next = WaypointPosition(currentWaypoint + 1);
    Vector3 toTarget = target - pos;
    toTarget.y = 0;
    // True once the car is beyond the target in the direction of the next leg, so a point missed
    // by more than reachRadius is still passed.
    const bool passed = Vector3::Dot(next - target, pos - target) > 0;
    if (toTarget.magnitude() > reachRadius && !passed) break;
    if (++currentWaypoint >= n) currentWaypoint = 0, ++lap_;
  }
  const Vector3 prev = WaypointPosition(currentWaypoint - 1), target = WaypointPosition(currentWaypoint);
  const float speedMs = car->speed() / 3.6f;
  // Aim at the point of the path `look` metres past our projection on it.
  Vector3 seg = target - prev;
  seg.y = 0;
  const float segLength = std::max(seg.magnitude(), 0.01f);
  const Vector3 dir = seg / segLength;
  Vector3 rel = pos - prev;
  rel.y = 0;
  float along = Vector3::Dot(rel, dir) + lookAhead + speedMs / 3;
  Vector3 aim = prev + dir * along;
  // Whatever reaches beyond the target is carried onto the next leg, so the aim point turns the
  // corner before the car does.
  if (along > segLength) {
    const Vector3 after = WaypointPosition(currentWaypoint + 1);
    aim = target + (after - target).normalized() * (along - segLength);
  }
  Vector3 fwd = transform().forward();
  fwd.y = 0;
  Vector3 want = aim - pos;
  want.y = 0;
  const float angle = Vector3::SignedAngle(fwd, want, Vector3::up());
  const float maxSteer = Mathf::Lerp(car->tuning().steerAngleLow, car->tuning().steerAngleHigh,
                                     car->speed() / car->tuning().steerSpeedHigh);
  car->steerInput = Mathf::Clamp(angle / std::max(maxSteer, 1.0f), -1.0f, 1.0f);

  float wanted = std::min(targetSpeed, CornerSpeed(currentWaypoint));
  float otherSpeed = 0;
  const float gap = GapAhead(*car, otherSpeed);
  // Two km/h are added or taken per metre of gap error: behind a car at 50, a 20 m gap allows 66
  // and an 8 m gap 42.
  if (gap < detectDistance) wanted = std::min(wanted, std::max(0.0f, otherSpeed + (gap - safeDistance) * 2.0f));
  const float error = wanted - car->speed();
  car->throttleInput = Mathf::Clamp01(error / 10.0f + 0.3f * (wanted > 1 ? 1.0f : 0.0f));
  car->brakeInput = error < -4 ? Mathf::Clamp01(-error / 15.0f) : 0.0f;
  if (car->brakeInput > 0) car->throttleInput = 0;
  // Holds a stopped car: at speed 1 and wanted 0 the error is only -1, too small for the brake
  // rule above.
  if (wanted <= 1 && car->speed() < 2) car->brakeInput = 1, car->throttleInput = 0;
}

}  // namespace kestrova
