/*
 * Scales the object to the screen's pixel size once, when it wakes; later size changes are not
 * followed.
 */
#include "game/core/fade_out.h"

#include "platform/input.h"

namespace kestrova {

void FadeOut::Awake() {
  transform().SetLocalScale(
      Vector3(static_cast<float>(Input::screenWidth()), static_cast<float>(Input::screenHeight()), 0));
}

}  // namespace kestrova
