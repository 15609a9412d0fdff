#pragma once
// Walks the enabled canvases in draw order, carrying down the tree what drawing and hit tests
// both need: the layout, the combined canvas groups, the clip rectangle and the rotation.

#include <functional>

#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"

namespace kestrova::ui::detail {

struct WalkNode {
  GameObject* object = nullptr;
  Graphic* graphic = nullptr;  // enabled graphic on the object, if any
  Canvas* canvas = nullptr;    // the root canvas
  RectLayout layout;
  GroupState group;
  bool clipped = false;
  Rect clip;
  float rotation = 0;
};

// Visits every active object with a rect transform under each enabled root canvas,
// parents before children, children by sibling index.
void WalkCanvases(const std::function<void(const WalkNode&)>& visit);

Rect Intersect(Rect a, Rect b);

}  // namespace kestrova::ui::detail
