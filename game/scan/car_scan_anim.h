#pragma once
// The dissolve-in of a recognised car: every material under the object has its
// "_DissolveAmount" raised from -400 (hidden) to 400 (whole) over the animation time.

#include <vector>

#include "platform/objects.h"
#include "platform/rendering.h"

namespace kestrova {

class CarScanAnim : public Component {
 public:
  static constexpr const char* kDissolveProperty = "_DissolveAmount";
  static constexpr float kHidden = -400, kShown = 400;

  float animTime = 2;  // seconds
  std::vector<MaterialPtr> materials;
  float timer = 0;
  bool isPlaying = false;

  void StartAnim(float length);
  void Update() override;
};

}  // namespace kestrova
