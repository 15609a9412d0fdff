#pragma once
// A text that floats over a point of the 3D scene: a label over a garage car. It is drawn by
// the label canvas as interface text at the point's place on the screen, so it stays sharp
// and readable at any distance. Hidden when the point is behind the camera.

#include <string>

#include "platform/objects.h"

namespace kestrova {

namespace ui {
class Text;
}

class FloatingLabel : public Component {
 public:
  std::string text;
  int fontSize = 24;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  Ref<GameObject> shown_;  // the interface text drawing this label
  Ref<ui::Text> label_;
};

}  // namespace kestrova
