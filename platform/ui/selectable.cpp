/*
 * Works out a control's state from pointer, selection and canvas group, and fades its graphic
 * towards the matching colour. The event handlers record flags, and LateUpdate derives the state
 * anew, so a changed interactable or group shows without a notification. Button adds a click that
 * code can also trigger.
 */
#include "platform/ui/selectable.h"

#include "platform/scheduling.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"

namespace kestrova::ui {

bool Selectable::IsInteractable() const { return interactable && GroupStateAt(gameObject()).interactable; }

SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  // The order of these tests is the priority. Leaving the control ends Pressed but keeps
  // pointerDown_, so coming back before the release restores it.
  if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
  if (pointerInside_) return SelectionState::Highlighted;
  if (selected_) return SelectionState::Selected;
  return SelectionState::Normal;
}

void Selectable::OnPointerDown(PointerEventData& e) {
  if (!IsInteractable()) return;
  pointerDown_ = true;
  if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(&gameObject());
}

// HandlersOn skips disabled components, so a later exit, up or deselect would be missed and the
// control would return in a stale state.
void Selectable::OnDisable() { pointerInside_ = pointerDown_ = selected_ = false; }

Graphic* Selectable::graphic() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return GetComponent<Graphic>();
}

void Selectable::LateUpdate() {
  if (transition != Transition::ColorTint) return;
  Graphic* g = graphic();
  if (!g) return;
  Color target;
  switch (currentSelectionState()) {
    case SelectionState::Normal: target = colors.normalColor; break;
    case SelectionState::Highlighted: target = colors.highlightedColor; break;
    case SelectionState::Pressed: target = colors.pressedColor; break;
    case SelectionState::Selected: target = colors.selectedColor; break;
    case SelectionState::Disabled: target = colors.disabledColor; break;
  }
  target = target * colors.colorMultiplier;
  // Real time, so that a paused game's menus still respond.
  float t = colors.fadeDuration > 0 ? Time::unscaledDeltaTime() / colors.fadeDuration : 1;
  // Starts from the current tint, so a state change in mid-fade doesn't jump.
  g->SetTint(Color::Lerp(g->tint(), target, t));
}

void Button::OnPointerClick(PointerEventData& e) { Press(); }

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

}  // namespace kestrova::ui
