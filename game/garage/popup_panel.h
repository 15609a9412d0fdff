#pragma once
// The common pop-up panel: a centred card with a title, a text and a confirm button, and a
// cancel button when asked. Pop-up templates ("Prefabs/UI/Popups/<name>") build their panel
// with it and wire their own PopupInfo component (or a subclass) to its pieces.

#include <string>

#include "game/garage/popup_controller.h"
#include "platform/objects.h"

namespace kestrova {

struct PopupPanelLayout {
  Vector2 size{640, 340};
  std::string title;
  std::string text;
  std::string confirm = "OK";
  std::string cancel;  // empty: no cancel button
};

// Builds the panel on `root` (a child of the pop-up layer's panel parent) and fills `info`'s
// fields. The confirm and cancel buttons close the pop-up unless the caller rebinds them.
void BuildPopupPanel(GameObject& root, PopupInfo& info, const PopupPanelLayout& layout);

// Registers "Prefabs/UI/Popups/<name>" as a plain pop-up with that layout.
void RegisterSimplePopup(const std::string& name, PopupPanelLayout layout);

}  // namespace kestrova
