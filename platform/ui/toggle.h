/*
 * Pairs a toggle with the group that keeps it exclusive; the two refer to each other through Ref,
 * and membership changes through Toggle::SetGroup and OnDestroy.
 */
#pragma once
// An on/off control; toggles in a group behave as radio buttons.

#include <vector>

#include "platform/ui/selectable.h"

namespace kestrova::ui {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  Ref<Graphic> graphic;  // shown while on

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  Event<bool> onValueChanged;

  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* group);

  void OnPointerClick(PointerEventData& e) override;
  void OnDestroy() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);

  // Toggles start on, so each one joining a group turns off those before it: after three default
  // toggles join, the third is on.
  bool isOn_ = true;
  Ref<ToggleGroup> group_;
};

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  Toggle* ActiveToggle() const;
  void SetAllTogglesOff();
  std::vector<Toggle*> toggles() const;

 private:
  friend class Toggle;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  void TurnOthersOff(Toggle* on);

  // In order of joining; ActiveToggle returns the first one that is on.
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace kestrova::ui
