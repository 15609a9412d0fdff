#pragma once
// A viewport onto a larger content rectangle, moved by dragging or the scroll wheel.

#include "platform/ui/pointer_events.h"
#include "platform/ui/rect_transform.h"

namespace kestrova::ui {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // the object's own rectangle when unset
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;  // seconds to spring back
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  float scrollSensitivity = 20;     // pixels per wheel step

  // 0..1 on each axis: (0, 0) shows the bottom left of the content, (1, 1) its top right.
  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(Vector2 position);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  Vector2 velocity() const { return velocity_; }  // screen pixels per second
  void StopMovement() { velocity_ = {}; }
  Event<Vector2> onValueChanged;

  void OnInitializePotentialDrag(PointerEventData& e) override { velocity_ = {}; }
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override { dragging_ = false; }
  void OnScroll(PointerEventData& e) override;
  void LateUpdate() override;

 private:
  Rect ViewRect() const;
  // How far the content must move (screen pixels) to be back within the view.
  Vector2 Overshoot(Vector2 moveBy) const;
  void MoveContent(Vector2 screenDelta);

  Vector2 velocity_;
  Vector2 lastPosition_;
  bool dragging_ = false;
};

}  // namespace kestrova::ui
