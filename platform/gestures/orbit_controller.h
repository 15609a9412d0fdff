#pragma once
// Turns and zooms an orbiter (a camera, usually its own object) round an orbit target: a
// one-finger drag (or the left mouse button) turns it, two fingers pinching (or the wheel)
// change the distance between `minDistance` and `maxDistance`. Turning carries on and slows
// down after the finger lifts. A press that lands on the interface does not orbit.

#include <vector>

#include "platform/objects.h"

namespace kestrova {

class OrbitController : public Component {
 public:
  Ref<GameObject> orbiter;            // the object moved; its own object when unset
  Ref<GameObject> orbitTarget;        // null: the controller stands still
  Vector3 targetOffset{0, 0.55f, 0};  // the point looked at, above the target's origin
  float minDistance = 3.5f;           // metres
  float maxDistance = 9;
  float minPitch = 3;  // degrees above the horizon
  float maxPitch = 60;
  float degreesPerPixel = 0.3f;    // turn per pixel of drag
  float damping = 5;               // how fast a spin dies down, per second
  float zoomPerWheelStep = 0.12f;  // fraction of the distance per wheel step
  // World boxes the orbiter keeps out of (the neighbouring cars): where one stands between the
  // pivot and the orbit, the orbiter comes in towards the pivot to stop `keepOutMargin` short of it.
  std::vector<Bounds> keepOut;
  float keepOutMargin = 0.4f;  // metres

  // Turning speed in degrees per second round the vertical axis; other code may add to it
  // (an idle drift).
  float horizontalPanSpeed = 0;
  float verticalPanSpeed = 0;

  float yaw() const { return yaw_; }
  float pitch() const { return pitch_; }
  float distance() const { return distance_; }
  Vector3 pivot() const;  // the point orbited, in the world

  // Takes the orbiter's current place as the starting angles and distance (clamped to the
  // limits) and stops any spin, so that switching on does not make the camera jump.
  void ResetAngles();
  // Puts the orbiter on its orbit for the current angles and distance, looking at the pivot.
  void Apply();

  void LateUpdate() override;

 private:
  Transform& orbiterTransform();
  void ReadGestures(float dt);

  float yaw_ = 0, pitch_ = 15, distance_ = 6;
  bool dragging_ = false;  // the current press began off the interface
  Vector2 lastMouse_;
  float lastPinch_ = 0;
};

}  // namespace kestrova
