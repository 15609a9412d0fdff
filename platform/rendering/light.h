#pragma once
// The sun: a directional light along its transform's forward. The first enabled one lights the
// scene and casts the shadows the quality settings allow.

#include "platform/objects.h"

namespace kestrova {

enum class LightShadows { None, Hard, Soft };

class Light : public Component {
 public:
  Color color = Color::white();
  float intensity = 1.0f;
  LightShadows shadows = LightShadows::Soft;
  float shadowStrength = 0.7f;   // 0 no darkening .. 1 black shadows
  float shadowDistance = 80.0f;  // metres from the camera covered by the shadow map

  void OnEnable() override;
  void OnDisable() override;
  static Light* main();  // the first enabled light, or null
};

}  // namespace kestrova
