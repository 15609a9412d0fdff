#pragma once
// The layout rectangle of an interface object: anchors in the parent's rectangle, a pivot,
// an offset of the pivot from the anchors and a size added to the anchors' span. Screen
// rectangles are in pixels with the origin at the bottom left, as touches are.

#include "platform/objects.h"

namespace kestrova::ui {

class Canvas;

// Where a rectangle sits on the screen: the screen point of its pivot, the pixels per
// local unit, and its rectangle in local units (relative to the pivot).
struct RectLayout {
  Vector2 origin;
  Vector2 scale{1, 1};
  Rect local;
  Rect screenRect() const;
  // Whether a screen point is inside the rectangle turned by `degrees` counter-clockwise about
  // the pivot, as the front end draws it.
  bool Contains(Vector2 screenPoint, float degrees = 0) const;
  Vector2 ToScreen(Vector2 local) const { return {origin.x + local.x * scale.x, origin.y + local.y * scale.y}; }
};

enum class Axis { Horizontal, Vertical };

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;     // pivot offset from the anchor reference point, parent units
  Vector2 sizeDelta{100, 100};  // size beyond the anchors' span, parent units

  // Anchors to the parent's full rectangle with no margin.
  void Stretch();
  void SetAnchors(Vector2 min, Vector2 max) { anchorMin = min, anchorMax = max; }
  // Sets the size along one axis while keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // Local rectangle (relative to the pivot) and its size, in local units.
  Rect rect() const { return layout().local; }
  Vector2 size() const { return rect().size(); }
  // The rectangle in screen pixels (scale applied; rotation is not).
  Rect screenRect() const { return layout().screenRect(); }
  // The screen point of the pivot; setting it moves anchoredPosition.
  Vector2 screenPosition() const { return layout().origin; }
  void SetScreenPosition(Vector2 screenPoint);
  bool ContainsScreenPoint(Vector2 screenPoint) const { return screenRect().Contains(screenPoint); }
  // A screen point in this rectangle's local units (relative to the pivot).
  Vector2 ScreenToLocalPoint(Vector2 screenPoint) const;

  RectTransform* parentRect() const;
  // The nearest canvas at or above this object (null outside a canvas).
  Canvas* canvas() const;

  RectLayout layout() const;
  // The layout of a rectangle placed in `parent` by these values.
  RectLayout LayoutIn(const RectLayout& parent) const;
};

// The rect transform of an object, added when it has none.
RectTransform& RectOf(GameObject& object);

}  // namespace kestrova::ui
