/*
 * Registers two pop-up templates whose builders run when a template is made, not at registration.
 * Both take their texts from keys derived from the pop-up's name and have the shared panel builder
 * lay them out. The welcome panel keeps the buttons as that builder leaves them, while the privacy
 * pop-up gets its own canvas, new button actions and two links.
 */
#include "game/startup/startup_popups.h"

#include "game/core/string_extensions.h"
#include "game/core/template_catalog.h"
#include "game/garage/popup_panel.h"
#include "game/garage/ui_kit.h"
#include "game/startup/splash_screen.h"

namespace kestrova {

namespace {
using garage_ui::Place;

// Texts are looked up when the panel is first made, so they are in the language of the moment.
PopupPanelLayout Localized(const std::string& popup, bool withCancel) {
  PopupPanelLayout layout;
  // For "WelcomePanel" the title key becomes "Popup.WelcomePanel.Title", so renaming a pop-up
  // means renaming its texts too.
  std::string prefix = "Popup." + popup + ".";
  layout.title = StringExtensions::Localize(prefix + "Title");
  layout.text = StringExtensions::Localize(prefix + "Text");
  layout.confirm = StringExtensions::Localize(prefix + "Confirm");
  if (withCancel) layout.cancel = StringExtensions::Localize(prefix + "Cancel");
  return layout;
}

void BuildPrivacyPopup(GameObject& root) {
  root.AddComponent<ui::RectTransform>();
  auto* canvas = root.AddComponent<ui::Canvas>();
  canvas->sortingOrder = kPrivacyPopupCanvasOrder;
  canvas->minimumSize = garage_ui::kPopupLayoutSize;
  GameObject* dim = ui::CreateUIObject("Dim", &root);
  ui::RectOf(*dim).Stretch();
  dim->AddComponent<ui::Image>()->color = {0, 0, 0, 0.55f};
  GameObject* panel = ui::CreateUIObject("Panel", &root);
  auto* info = panel->AddComponent<PopupInfo>();
  PopupPanelLayout layout = Localized("PrivacyPopup", true);
  layout.size = {680, 420};
  // This must come before the button code below, which relies on info holding the confirm and
  // cancel buttons.
  BuildPopupPanel(*panel, *info, layout);

  auto* popup = root.AddComponent<SplashPrivacyPopup>();
  popup->confirmButton = info->ConfirmButton;
  popup->cancelButton = info->CancelButton;
  Ref<SplashPrivacyPopup> self(popup);
  // The panel's own close is replaced: answering removes the whole pop-up.
  info->ConfirmButton->onClick.RemoveAllListeners();
  info->ConfirmButton->onClick.AddListener([self] {
    if (self) self->Confirm();
  });
  info->CancelButton->onClick.RemoveAllListeners();
  info->CancelButton->onClick.AddListener([self] {
    if (self) self->Cancel();
  });

  // The links go on the panel's first child, or on the panel itself if it has no children.
  GameObject* card = panel->transform().GetChild(0) ? &panel->transform().GetChild(0)->gameObject() : panel;
  struct Link {
    const char* name;
    const char* label;
    const char* address;
    float x;
  } links[] = {{"PolicyLink", "Popup.PrivacyPopup.PolicyLink", "Leaderboard.PrivacyPolicyLink", -160},
               {"TermsLink", "Popup.PrivacyPopup.TermsLink", "GarageUI.Settings.TermsConditionsLink", 160}};
  for (const Link& link : links) {
    // Centred at -160 and 160 and 300 wide, the links span -310 to -10 and 10 to 310, within the
    // layout's width of 680.
    GameObject* object = Place(card, link.name, {0.5f, 0}, {link.x, 100}, {300, 40});
    ui::Button* button = garage_ui::AddButton(*object, StringExtensions::Localize(link.label), 18);
    // Despite its name this is a localization key, which OpenUrl takes as its locID.
    std::string address = link.address;
    button->onClick.AddListener([self, address] {
      if (self) self->OpenUrl(address);
    });
  }
}
}  // namespace

void RegisterStartupPopups() {
  // This template is registered under the pop-up folder's path, the privacy one under its bare
  // name; whoever asks for them must use the same names.
  TemplateCatalog::Register(
      Prefab(std::string(PopupController::kTemplateFolder) + "WelcomePanel", [](GameObject& root) {
        auto* info = root.AddComponent<PopupInfo>();
        BuildPopupPanel(root, *info, Localized("WelcomePanel", true));
      }));
  TemplateCatalog::Register(Prefab(SplashPrivacyPopup::kTemplate, BuildPrivacyPopup));
}

}  // namespace kestrova
