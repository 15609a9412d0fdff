/*
 * Builds the common pop-up card and packs it as a template. RegisterSimplePopup stores a builder
 * that adds a PopupInfo to the root it is given and passes both to BuildPopupPanel. That creates
 * the pieces, points the info's fields at them and ties the buttons to closing.
 */
#include "game/garage/popup_panel.h"

#include "game/core/template_catalog.h"
#include "game/garage/ui_kit.h"

namespace kestrova {

using namespace garage_ui;

void BuildPopupPanel(GameObject& root, PopupInfo& info, const PopupPanelLayout& layout) {
  ui::RectOf(root).Stretch();
  GameObject* card = Place(&root, "Card", {0.5f, 0.5f}, {}, layout.size);
  AddPanel(*card, "panel");

  const float w = layout.size.x, h = layout.size.y;
  GameObject* title = Place(card, "Title", {0.5f, 1}, {0, -20}, {w - 48, 48});
  info.Title = AddText(*title, layout.title, 30, ui::TextAnchor::MiddleCenter, kAccent, ui::FontStyle::Bold);
  GameObject* text = Place(card, "MainText", {0.5f, 0.5f}, {0, 10}, {w - 64, h - 180});
  info.MainText = AddText(*text, layout.text, 22, ui::TextAnchor::MiddleCenter);

  const bool twoButtons = !layout.cancel.empty();
  // Two buttons share the width: at 640 each gets (640 - 80) / 2 = 280, and the 28 units outside
  // each leave 24 between them.
  const float buttonWidth = twoButtons ? (w - 80) / 2 : 240;
  GameObject* confirm =
      Place(card, "ConfirmButton", {twoButtons ? 1.0f : 0.5f, 0}, {twoButtons ? -28.0f : 0.0f, 24}, {buttonWidth, 60});
  info.ConfirmButton = AddButton(*confirm, layout.confirm, 24, "button_accent");
  // AddButton creates the label child only for a non-empty text, so layout.confirm has to hold
  // something for child 0 to exist.
  info.ConfirmButtonText = confirm->transform().GetChild(0)->gameObject().GetComponent<ui::Text>();
  Ref<PopupInfo> self(&info);
  info.ConfirmButton->onClick.AddListener([self] {
    if (self) self->ExitPopup();
  });
  if (twoButtons) {
    GameObject* cancel = Place(card, "CancelButton", {0, 0}, {28, 24}, {buttonWidth, 60});
    info.CancelButton = AddButton(*cancel, layout.cancel, 24, "button");
    info.CancelButtonText = cancel->transform().GetChild(0)->gameObject().GetComponent<ui::Text>();
    info.CancelButton->onClick.AddListener([self] {
      if (self) self->ExitPopup();
    });
  }
  // The keyboard and pad start on the confirming answer.
  AddMenu(root, info.ConfirmButton.get());
}

void RegisterSimplePopup(const std::string& name, PopupPanelLayout layout) {
  // The layout is captured by value, so it outlives this call and serves the panel built later.
  TemplateCatalog::Register(Prefab(PopupController::kTemplateFolder + name, [layout](GameObject& root) {
    auto* info = root.AddComponent<PopupInfo>();
    BuildPopupPanel(root, *info, layout);
  }));
}

}  // namespace kestrova
