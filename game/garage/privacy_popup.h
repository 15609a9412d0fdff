#pragma once
// The privacy notice asked before the first challenge: confirming stores "PrivacyOK",
// cancelling only closes it. Its links open the localized privacy and terms pages. The
// template "PrivacyPopup" builds it on a canvas of its own above the screens.

#include <string>

#include "platform/objects.h"

namespace kestrova {

namespace ui {
class Button;
}

class SplashPrivacyPopup : public Component {
 public:
  static constexpr const char* kTemplate = "PrivacyPopup";

  Ref<ui::Button> confirmButton, cancelButton;

  void OpenUrl(const std::string& locID);
  void Confirm();
  void Cancel();
};

// Registers the template "PrivacyPopup" unless the start-up has registered its own.
void RegisterPrivacyPopup();

}  // namespace kestrova
