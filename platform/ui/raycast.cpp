/*
 * Finds the interface graphics under a screen point by walking the canvases in draw order,
 * dropping nodes that don't accept the point, and returning the rest with the topmost first.
 */
#include <algorithm>

#include "platform/ui/canvas_walk.h"
#include "platform/ui/event_system.h"

namespace kestrova::ui {

std::vector<RaycastResult> RaycastAll(Vector2 screenPoint) {
  std::vector<RaycastResult> hits;
  int depth = 0;
  detail::WalkCanvases([&](const detail::WalkNode& n) {
    // Counted before the filters, so skipped nodes use up a number too: if the third node visited
    // is the first hit, its depth is 3.
    ++depth;
    Graphic* g = n.graphic;
    if (!g || !g->raycastTarget || !n.group.blocksRaycasts) return;
    if (n.clipped && !n.clip.Contains(screenPoint)) return;
    if (!n.layout.Contains(screenPoint, n.rotation) || !g->RaycastAccepts(screenPoint)) return;
    RaycastResult r;
    r.gameObject = n.object;
    r.graphic = g;
    r.canvas = n.canvas;
    r.sortingOrder = n.canvas->sortingOrder;
    r.depth = depth;
    r.screenPosition = screenPoint;
    hits.push_back(std::move(r));
  });
  // The walk is in draw order across canvases, so the last drawn is the first hit.
  std::reverse(hits.begin(), hits.end());
  return hits;
}

bool IsPointerOverUI(Vector2 screenPoint) { return !RaycastAll(screenPoint).empty(); }

}  // namespace kestrova::ui
