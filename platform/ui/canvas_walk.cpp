/*
 * Walks each root canvas depth first, passing a WalkNode down by value so that one branch cannot
 * affect its siblings. PartsOf gathers what an object contributes, and Visit merges that into the
 * parent's node, calls the visitor and then descends with layouts computed from its own.
 */
#include "platform/ui/canvas_walk.h"

#include <algorithm>

namespace kestrova::ui::detail {

namespace {

struct Parts {
  RectTransform* rect = nullptr;
  Graphic* graphic = nullptr;
  CanvasGroup* group = nullptr;
  bool mask = false;
  bool hidden = false;  // a switched-off canvas hides its subtree
};

// One pass over the components instead of one lookup per kind.
Parts PartsOf(const GameObject& go) {
  Parts p;
  for (const auto& c : go.components()) {
    Component* raw = c.get();
    if (!raw->IsAlive()) continue;
    // Taken before the enabled check, so a disabled rect transform still lays out its object.
    if (!p.rect)
      if (auto* r = dynamic_cast<RectTransform*>(raw)) {
        p.rect = r;
        continue;
      }
    if (!raw->enabled()) {
      if (dynamic_cast<Canvas*>(raw)) p.hidden = true;
      continue;
    }
    if (!p.graphic)
      if (auto* g = dynamic_cast<Graphic*>(raw)) {
        p.graphic = g;
        continue;
      }
    if (!p.group)
      if (auto* g = dynamic_cast<CanvasGroup*>(raw)) {
        p.group = g;
        continue;
      }
    if (dynamic_cast<RectMask2D*>(raw)) p.mask = true;
  }
  return p;
}

void Visit(GameObject& go, const WalkNode& parent, const Parts& parts,
           const std::function<void(const WalkNode&)>& visit) {
  WalkNode node = parent;
  node.object = &go;
  node.graphic = parts.graphic;
  if (parts.group) {
    // Dropping the inherited state first leaves just this group's own values.
    if (parts.group->ignoreParentGroups) node.group = {};
    node.group.alpha *= parts.group->alpha;
    node.group.interactable = node.group.interactable && parts.group->interactable;
    node.group.blocksRaycasts = node.group.blocksRaycasts && parts.group->blocksRaycasts;
  }
  // Most interface objects are not turned; the angle conversion is skipped for them.
  if (Quaternion q = go.transform().localRotation(); q.w < 0.9999999f && q.w > -0.9999999f)
    node.rotation += go.transform().localEulerAngles().z;
  // Called before the mask narrows the clip, so a mask cuts its children but not the graphic on
  // its own object.
  visit(node);
  if (parts.mask) {
    Rect r = node.layout.screenRect();
    node.clip = node.clipped ? Intersect(node.clip, r) : r;
    node.clipped = true;
  }
  for (Transform* child : go.transform().children()) {
    GameObject& c = child->gameObject();
    if (!c.activeInHierarchy()) continue;
    Parts cp = PartsOf(c);
    // Skipping an object here skips its whole subtree, even if deeper objects have rect
    // transforms.
    if (!cp.rect || cp.hidden) continue;
    WalkNode next = node;
    next.layout = cp.rect->LayoutIn(node.layout);
    Visit(c, next, cp, visit);
  }
}

}  // namespace

Rect Intersect(Rect a, Rect b) {
  float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  // Rectangles that do not meet get size 0 rather than a negative one: x ranges 0 to 10 and 20 to
  // 30 give x0 = 20, x1 = 10 and width 0.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void WalkCanvases(const std::function<void(const WalkNode&)>& visit) {
  for (Canvas* canvas : Canvas::RootCanvasesInOrder()) {
    GameObject& root = canvas->gameObject();
    Parts parts = PartsOf(root);
    WalkNode node;
    node.canvas = canvas;
    node.layout = canvas->RootLayout();
    Visit(root, node, parts, visit);
  }
}

}  // namespace kestrova::ui::detail
