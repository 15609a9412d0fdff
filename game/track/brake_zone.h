#pragma once
// A test-drive brake zone: a trigger volume on the same object carries the zone; the player
// car controller reads the target speed when it enters.

#include "platform/objects.h"

namespace kestrova {

class BrakeZone : public Component {
 public:
  float targetSpeed = 60.0f;  // km/h
};

}  // namespace kestrova
