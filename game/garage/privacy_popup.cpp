/*
 * Builds the privacy notice as an object of its own, outside the shared pop-up layer. The template
 * borrows the standard card from BuildPopupPanel, then passes its two buttons to
 * SplashPrivacyPopup and replaces what they do. Either answer destroys the whole object, so
 * another showing needs a new instance, while the consent itself lives on in PlayerPrefs.
 */
#include "game/garage/privacy_popup.h"

#include "game/core/audio_manager.h"
#include "game/core/profile_keys.h"
#include "game/core/string_extensions.h"
#include "game/core/template_catalog.h"
#include "game/garage/popup_panel.h"
#include "game/garage/ui_kit.h"
#include "platform/device.h"
#include "platform/ui.h"

namespace kestrova {

// locID is a text key, and its localized text is the address to open, so each language can lead to
// its own page.
void SplashPrivacyPopup::OpenUrl(const std::string& locID) { Application::OpenURL(StringExtensions::Localize(locID)); }

void SplashPrivacyPopup::Confirm() {
  // The consent is stored as the string "true", not as a number, so readers must fetch it as a
  // string.
  PlayerPrefs::SetString(profile_keys::kPrivacyOK, "true");
  Destroy(&gameObject());
}

void SplashPrivacyPopup::Cancel() {
  if (AudioManager* audio = AudioManager::instance()) audio->playBack();
  Destroy(&gameObject());
}

void RegisterPrivacyPopup() {
  // A template already registered under this name wins, which also makes repeated calls harmless.
  if (TemplateCatalog::Find(SplashPrivacyPopup::kTemplate)) return;
  TemplateCatalog::Register(Prefab(SplashPrivacyPopup::kTemplate, [](GameObject& root) {
    // 95 puts the notice above the pop-up layer, whose canvas is at 90.
    root.AddComponent<ui::Canvas>()->sortingOrder = 95;
    ui::RectOf(root).Stretch();
    GameObject* dim = ui::CreateUIObject("Dim", &root);
    ui::RectOf(*dim).Stretch();
    dim->AddComponent<ui::Image>()->color = {0, 0, 0, 0.55f};
    GameObject* panel = ui::CreateUIObject("Panel", &root);
    // The panel's texts and buttons; closing is this pop-up's own business.
    auto* info = panel->AddComponent<PopupInfo>();
    BuildPopupPanel(*panel, *info,
                    {.size = {720, 420},
                     .title = StringExtensions::Localize("Popup.PrivacyPopup.Title"),
                     .text = StringExtensions::Localize("Popup.PrivacyPopup.Text"),
                     .confirm = StringExtensions::Localize("Popup.PrivacyPopup.Confirm"),
                     .cancel = StringExtensions::Localize("Popup.PrivacyPopup.Cancel")});
    auto* popup = root.AddComponent<SplashPrivacyPopup>();
    popup->confirmButton = info->ConfirmButton;
    popup->cancelButton = info->CancelButton;
    Ref<SplashPrivacyPopup> self(popup);
    // BuildPopupPanel bound both buttons to PopupInfo::ExitPopup, which hides the shared layer and
    // would leave this object standing. Those listeners must go before the new ones are added.
    for (Ref<ui::Button>* button : {&popup->confirmButton, &popup->cancelButton}) (*button)->onClick.RemoveAllListeners();
    popup->confirmButton->onClick.AddListener([self] {
      if (self) self->Confirm();
    });
    popup->cancelButton->onClick.AddListener([self] {
      if (self) self->Cancel();
    });
    // The card is the only child BuildPopupPanel gives the panel, so child 0 is the card.
    GameObject* card = panel->transform().GetChild(0) ? &panel->transform().GetChild(0)->gameObject() : nullptr;
    if (!card) return;
    // The link's lower edge is at 96, which is 12 above the buttons, whose top is at 24 + 60 = 84.
    GameObject* link = garage_ui::Place(card, "PolicyLink", {0.5f, 0}, {0, 96}, {420, 36});
    garage_ui::AddButton(*link, StringExtensions::Localize("GarageUI.Settings.PrivacyPolicy"), 18, "button")
        ->onClick.AddListener([self] {
          if (self) self->OpenUrl("Popup.PrivacyPopup.PolicyLink");
        });
  }));
}

}  // namespace kestrova
