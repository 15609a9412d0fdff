/*
 * Moves a keyboard or pad focus between menu controls and draws a frame around a control it is
 * given. Focus groups list themselves while enabled, latest last, and that order decides whose
 * defaults and back action come first. HandleKeys takes the current focus and returns the new one:
 * it handles going back, then gathers the reachable controls, then presses, steps a slider or
 * moves. Keys taken through ConsumeKey are ignored for the rest of the frame, so whoever takes a
 * key has to run before those who should miss it.
 */
#include "platform/ui/navigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/scheduling.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

namespace kestrova::ui {

namespace {
// Raw pointers: OnDisable has to remove a group before it goes away.
thread_local std::vector<FocusGroup*> groups;

// Valid for one frame only. Nothing clears it at the end of a frame; a differing frame number
// makes the list count as empty.
struct Consumed {
  long long frame = -1;
  std::vector<KeyCode> keys;
};
thread_local Consumed consumed;

Vector2 Centre(const Selectable& s) { return RectOf(const_cast<GameObject&>(s.gameObject())).screenRect().center(); }

// Includes `top` itself; a null `go` gives false.
bool IsAtOrBelow(GameObject* go, const GameObject& top) {
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
    if (&t->gameObject() == &top) return true;
  return false;
}

// Reading order: rows from the top of the screen, then left to right.
bool ReadsBefore(const Selectable* a, const Selectable* b) {
  Rect ra = RectOf(const_cast<GameObject&>(a->gameObject())).screenRect();
  Rect rb = RectOf(const_cast<GameObject&>(b->gameObject())).screenRect();
  float rowA = ra.yMax(), rowB = rb.yMax();
  // Tops closer than half the smaller height share a row. With both 40 high, tops at 500 and 485
  // are one row and sort by x; tops at 500 and 460 are two.
  if (std::fabs(rowA - rowB) > std::min(ra.height, rb.height) * 0.5f) return rowA > rowB;
  return ra.x < rb.x;
}
}  // namespace

void FocusGroup::OnEnable() {
  // Keeps a group from being listed twice and moves one enabled again to the end, as the latest.
  std::erase(groups, this);
  groups.push_back(this);
}

void FocusGroup::OnDisable() { std::erase(groups, this); }

const std::vector<FocusGroup*>& FocusGroup::enabledGroups() { return groups; }

void ConsumeKey(KeyCode key) {
  if (consumed.frame != Time::frameCount()) consumed = {Time::frameCount(), {}};
  consumed.keys.push_back(key);
}

bool KeyConsumed(KeyCode key) {
  return consumed.frame == Time::frameCount() &&
         std::find(consumed.keys.begin(), consumed.keys.end(), key) != consumed.keys.end();
}

bool Navigation::Reachable(const Selectable& s) { return s.IsInteractable() && Visible(s); }

bool Navigation::Visible(const Selectable& s) {
  if (!s.isActiveAndEnabled()) return false;
  Vector2 screen = Canvas::ScreenSize();
  Vector2 c = Centre(s);
  // Only the centre counts: a control partly on screen with its centre outside is not visible.
  if (c.x < 0 || c.y < 0 || c.x > screen.x || c.y > screen.y) return false;
  auto hits = RaycastAll(c);
  // The front hit may be a child, such as a button's label. No hit at all also means not visible.
  return !hits.empty() && IsAtOrBelow(hits.front().gameObject.get(), s.gameObject());
}

std::vector<Selectable*> Navigation::Candidates() {
  std::vector<Selectable*> out;
  for (FocusGroup* g : groups) {
    if (!g->isActiveAndEnabled()) continue;
    // Nested groups find the same control twice. The duplicate check comes first, which saves a
    // second raycast.
    for (Selectable* s : g->gameObject().GetComponentsInChildren<Selectable>())
      if (std::find(out.begin(), out.end(), s) == out.end() && Reachable(*s)) out.push_back(s);
  }
  std::stable_sort(out.begin(), out.end(), ReadsBefore);
  return out;
}

Selectable* Navigation::FindInDirection(const Selectable& from, MoveDirection direction,
                                        const std::vector<Selectable*>& candidates) {
  const Vector2 start = Centre(from);
  const Vector2 axis = direction == MoveDirection::Left    ? Vector2{-1, 0}
                       : direction == MoveDirection::Right ? Vector2{1, 0}
                       : direction == MoveDirection::Up    ? Vector2{0, 1}
                                                           : Vector2{0, -1};
  Selectable* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Selectable* s : candidates) {
    if (s == &from) continue;
    Vector2 d = Centre(*s) - start;
    float along = d.x * axis.x + d.y * axis.y;
    // Skips what lies behind or level, within a pixel, so Up never picks a neighbour in the same
    // row.
    if (along <= 1) continue;
    float across = std::fabs(d.x * axis.y - d.y * axis.x);
    // Straight ahead beats nearer but off to the side.
    float score = along + across * 2;
    // Going right, a control at offset (100, 0) scores 100 and beats one at (60, 30), which scores
    // 60 + 2 * 30 = 120. On a tie the earlier candidate stays.
    if (score < bestScore) bestScore = score, best = s;
  }
  return best;
}

Selectable* Navigation::DefaultFocus(const std::vector<Selectable*>& candidates) {
  if (candidates.empty()) return nullptr;
  // The defaults of all groups are tried before any group's first control, so an older menu's
  // default wins if it is still a candidate and no later group has one.
  for (auto g = groups.rbegin(); g != groups.rend(); ++g)
    for (const Ref<Selectable>& preferred : (*g)->defaults)
      if (Selectable* s = preferred.get(); s && std::find(candidates.begin(), candidates.end(), s) != candidates.end())
        return s;
  // The latest menu's first control: a pop-up shown over a screen takes the focus.
  for (auto g = groups.rbegin(); g != groups.rend(); ++g)
    for (Selectable* s : candidates)
      if (IsAtOrBelow(&s->gameObject(), (*g)->gameObject())) return s;
  return candidates.front();
}

void Navigation::Submit(Selectable& s) {
  PointerEventData e;
  e.position = Centre(s);
  // Calls the click handlers directly, with no pointer down or up before them.
  Execute<IPointerClickHandler>(&s.gameObject(), [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
}

namespace {
bool AnyKeyDown(std::initializer_list<KeyCode> keys) {
  for (KeyCode k : keys)
    if (Input::GetKeyDown(k) && !KeyConsumed(k)) return true;
  return false;
}

// With nested groups the one enabled last wins, not necessarily the innermost.
FocusGroup* GroupOf(const Selectable* s) {
  for (auto g = groups.rbegin(); g != groups.rend(); ++g)
    if (s && IsAtOrBelow(&const_cast<Selectable*>(s)->gameObject(), (*g)->gameObject())) return *g;
  return nullptr;
}

bool GoBack(Selectable* focus) {
  // The focused menu's answer is final: when its onBack returns false, no other group is asked.
  if (FocusGroup* g = GroupOf(focus); g && g->onBack) return g->onBack();
  for (auto g = groups.rbegin(); g != groups.rend(); ++g)
    if ((*g)->isActiveAndEnabled() && (*g)->onBack) return (*g)->onBack();
  return false;
}

// Left and Right move a focused slider by a tenth of its range (one step for whole numbers).
bool StepSlider(Selectable* focus, bool right) {
  auto* slider = dynamic_cast<Slider*>(focus);
  // A vertical slider declines, leaving Left and Right to move the focus. A horizontal one takes
  // the key even at the end of its range.
  if (!slider || !slider->horizontal()) return false;
  float step = slider->wholeNumbers ? 1 : (slider->maxValue - slider->minValue) / 10;
  // Over a range of 0 to 50 the step is 5; Right adds it, or subtracts it on a reversed slider.
  slider->SetValue(slider->value() + (right != slider->reversed() ? step : -step));
  return true;
}
}  // namespace

Selectable* Navigation::HandleKeys(Selectable* focus) {
  const bool back = AnyKeyDown({KeyCode::Escape, KeyCode::GamepadB});
  const bool press = AnyKeyDown({KeyCode::Return, KeyCode::Space, KeyCode::GamepadA});
  const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
  const bool next = (AnyKeyDown({KeyCode::Tab}) && !shift) || AnyKeyDown({KeyCode::GamepadRightShoulder});
  const bool previous = (AnyKeyDown({KeyCode::Tab}) && shift) || AnyKeyDown({KeyCode::GamepadLeftShoulder});
  const bool up = AnyKeyDown({KeyCode::UpArrow}), down = AnyKeyDown({KeyCode::DownArrow});
  const bool left = AnyKeyDown({KeyCode::LeftArrow}), right = AnyKeyDown({KeyCode::RightArrow});
  // Spares frames without a key the raycasts in Candidates.
  if (!(back || press || next || previous || up || down || left || right)) return focus;
  if (back) {
    // The keys stay free for other handlers when nothing went back.
    if (GoBack(focus)) {
      ConsumeKey(KeyCode::Escape);
      ConsumeKey(KeyCode::GamepadB);
    }
    return focus;
  }
  std::vector<Selectable*> candidates = Candidates();
  if (!focus || std::find(candidates.begin(), candidates.end(), focus) == candidates.end()) {
    // The first key shows the focus on the menu's default; Enter presses it at once.
    focus = DefaultFocus(candidates);
    // Without a press the key only brings up the focus; it does not also move it.
    if (!focus || !press) return focus;
  }
  if (press) {
    // Taken before the click runs, so handlers called by it already see these keys as consumed.
    for (KeyCode k : {KeyCode::Return, KeyCode::Space, KeyCode::GamepadA}) ConsumeKey(k);
    Submit(*focus);
    return focus;
  }
  // Comes before horizontalKeys is looked at, so sliders still step in groups that turn it off.
  if ((left || right) && StepSlider(focus, right)) return focus;
  FocusGroup* group = GroupOf(focus);
  const bool horizontal = !group || group->horizontalKeys;
  Selectable* to = nullptr;
  if (up) to = FindInDirection(*focus, MoveDirection::Up, candidates);
  if (down) to = FindInDirection(*focus, MoveDirection::Down, candidates);
  if (left && horizontal) to = FindInDirection(*focus, MoveDirection::Left, candidates);
  if (right && horizontal) to = FindInDirection(*focus, MoveDirection::Right, candidates);
  if (next || previous) {
    auto at = std::find(candidates.begin(), candidates.end(), focus) - candidates.begin();
    auto n = static_cast<long>(candidates.size());
    // Adding n before the second remainder wraps backwards: with 3 candidates, previous from 0
    // gives -1, then 2. The list is not empty here, since it holds the focus.
    to = candidates[static_cast<std::size_t>(((at + (next ? 1 : -1)) % n + n) % n)];
  }
  return to ? to : focus;
}

void FocusFrame::Awake() {
  auto* canvas = gameObject().AddComponent<Canvas>();
  canvas->scaleMode = ScaleMode::ConstantPixelSize;
  canvas->sortingOrder = 30000;  // above every screen and the fader
  for (auto& bar : bars_) {
    GameObject* go = CreateUIObject("Bar", &gameObject());
    RectTransform& r = RectOf(*go);
    r.SetAnchors({0, 0}, {0, 0});
    // Anchors and pivot at the bottom left make anchoredPosition the bar's own lower left corner.
    r.pivot = {0, 0};
    // A bar that took raycasts could be the front hit over a control and make Visible call it
    // covered.
    go->AddComponent<Image>()->raycastTarget = false;
    go->SetActive(false);
    bar = go;
  }
}

void FocusFrame::Show(const Selectable* target) {
  for (auto& bar : bars_)
    if (bar) bar->SetActive(target != nullptr);
  if (!target) return;
  // The canvas works in screen pixels divided by the player's interface scale.
  const float unit = GetComponent<Canvas>()->ComputedScaleFactor();
  const Vector2 screen = Canvas::ScreenSize();
  Rect r = RectOf(const_cast<GameObject&>(target->gameObject())).screenRect();
  float t = thickness;
  // x0 and x1 are the left edges of the side bars. For a control from 100 to 300 and thickness 3
  // they are 97 and 300, so the level bars span 97 to 303. At a screen edge the bar moves inward
  // over the control.
  float x0 = std::clamp(r.xMin() - t, 0.0f, screen.x - t), x1 = std::clamp(r.xMax(), t, screen.x - t);
  float y0 = std::clamp(r.yMin() - t, 0.0f, screen.y - t), y1 = std::clamp(r.yMax(), t, screen.y - t);
  // Bottom, top, left, right.
  const Rect rects[4] = {
      {x0, y0, x1 - x0 + t, t}, {x0, y1, x1 - x0 + t, t}, {x0, y0, t, y1 - y0}, {x1, y0, t, y1 - y0}};
  for (int i = 0; i < 4; ++i) {
    if (!bars_[i]) continue;
    RectTransform& rt = RectOf(*bars_[i]);
    // At a scale of 2, pixel 97 becomes 48.5 canvas units; sizes are divided too, which keeps the
    // thickness in screen pixels.
    rt.anchoredPosition = {rects[i].x / unit, rects[i].y / unit};
    rt.sizeDelta = {rects[i].width / unit, rects[i].height / unit};
    bars_[i]->GetComponent<Image>()->color = color;
  }
}

}  // namespace kestrova::ui
