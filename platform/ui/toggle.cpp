/*
 * Switches toggles on and off and makes the members of a group exclusive. Clicks and both setters
 * end in Set, which updates the state and graphic, has the group turn the others off, and reports
 * its own change last. The group reaches back into its toggles through SetIsOn, lifting
 * allowSwitchOff while it does.
 */
#include "platform/ui/toggle.h"

#include <algorithm>

namespace kestrova::ui {

void Toggle::Set(bool on, bool notify) {
  // Without allowSwitchOff the group's active toggle refuses to go off, so clicking the selected
  // radio button changes nothing.
  if (ToggleGroup* g = group_.get(); g && isOn_ && !on && !g->allowSwitchOff && g->ActiveToggle() == this) return;
  bool changed = on != isOn_;
  isOn_ = on;
  if (Graphic* gr = graphic.get()) gr->SetEnabled(on);
  if (on)
    if (ToggleGroup* g = group_.get()) g->TurnOthersOff(this);
  if (changed && notify) onValueChanged.Invoke(on);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
// Silent for this toggle only: others that the group turns off still invoke their onValueChanged.
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.get()) old->Unregister(this);
  group_ = group;
  if (group) {
    group->Register(this);
    if (isOn_) group->TurnOthersOff(this);
  }
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnDestroy() {
  if (ToggleGroup* g = group_.get()) g->Unregister(this);
}

void ToggleGroup::Register(Toggle* t) {
  if (std::find(toggles_.begin(), toggles_.end(), Ref<Toggle>(t)) == toggles_.end()) toggles_.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
  // Entries whose toggle no longer exists go too.
  std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.get() == t; });
}

std::vector<Toggle*> ToggleGroup::toggles() const {
  std::vector<Toggle*> out;
  for (const auto& r : toggles_)
    if (Toggle* t = r.get()) out.push_back(t);
  return out;
}

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

Toggle* ToggleGroup::ActiveToggle() const {
  for (Toggle* t : toggles())
    if (t->isOn()) return t;
  return nullptr;
}

void ToggleGroup::SetAllTogglesOff() {
  bool keep = allowSwitchOff;
  allowSwitchOff = true;
  for (Toggle* t : toggles()) t->SetIsOn(false);
  allowSwitchOff = keep;
}

void ToggleGroup::TurnOthersOff(Toggle* on) {
  bool keep = allowSwitchOff;
  // Lets the others pass the check at the top of Set.
  allowSwitchOff = true;
  for (Toggle* t : toggles())
    if (t != on && t->isOn()) t->SetIsOn(false);
  allowSwitchOff = keep;
}

}  // namespace kestrova::ui
