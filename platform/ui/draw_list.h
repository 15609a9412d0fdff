#pragma once
// The interface as the front end draws it: the visible graphics of every enabled canvas in
// draw order (canvas sorting order, then tree order by sibling index), with their screen
// rectangles, final colours and clip rectangles.

#include <vector>

#include "platform/ui/graphic.h"

namespace kestrova::ui {

class Canvas;

struct DrawItem {
  const Graphic* graphic = nullptr;  // Image, RawImage or Text by `kind`; valid until objects change
  GraphicKind kind = GraphicKind::Image;
  Rect screenRect;       // pixels, origin bottom left
  Vector2 pivot;         // screen point the rotation turns about
  float rotation = 0;    // degrees counter-clockwise, summed up the tree
  Vector2 scale{1, 1};   // screen pixels per local unit (font sizes scale by y)
  Color color;           // colour × transition tint × canvas-group alpha
  bool clipped = false;  // inside a RectMask2D
  Rect clipRect;         // pixels, when clipped
  int sortingOrder = 0;  // of the canvas
};

std::vector<DrawItem> CollectDrawList();

}  // namespace kestrova::ui
