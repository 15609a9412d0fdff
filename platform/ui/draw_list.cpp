/*
 * Flattens the canvas walk into draw items, in visiting order. Graphics with no opacity or an
 * empty clip are left out, but the walk still goes on to their children.
 */
#include "platform/ui/draw_list.h"

#include "platform/ui/canvas_walk.h"

namespace kestrova::ui {

std::vector<DrawItem> CollectDrawList() {
  static thread_local size_t lastCount = 0;  // screens change little from frame to frame
  std::vector<DrawItem> items;
  items.reserve(lastCount);
  detail::WalkCanvases([&](const detail::WalkNode& n) {
    const Graphic* g = n.graphic;
    if (!g) return;
    Color c = g->color * g->tint();
    // Groups scale opacity alone: an alpha of 0.8 under a group at 0.5 is drawn at 0.4.
    c.a *= n.group.alpha;
    if (c.a <= 0) return;
    DrawItem d;
    d.graphic = g;
    d.kind = g->kind();
    d.screenRect = n.layout.screenRect();
    d.pivot = n.layout.origin;
    d.rotation = n.rotation;
    d.scale = n.layout.scale;
    d.color = c;
    d.clipped = n.clipped;
    d.clipRect = n.clip;
    d.sortingOrder = n.canvas->sortingOrder;
    if (d.clipped && (d.clipRect.width <= 0 || d.clipRect.height <= 0)) return;
    items.push_back(d);
  });
  lastCount = items.size();
  return items;
}

}  // namespace kestrova::ui
