#include "game/scan/car_scan_anim.h"

#include "platform/math.h"
#include "platform/scheduling.h"

namespace kestrova {

void CarScanAnim::StartAnim(float length) {
  animTime = length;
  timer = 0;
  isPlaying = true;
  materials.clear();
  for (MeshRenderer* renderer : gameObject().GetComponentsInChildren<MeshRenderer>(true))
    for (const MaterialPtr& m : renderer->materials)
      if (m) materials.push_back(m);
  for (const MaterialPtr& m : materials) m->SetFloat(kDissolveProperty, kHidden);
}

void CarScanAnim::Update() {
  if (!isPlaying || timer >= animTime) return;
  // Written before the timer moves on, so the last value is that of the last frame's start.
  float amount = Mathf::Lerp(kHidden, kShown, animTime > 0 ? timer / animTime : 1);
  for (const MaterialPtr& m : materials) m->SetFloat(kDissolveProperty, amount);
  timer += Time::deltaTime();
  if (timer >= animTime) isPlaying = false;
}

}  // namespace kestrova
