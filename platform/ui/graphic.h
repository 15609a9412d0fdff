#pragma once
// Something drawn in an interface rectangle: a colour, and whether it takes hits.

#include <memory>
#include <string>

#include "platform/ui/rect_transform.h"

namespace kestrova {
class Texture;  // the renderer's picture; the interface model only carries it
}

namespace kestrova::ui {

// A picture to draw, opaque to the model (a texture, or a render texture a camera draws into).
using TextureHandle = std::shared_ptr<Texture>;

// A region of a texture with its size in pixels and nine-slice borders.
struct Sprite {
  std::string name;
  TextureHandle texture;
  Rect uv{0, 0, 1, 1};  // normalized region of the texture
  Vector2 size;         // pixels
  Vector4 border;       // pixels from the left, bottom, right, top edges, for sliced drawing
};
using SpritePtr = std::shared_ptr<const Sprite>;

enum class GraphicKind { Image, RawImage, Text };

class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

  RectTransform& rectTransform() const;
  void SetAlpha(float a) { color.a = a; }

  // The colour a button or toggle transition multiplies in.
  Color tint() const { return tint_; }
  void SetTint(Color c) { tint_ = c; }

  virtual GraphicKind kind() const = 0;
  // A further test after the rectangle has been hit (pictures with holes, for instance).
  virtual bool RaycastAccepts(Vector2 screenPoint) const { return true; }

 private:
  Color tint_ = Color::white();
  mutable Ref<RectTransform> rect_;
};

}  // namespace kestrova::ui
