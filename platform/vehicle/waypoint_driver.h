#pragma once
// Drives a car along a closed list of waypoints: steers for a point ahead on the path, keeps to
// the path's line, holds a target speed, slows for the corners and for a car ahead.

#include <memory>

#include "platform/objects.h"

namespace kestrova {

class CarController;

// What the driver needs of a list of waypoints (the track's waypoint lists implement it).
class IWaypointSource {
 public:
  virtual ~IWaypointSource() = default;
  virtual int count() const = 0;
  virtual Vector3 position(int index) const = 0;
  virtual float laneWidth() const { return 0; }  // m; 0 when not known
};

class WaypointDriver : public Component {
 public:
  std::shared_ptr<const IWaypointSource> waypoints;  // forward list
  std::shared_ptr<const IWaypointSource>
      waypointsReverse;  // followed when isReverse; the forward list backwards if none
  bool isReverse = false;
  int currentWaypoint = 0;    // index in the list being followed
  float targetSpeed = 60;     // km/h
  float lookAhead = 8;        // m, plus a third of the speed in m/s
  float reachRadius = 6;      // m
  float safeDistance = 12;    // m kept to a car ahead
  float detectDistance = 40;  // m looked ahead for cars
  float lateralGrip = 0.8f;   // g used to choose corner speeds

  int lap() const { return lap_; }
  Vector3 WaypointPosition(int index) const;
  int waypointCount() const;

  void FixedUpdate() override;

 private:
  float CornerSpeed(int from) const;  // km/h the coming corner allows
  float GapAhead(const CarController& car, float& otherSpeedKmh) const;
  int lap_ = 0;
};

}  // namespace kestrova
