#pragma once
// Pictures: a sprite drawn whole, nine-sliced or partly filled; and a raw texture region (a
// render texture shown on the interface, for instance).

#include "platform/ui/graphic.h"

namespace kestrova::ui {

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
 public:
  SpritePtr sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;  // which edge or corner the fill starts from, as the front end reads it
  bool fillClockwise = true;
  bool fillCenter = true;
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);  // clamped to 0..1

  GraphicKind kind() const override { return GraphicKind::Image; }
  // Sizes the rectangle to the sprite's own pixels (nothing without a sprite).
  void SetNativeSize();
  // The part of `screenRect` the picture covers: all of it, or with preserveAspect the
  // largest centred rectangle with the sprite's proportions.
  Rect DrawRect(Rect screenRect) const;

 private:
  float fillAmount_ = 1;
};

class RawImage : public Graphic {
 public:
  TextureHandle texture;
  Rect uvRect{0, 0, 1, 1};
  GraphicKind kind() const override { return GraphicKind::RawImage; }
};

}  // namespace kestrova::ui
