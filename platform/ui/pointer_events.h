#pragma once
// What the event system tells interface components about a pointer (a finger or the mouse),
// and the small interfaces a component implements to hear it.

#include <utility>
#include <vector>

#include "platform/objects.h"

namespace kestrova::ui {

class Graphic;
class Canvas;

struct RaycastResult {
  Ref<GameObject> gameObject;
  Ref<Graphic> graphic;
  Ref<Canvas> canvas;
  int sortingOrder = 0;
  int depth = 0;  // draw position within its canvas: higher is nearer the viewer
  Vector2 screenPosition;
  bool isValid() const { return static_cast<bool>(gameObject); }
};

struct PointerEventData {
  int pointerId = -1;  // the finger id, or -1 for the mouse
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  Ref<GameObject> pointerEnter;     // the object under the pointer that heard the enter
  Ref<GameObject> pointerPress;     // the object that heard the down
  Ref<GameObject> rawPointerPress;  // the object that was hit at the press
  Ref<GameObject> pointerDrag;      // the object that handles dragging for this press
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  bool pressed = false;
  bool dragging = false;
  bool eligibleForClick = false;
  int clickCount = 0;
  float clickTime = 0;  // unscaled time of the last press
  float scrollDelta = 0;
};

#define KESTROVA_UI_HANDLER(Name, Method)                 \
  class Name {                                            \
   public:                                                \
    virtual ~Name() = default;                            \
    virtual void Method(PointerEventData& eventData) = 0; \
  };
KESTROVA_UI_HANDLER(IPointerEnterHandler, OnPointerEnter)
KESTROVA_UI_HANDLER(IPointerExitHandler, OnPointerExit)
KESTROVA_UI_HANDLER(IPointerDownHandler, OnPointerDown)
KESTROVA_UI_HANDLER(IPointerUpHandler, OnPointerUp)
KESTROVA_UI_HANDLER(IPointerClickHandler, OnPointerClick)
KESTROVA_UI_HANDLER(IInitializePotentialDragHandler, OnInitializePotentialDrag)
KESTROVA_UI_HANDLER(IBeginDragHandler, OnBeginDrag)
KESTROVA_UI_HANDLER(IDragHandler, OnDrag)
KESTROVA_UI_HANDLER(IEndDragHandler, OnEndDrag)
KESTROVA_UI_HANDLER(IScrollHandler, OnScroll)
KESTROVA_UI_HANDLER(ISelectHandler, OnSelect)
KESTROVA_UI_HANDLER(IDeselectHandler, OnDeselect)
#undef KESTROVA_UI_HANDLER

// The enabled components of `object` that implement H.
template <class H>
std::vector<std::pair<Ref<Component>, H*>> HandlersOn(GameObject* object) {
  std::vector<std::pair<Ref<Component>, H*>> out;
  if (!object || !object->activeInHierarchy()) return out;
  for (const auto& c : object->components())
    if (c->IsAlive() && c->enabled())
      if (H* h = dynamic_cast<H*>(c.get())) out.emplace_back(Ref<Component>(c.get()), h);
  return out;
}

// The nearest object at or above `object` with an enabled H, or null.
template <class H>
GameObject* GetEventHandler(GameObject* object) {
  for (GameObject* go = object; go; go = go->transform().parent() ? &go->transform().parent()->gameObject() : nullptr)
    if (!HandlersOn<H>(go).empty()) return go;
  return nullptr;
}

// Calls every enabled H on `object`; a handler that destroys another is safe. False when none.
template <class H, class F>
bool Execute(GameObject* object, F&& call) {
  auto handlers = HandlersOn<H>(object);
  for (auto& [ref, handler] : handlers)
    if (ref) call(*handler);
  return !handlers.empty();
}

// Execute on the nearest object at or above `object` that has an H; returns that object.
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* object, F&& call) {
  GameObject* target = GetEventHandler<H>(object);
  if (target) Execute<H>(target, call);
  return target;
}

}  // namespace kestrova::ui
