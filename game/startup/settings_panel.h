#pragma once
// The settings panel as the garage and a paused race show it, wired to a ControlsConfig.

#include "game/startup/controls_config.h"

namespace kestrova {

struct SettingsPanel {
  ControlsConfig* config = nullptr;
  GameObject* root = nullptr;
  ui::Button* closeButton = nullptr;
};

// Builds the panel under `parent` (a canvas object), inactive until shown.
SettingsPanel BuildSettingsPanel(GameObject& parent);

}  // namespace kestrova
