#pragma once
// Keyboard and pad navigation of menus: a focus that moves between the controls on screen by
// their positions (arrows, Tab and Shift+Tab, the pad's shoulders), presses with Enter, Space
// or the pad's A, and goes back with Escape or the pad's B. Only controls under an enabled
// FocusGroup take part, and only those the pointer could reach (not covered by a pop-up), so a
// screen opts in by marking its menu and a pop-up takes the focus by covering what is under it.

#include <functional>
#include <vector>

#include "platform/input.h"
#include "platform/ui/image.h"
#include "platform/ui/selectable.h"

namespace kestrova::ui {

// Marks a menu: its selectables can take the keyboard focus.
class FocusGroup : public Component {
 public:
  // Off where the screen gives Left and Right a meaning of its own (a carousel, cards).
  bool horizontalKeys = true;
  // The controls focused first when the menu shows (its default action): the first of them
  // that can be pressed.
  std::vector<Ref<Selectable>> defaults;
  // What Escape or the pad's B does while the menu holds the focus; false when it did nothing.
  std::function<bool()> onBack;

  void OnEnable() override;
  void OnDisable() override;
  // Enabled groups, the latest shown last.
  static const std::vector<FocusGroup*>& enabledGroups();
};

// A key taken by a control this frame (a text field ending its edit with Enter), so that no
// other handler of the same frame acts on it as well.
void ConsumeKey(KeyCode key);
bool KeyConsumed(KeyCode key);

enum class MoveDirection { Left, Right, Up, Down };

// The keyboard focus and the drawn frame around it; the event system runs it every frame.
class Navigation {
 public:
  // Reachable controls now: under an enabled focus group, interactable, and what a pointer
  // at their centre would hit.
  static std::vector<Selectable*> Candidates();
  static bool Reachable(const Selectable& s);
  // On screen and not covered, pressable or not (a focus stays on a control disabled for a
  // moment).
  static bool Visible(const Selectable& s);
  // The best candidate from `from` in a direction, by screen position; null when none.
  static Selectable* FindInDirection(const Selectable& from, MoveDirection direction,
                                     const std::vector<Selectable*>& candidates);
  // The control a menu focuses first: the latest group's default when reachable, else the
  // first candidate in reading order.
  static Selectable* DefaultFocus(const std::vector<Selectable*>& candidates);
  // Presses the control as a click does (a button fires, a toggle flips, a field opens).
  static void Submit(Selectable& s);
  // Reads this frame's keys and moves, presses or goes back; returns the new focus.
  static Selectable* HandleKeys(Selectable* focus);
};

// The frame drawn around the focused control: four thin bars on a canvas above every other.
class FocusFrame : public Component {
 public:
  Color color{1, 0.85f, 0.2f, 1};
  float thickness = 3;  // screen pixels

  void Awake() override;
  // Frames the control (kept inside the screen), or hides the frame for null.
  void Show(const Selectable* target);

 private:
  Ref<GameObject> bars_[4];
};

}  // namespace kestrova::ui
