/*
 * Keeps one pop-up layer across scenes and shows named panels on it. OpenPanel switches the layer
 * on and reuses a child with the wanted name, or builds one from its template. ExitPopup hides the
 * panels and the layer but destroys nothing, so a panel that is opened again is the same object.
 * GarageKeys reads the layer's active state to tell whether a pop-up is open. EnsurePopupLayer
 * builds the layer in code when there is none.
 */
#include "game/garage/popup_controller.h"

#include <cctype>

#include "game/core/fader_manager.h"
#include "game/core/game_manager.h"
#include "game/core/template_catalog.h"
#include "game/garage/ui_kit.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace kestrova {

namespace {
constexpr int kPopupLayerOrder = 90;  // above every screen, below the fader's front layer

std::string Upper(std::string text) {
  // The cast to unsigned char is required: std::toupper is undefined for negative values other
  // than EOF, which a plain char can give for non-ASCII bytes.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}
}  // namespace

void PopupInfo::ExitPopup() {
  if (PopupController* layer = PopupController::Instance()) layer->ExitPopup();
}

void PopupController::Awake() {
  // A second layer removes itself and returns before touching the fader's hook, which stays with
  // the first.
  if (PopupController* existing = m_instance.get(); existing && existing != this) {
    Destroy(&gameObject());
    return;
  }
  m_instance = this;
  KeepAcrossScenes(gameObject());
  FaderManager::closeOpenPopup = [] {
    if (PopupController* layer = Instance()) layer->ExitPopup();
  };
  gameObject().SetActive(false);
}

void PopupController::OnDestroy() {
  // Only the registered layer clears the hook; a duplicate being destroyed must leave it in place.
  if (m_instance.get() == this) FaderManager::closeOpenPopup = nullptr;
}

int PopupController::PanelIndex(const std::string& panelName) const {
  if (!m_panelsParent) return -1;
  const std::string wanted = Upper(panelName);
  const Transform& parent = m_panelsParent->transform();
  for (int i = 0; i < parent.childCount(); ++i)
    if (Upper(parent.GetChild(i)->gameObject().name) == wanted) return i;
  return -1;
}

PopupInfo* PopupController::OpenPanel(const std::string& panelName) {
  gameObject().SetActive(true);
  if (PopupInfo* existing = GetPanel(panelName)) return existing;
  if (!m_panelsParent) {
    Log::Error("The pop-up layer has no panel parent for " + panelName);
    return nullptr;
  }
  const Prefab* popup = TemplateCatalog::Find(kTemplateFolder + panelName);
  if (!popup) {
    Log::Error("No pop-up template " + std::string(kTemplateFolder) + panelName);
    return nullptr;
  }
  GameObject* panel = Instantiate(*popup, &m_panelsParent->transform());
  if (!panel) return nullptr;
  // PanelIndex looks children up by this name, ignoring case, so it is what lets the next
  // OpenPanel find this panel again.
  panel->name = panelName;
  panel->SetActive(true);
  PopupInfo* info = panel->GetComponentInChildren<PopupInfo>(true);
  if (!info) Log::Warning("The pop-up " + panelName + " has no PopupInfo");
  return info;
}

PopupInfo* PopupController::GetPanel(const std::string& panelName) {
  int index = PanelIndex(panelName);
  if (index < 0) return nullptr;
  GameObject& panel = m_panelsParent->transform().GetChild(index)->gameObject();
  panel.SetActive(true);
  return panel.GetComponentInChildren<PopupInfo>(true);
}

void PopupController::ExitPopup() {
  if (m_panelsParent) {
    Transform& parent = m_panelsParent->transform();
    for (int i = 0; i < parent.childCount(); ++i) parent.GetChild(i)->gameObject().SetActive(false);
  }
  gameObject().SetActive(false);
}

PopupController& EnsurePopupLayer() {
  if (PopupController* existing = PopupController::Instance()) return *existing;
  ui::Canvas* canvas = ui::CreateCanvas("PopupLayer", kPopupLayerOrder);
  canvas->minimumSize = garage_ui::kPopupLayoutSize;
  GameObject& layer = canvas->gameObject();
  // A dim sheet over the screen that also keeps touches off whatever lies below.
  GameObject* dim = ui::CreateUIObject("Dim", &layer);
  ui::RectOf(*dim).Stretch();
  dim->AddComponent<ui::Image>()->color = {0, 0, 0, 0.55f};
  GameObject* panels = ui::CreateUIObject("Panels", &layer);
  ui::RectOf(*panels).Stretch();
  // Fields are set before Awake runs, as a scene author would set them.
  layer.SetActive(false);
  auto* controller = layer.AddComponent<PopupController>();
  controller->m_panelsParent = &ui::RectOf(*panels);
  // Awake runs here, registers the controller and switches the layer off again, so the caller gets
  // a hidden layer that OpenPanel will show.
  layer.SetActive(true);
  return *controller;
}

}  // namespace kestrova
