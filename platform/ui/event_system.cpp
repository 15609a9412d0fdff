/*
 * Drives pointers and keyboard focus once per frame, from the first enabled event system only.
 * Update feeds each finger, or else the mouse, through Process, which finds the element hit and
 * sends enter and exit, press, then release or drag; after that Navigate handles the keys.
 * LateUpdate settles which control has the focus and hands it to the focus frame. Between frames
 * each pointer's state lives in pointers_, keyed by finger id, with -1 for the mouse. Handlers may
 * disable the system at nearly any point, so the code works on copies and checks
 * isActiveAndEnabled after calling out.
 */
#include "platform/ui/event_system.h"

#include <algorithm>
#include <set>

#include "platform/input.h"
#include "platform/scheduling.h"
#include "platform/ui/input_field.h"

namespace kestrova::ui {

namespace {
// In enabling order. The front one is current; the others stay idle until it is disabled.
thread_local std::vector<EventSystem*> eventSystems;

GameObject* ParentOf(GameObject* go) {
  Transform* p = go->transform().parent();
  return p ? &p->gameObject() : nullptr;
}

bool IsAtOrAbove(GameObject* ancestor, GameObject* go) {
  for (GameObject* g = go; g; g = ParentOf(g))
    if (g == ancestor) return true;
  return false;
}

constexpr float kDoubleClickSeconds = 0.3f;
}  // namespace

EventSystem* EventSystem::current() { return eventSystems.empty() ? nullptr : eventSystems.front(); }

void EventSystem::OnEnable() {
  if (std::find(eventSystems.begin(), eventSystems.end(), this) == eventSystems.end()) eventSystems.push_back(this);
}

void EventSystem::OnDisable() {
  std::erase(eventSystems, this);
  if (auto* frame = focusFrame_ ? focusFrame_->GetComponent<FocusFrame>() : nullptr) frame->Show(nullptr);
  // Moved out first, so handlers called by Cancel find no pointers here and can't disturb the
  // loop.
  auto pointers = std::move(pointers_);
  for (auto& [id, p] : pointers) Cancel(p);
  SetSelectedGameObject(nullptr);
}

void EventSystem::OnDestroy() {
  // The frame is a separate object made by LateUpdate, so it has to be destroyed explicitly.
  if (focusFrame_) Destroy(focusFrame_.get());
}

bool EventSystem::focusShown() const { return keysUsed_ || Input::activeDevice() != InputDevice::Touch; }

namespace {
// While a field is being typed in, keys belong to it: Navigate leaves them alone and LateUpdate
// shows no focus.
bool Typing(GameObject* selected) {
  auto* field = selected ? selected->GetComponent<InputField>() : nullptr;
  return field && field->isFocused();
}
}  // namespace

void EventSystem::Navigate() {
  GameObject* selected = selected_.get();
  if (Typing(selected)) return;
  Selectable* focus = selected ? selected->GetComponent<Selectable>() : nullptr;
  Selectable* next = Navigation::HandleKeys(focus);
  if (!isActiveAndEnabled()) return;  // a pressed control may close the screen
  // Return and Escape count as key use even when the focus stays where it is.
  if (next != focus || KeyConsumed(KeyCode::Return) || KeyConsumed(KeyCode::Escape)) keysUsed_ = true;
  if (next && next != focus) SetSelectedGameObject(&next->gameObject());
  // Once the player has moved or confirmed the focus, LateUpdate stops replacing it with the
  // menu's default for as long as it stays visible. Escape alone doesn't settle it.
  if (next != focus || KeyConsumed(KeyCode::Return)) autoFocus_ = false;  // the player's own choice now
}

void EventSystem::LateUpdate() {
  if (current() != this) return;
  GameObject* selected = selected_.get();
  Selectable* focus = selected ? selected->GetComponent<Selectable>() : nullptr;
  if (!focusShown() || Typing(selected)) focus = nullptr;
  // A control that is no longer visible counts as no focus, which lets the search for a default
  // below run.
  if (focus && !Navigation::Visible(*focus)) focus = nullptr;
  if (focusShown() && (!focus || autoFocus_) && !Typing(selected)) {
    // The focus left with its screen: the menu now on top offers its default. A default taken
    // while the screen was still settling gives way to the one it offers once settled.
    Selectable* preferred = Navigation::DefaultFocus(Navigation::Candidates());
    if (preferred && preferred != focus) {
      focus = preferred;
      SetSelectedGameObject(&focus->gameObject());
      // Set after the selection, so the next LateUpdate may still swap this default for a better
      // one.
      autoFocus_ = true;
    }
  }
  if (!focusFrame_) {
    focusFrame_ = GameObject::Create("FocusFrame");
    focusFrame_->AddComponent<FocusFrame>();
  }
  focusFrame_->GetComponent<FocusFrame>()->Show(focus);
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
  GameObject* old = selected_.get();
  if (old == object) return;
  // Stored before the handlers run, so they already see the new selection, and a handler selecting
  // the same object again returns at once.
  selected_ = object;
  PointerEventData e;
  if (old) Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(e); });
  // An OnDeselect handler may have selected something else; that choice stands, and the object
  // passed in isn't told it was selected.
  if (object && selected_.get() == object) Execute<ISelectHandler>(object, [&](ISelectHandler& h) { h.OnSelect(e); });
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  const PointerEventData* p = GetPointer(pointerId);
  return p && p->pointerCurrentRaycast.isValid();
}

// Null for a finger that isn't down. The result points into pointers_, so don't keep it beyond the
// frame: entries are erased and overwritten as input is processed.
const PointerEventData* EventSystem::GetPointer(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

void EventSystem::Update() {
  if (current() != this) return;
  // Fingers still on record keep the touch path running after the last touch is gone, so that they
  // get cancelled.
  bool touchPointers = std::any_of(pointers_.begin(), pointers_.end(), [](const auto& kv) { return kv.first >= 0; });
  // A front end may report the mouse as a finger as well; touches win so nothing is heard twice.
  if (Input::touchCount() > 0 || touchPointers)
    ProcessTouches();
  else
    ProcessMouse();
  if (!isActiveAndEnabled()) return;
  // Cleared before Navigate, so a menu key in the same frame as a press still counts as the later
  // input.
  if (Input::touchCount() > 0 || Input::GetMouseButtonDown(0)) keysUsed_ = autoFocus_ = false;
  Navigate();
}

void EventSystem::ProcessTouches() {
  // Touches take over from the mouse: its press ends without a click and what it hovered hears
  // exit.
  if (auto mouse = pointers_.find(-1); mouse != pointers_.end()) {
    PointerEventData p = std::move(mouse->second);
    pointers_.erase(mouse);
    Cancel(p);
  }
  std::set<int> seen;
  // Handlers may switch this system off; each pointer is worked on as a copy.
  for (const Touch& t : Input::touches()) {
    seen.insert(t.fingerId);
    auto it = pointers_.find(t.fingerId);
    bool isNew = it == pointers_.end();
    PointerEventData p = isNew ? PointerEventData{} : it->second;
    if (isNew) {
      p.pointerId = t.fingerId;
      // Starting at the touch itself makes the first delta zero.
      p.position = t.position;
    }
    if (t.phase == TouchPhase::Canceled) {
      // The system took the finger away: no click comes of it.
      pointers_.erase(t.fingerId);
      Cancel(p);
      if (!isActiveAndEnabled()) return;
      continue;
    }
    bool released = t.phase == TouchPhase::Ended;
    // A finger first seen already moving, or down and up within one frame, still presses.
    bool pressed = t.phase == TouchPhase::Began || isNew;
    Process(p, t.position, pressed, released);
    // OnDisable has already cancelled the stored pointers; writing this copy back would revive one
    // of them.
    if (!isActiveAndEnabled()) return;
    if (released)
      pointers_.erase(t.fingerId);
    else
      pointers_[t.fingerId] = std::move(p);
  }
  // Fingers that vanished without ending are cancelled.
  std::vector<int> gone;
  // Ids are collected first because Cancel calls handlers that may change pointers_; for the same
  // reason each is looked up again below.
  for (const auto& [id, p] : pointers_)
    if (id >= 0 && !seen.count(id)) gone.push_back(id);
  for (int id : gone) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) continue;
    PointerEventData p = std::move(it->second);
    pointers_.erase(it);
    Cancel(p);
  }
}

// Unlike a finger's, the mouse's entry stays after release, keeping its hover and the click time
// and object that Press compares with.
void EventSystem::ProcessMouse() {
  auto it = pointers_.find(-1);
  bool isNew = it == pointers_.end();
  PointerEventData p = isNew ? PointerEventData{} : it->second;
  Vector2 position{Input::mousePosition().x, Input::mousePosition().y};
  if (isNew) {
    p.pointerId = -1;
    p.position = position;
  }
  Process(p, position, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0));
  if (!isActiveAndEnabled()) return;
  if (float scroll = Input::mouseScrollDelta(); scroll != 0) {
    p.scrollDelta = scroll;
    ExecuteHierarchy<IScrollHandler>(p.pointerCurrentRaycast.gameObject.get(),
                                     [&](IScrollHandler& h) { h.OnScroll(p); });
    if (!isActiveAndEnabled()) return;
  }
  pointers_[-1] = std::move(p);
}

void EventSystem::Process(PointerEventData& p, Vector2 position, bool pressed, bool released) {
  // Taken before position is overwritten, as it is the movement since the last frame.
  p.delta = position - p.position;
  p.position = position;
  p.scrollDelta = 0;
  auto hits = RaycastAll(position);
  p.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  GameObject* hit = p.pointerCurrentRaycast.gameObject.get();
  bool touch = p.pointerId >= 0;
  // A finger is over something only while it is down; the mouse hovers.
  if (!touch || pressed || p.pressed) EnterExit(p, hit);
  // Press and release can both run in one call, so a tap that starts and ends within a frame still
  // clicks.
  if (pressed) Press(p, hit);
  if (released) {
    // A release whose press this system never saw sends nothing.
    if (p.pressed) Release(p, hit);
    // A lifted finger is over nothing, so all it had entered hears exit.
    if (touch) EnterExit(p, nullptr);
  } else {
    Drag(p);
  }
}

void EventSystem::Press(PointerEventData& p, GameObject* hit) {
  p.pressed = true;
  p.eligibleForClick = true;
  p.dragging = false;
  p.delta = {};
  p.pressPosition = p.position;
  p.pointerPressRaycast = p.pointerCurrentRaycast;
  // Pressing anything but the selected control takes the selection away.
  if (GetEventHandler<ISelectHandler>(hit) != selected_.get()) SetSelectedGameObject(nullptr);
  GameObject* press = ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(p); });
  // When nothing handles the down event, the click handler stands in as the pressed object, so
  // Release can still match it.
  if (!press) press = GetEventHandler<IPointerClickHandler>(hit);
  float now = Time::unscaledTime();
  // Must run before clickTime and pointerPress are replaced. Presses on one object at 1.0, 1.2 and
  // 1.6 seconds count 1, 2, 1, since the last gap of 0.4 exceeds the limit.
  p.clickCount =
      (press && press == p.pointerPress.get() && now - p.clickTime < kDoubleClickSeconds) ? p.clickCount + 1 : 1;
  p.clickTime = now;
  p.pointerPress = press;
  p.rawPointerPress = hit;
  // Chosen once per press: the drag stays with this object wherever the pointer goes.
  p.pointerDrag = GetEventHandler<IDragHandler>(hit);
  if (GameObject* d = p.pointerDrag.get())
    Execute<IInitializePotentialDragHandler>(
        d, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(p); });
}

void EventSystem::Release(PointerEventData& p, GameObject* hit) {
  GameObject* press = p.pointerPress.get();
  Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
  GameObject* click = GetEventHandler<IPointerClickHandler>(hit);
  // A click needs the pointer to come up over the same handler it went down on, with no drag by
  // another object in between.
  if (press && press == click && p.eligibleForClick)
    Execute<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(p); });
  if (GameObject* d = p.pointerDrag.get(); d && p.dragging)
    Execute<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.OnEndDrag(p); });
  p.pressed = p.dragging = p.eligibleForClick = false;
  // Kept for the double-click count; cleared of everything else.
  p.rawPointerPress = nullptr;
  p.pointerDrag = nullptr;
}

void EventSystem::Drag(PointerEventData& p) {
  GameObject* d = p.pointerDrag.get();
  if (!p.pressed || !d) return;
  // Compares squares to avoid a root: with a threshold of 10, a move of (6, 8) gives 36 + 64 = 100
  // and starts the drag.
  if (!p.dragging && (p.position - p.pressPosition).sqrMagnitude() >= pixelDragThreshold * pixelDragThreshold) {
    Execute<IBeginDragHandler>(d, [&](IBeginDragHandler& h) { h.OnBeginDrag(p); });
    p.dragging = true;
  }
  if (!p.dragging) return;
  // A drag handled elsewhere than the press cancels the press: no click will follow.
  if (GameObject* press = p.pointerPress.get(); press && press != d) {
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
    p.eligibleForClick = false;
    // Cleared so that Release doesn't send this object a second up.
    p.pointerPress = nullptr;
  }
  // A pointer held still during a drag sends nothing.
  if (p.delta.sqrMagnitude() > 0) Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(p); });
}

void EventSystem::EnterExit(PointerEventData& p, GameObject* hit) {
  GameObject* old = p.pointerEnter.get();
  if (old == hit) return;
  // Objects above both keep the pointer; the rest of the old branch hears exit, the new enter.
  GameObject* common = nullptr;
  // Finds the nearest object holding both. Moving between two children of one panel stops at the
  // panel, so only the children hear exit and enter. If either end is null there is no common
  // object and the whole branch is told.
  for (GameObject* g = hit; g && old; g = ParentOf(g))
    if (IsAtOrAbove(g, old)) {
      common = g;
      break;
    }
  for (GameObject* g = old; g && g != common; g = ParentOf(g))
    Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& h) { h.OnPointerExit(p); });
  // Changed between the two loops: exit handlers still see the old object, enter handlers the new
  // one.
  p.pointerEnter = hit;
  for (GameObject* g = hit; g && g != common; g = ParentOf(g))
    Execute<IPointerEnterHandler>(g, [&](IPointerEnterHandler& h) { h.OnPointerEnter(p); });
}

// Ends a pointer without a click: up, end of drag if one was running, then exits. Callers take the
// pointer out of pointers_ first, so handlers can't find it there or have it cancelled twice.
void EventSystem::Cancel(PointerEventData& p) {
  if (p.pressed) {
    Execute<IPointerUpHandler>(p.pointerPress.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
    if (GameObject* d = p.pointerDrag.get(); d && p.dragging)
      Execute<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.OnEndDrag(p); });
    p.pressed = p.dragging = false;
  }
  EnterExit(p, nullptr);
}

}  // namespace kestrova::ui
