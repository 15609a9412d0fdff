/*
 * Switches two lists of objects by whether the active input device is touch, each frame and at
 * once on enabling, calling SetActive just where the state differs.
 */
#include "game/garage/touch_only.h"

#include "platform/input.h"

namespace kestrova {

void TouchOnly::Update() {
  const bool touch = Input::activeDevice() == InputDevice::Touch;
  for (const Ref<GameObject>& o : touchObjects)
    if (o && o->activeSelf() != touch) o->SetActive(touch);
  for (const Ref<GameObject>& o : desktopObjects)
    if (o && o->activeSelf() == touch) o->SetActive(!touch);
}

}  // namespace kestrova
