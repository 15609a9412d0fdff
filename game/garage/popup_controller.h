#pragma once
// The pop-up layer: one canvas above every scene that keeps its pop-up panels as hidden
// children named by their pop-up names. Panels come from the templates "Prefabs/UI/Popups/"
// + name the first time they are asked for, and stay for the rest of the run.

#include <string>

#include "platform/objects.h"

namespace kestrova {

namespace ui {
class Button;
class RectTransform;
class Text;
}  // namespace ui

// The base of every pop-up panel: its texts and its two buttons (either may be missing).
class PopupInfo : public Component {
 public:
  Ref<ui::Text> Title;
  Ref<ui::Text> MainText;
  Ref<ui::Button> ConfirmButton;
  Ref<ui::Text> ConfirmButtonText;
  Ref<ui::Button> CancelButton;
  Ref<ui::Text> CancelButtonText;

  // Closes every pop-up, this one included.
  void ExitPopup();
};

class PopupController : public Component {
 public:
  static constexpr const char* kTemplateFolder = "Prefabs/UI/Popups/";

  Ref<ui::RectTransform> m_panelsParent;  // holds the panels, each named by its pop-up name

  static PopupController* Instance() { return m_instance.get(); }

  void Awake() override;
  void OnDestroy() override;

  // Shows the layer and the panel, creating it from its template the first time. Null (and
  // logged) when the panel is neither a child nor a template.
  PopupInfo* OpenPanel(const std::string& panelName);
  // Shows an existing panel (not the layer) and returns it; null when it was never made.
  PopupInfo* GetPanel(const std::string& panelName);
  // Index among the panels' children, names compared in upper case; -1 when absent.
  int PanelIndex(const std::string& panelName) const;
  // Hides every panel and the layer.
  void ExitPopup();

 private:
  static inline Ref<PopupController> m_instance;
};

// The pop-up layer of the run: the existing one, or a new one built in the current scene
// (it moves itself to the scene that outlives scene loads).
PopupController& EnsurePopupLayer();

}  // namespace kestrova
