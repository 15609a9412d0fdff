/*
 * Creates a text beside the pause panel at start and, while it is visible, rewrites it each frame
 * from the current bindings of the device in use.
 */
#include "game/driving/controls_help.h"

#include "game/driving/ui_dashboard_display.h"

namespace kestrova {

std::string ControlsHelp::Describe(const std::vector<InputBinding>& bindings, InputDevice device) {
  std::string out;
  for (const InputBinding& b : bindings) {
    if (b.device != device || b.controls.empty()) continue;
    std::string line = b.action + ": ";
    for (size_t i = 0; i < b.controls.size(); ++i) line += (i ? ", " : "") + b.controls[i];
    out += (out.empty() ? "" : "\n") + line;
  }
  return out;
}

void ControlsHelp::Start() {
  if (text) return;
  UIDashboardDisplay* hud = UIDashboardDisplay::Find();
  GameObject* panel = hud ? hud->pausePanel.get() : nullptr;
  if (!panel) return;
  GameObject* go = ui::CreateUIObject("Controls Help", panel);
  ui::RectTransform& rt = ui::RectOf(*go);
  // Anchored at the panel's right edge with the pivot on its own left edge, so it sits 24 units
  // outside the panel.
  rt.SetAnchors({1, 0.5f}, {1, 0.5f});
  rt.pivot = {0, 0.5f};
  rt.anchoredPosition = {24, 0};
  rt.sizeDelta = {360, 320};
  text = go->AddComponent<ui::Text>();
  text->fontSize = 16;
}

void ControlsHelp::Update() {
  ui::Text* t = text.get();
  // Skipped while the panel is closed, so the string is built only when it can be seen.
  if (!t || !t->gameObject().activeInHierarchy()) return;
  const InputDevice device =
      Input::activeDevice() == InputDevice::Gamepad ? InputDevice::Gamepad : InputDevice::KeyboardMouse;
  t->text = Describe(Input::bindings(), device);
}

}  // namespace kestrova
