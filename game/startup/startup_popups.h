#pragma once
// The start-up's pop-up templates: "WelcomePanel" for a first-time player (on the pop-up
// layer) and "PrivacyPopup", the consent asked before the first challenge, a canvas of its
// own that removes itself when answered.

namespace kestrova {

inline constexpr int kPrivacyPopupCanvasOrder = 95;

void RegisterStartupPopups();

}  // namespace kestrova
