#pragma once
// One lane of a track interface: where it lies across the road, how fast it is driven and in
// which direction.

#include "platform/math.h"

namespace kestrova {

class RaceLineNode {
 public:
  float tValue() const { return _t; }
  void SetTValue(float t) { _t = t; }
  Vector3 position() const { return _position; }
  void SetPosition(Vector3 p) { _position = p; }
  float speed() const { return _speed; }  // km/h
  void SetSpeed(float kmh) { _speed = kmh; }
  bool reverse() const { return _reverse; }  // driven against the authored direction
  void SetReverse(bool value) { _reverse = value; }

 private:
  float _t = 0.5f;  // 0 at the left wall node, 1 at the right wall node
  Vector3 _position{0, 0, 0};
  float _speed = 100.0f;
  bool _reverse = false;
};

}  // namespace kestrova
