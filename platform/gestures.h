#pragma once
// Touch gestures: the orbit controller that turns a camera round a target under the player's
// finger (drag to orbit, pinch or the mouse wheel to zoom).
#include "platform/gestures/orbit_controller.h"
