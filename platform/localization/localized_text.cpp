/*
 * Keeps one on-screen text in step with the current language by listening to languageChanged only
 * while the component is enabled.
 */
#include "platform/localization/localized_text.h"

#include "platform/localization/localization.h"
#include "platform/ui/text.h"

namespace kestrova {

void LocalizedText::OnEnable() {
  languageSubscription_ = Localization::Instance().languageChanged.Subscribe([this](Localization&) { Refresh(); });
  // Catches up with a language change raised while disabled, when no subscription was held.
  Refresh();
}

void LocalizedText::OnDisable() { languageSubscription_.Unsubscribe(); }

void LocalizedText::SetKey(const std::string& newKey) {
  key = newKey;
  Refresh();
}

void LocalizedText::Refresh() {
  if (key.empty()) return;
  if (setText) {
    setText(Localization::Instance().Get(key));
  } else if (auto* label = gameObject().GetComponent<ui::Text>()) {
    label->text = Localization::Instance().Get(key);
  }
}

}  // namespace kestrova
