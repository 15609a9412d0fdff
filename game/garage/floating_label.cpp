/*
 * Draws a scene label as a plate on a shared canvas and moves it every frame to the projected
 * place of its own object. The plate is built at the first enable, reused afterwards and removed
 * with the label.
 */
#include "game/garage/floating_label.h"

#include <algorithm>

#include "game/garage/ui_kit.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace kestrova {

namespace {
// Under the garage screens, over the 3D scene.
ui::Canvas& LabelCanvas() {
  // Shared by the labels, and created again if the held canvas no longer exists.
  static Ref<ui::Canvas> canvas;
  if (!canvas) canvas = ui::CreateCanvas("CarLabels", 1);
  return *canvas;
}
}  // namespace

void FloatingLabel::OnEnable() {
  if (!shown_) {
    GameObject* plate =
        garage_ui::Place(&LabelCanvas().gameObject(), "Label " + gameObject().name, {0.5f, 0.5f}, {}, {360, 70});
    ui::RectOf(*plate).SetAnchors({0, 0}, {0, 0});
    garage_ui::AddPanel(*plate, "panel", {1, 1, 1, 0.82f})->raycastTarget = false;
    label_ = garage_ui::AddLabel(plate, "Text", text, fontSize, ui::TextAnchor::MiddleCenter, garage_ui::kInk, 10);
    shown_ = plate;
  }
  shown_->SetActive(false);  // placed by the next LateUpdate
}

void FloatingLabel::OnDisable() {
  if (shown_) shown_->SetActive(false);
}

void FloatingLabel::OnDestroy() {
  // The plate hangs under the label canvas, not under this object, so it would outlive the label
  // if left here.
  if (shown_) Destroy(shown_.get());
}

void FloatingLabel::LateUpdate() {
  if (!shown_) return;
  Camera* camera = Camera::main();
  Vector3 screen = camera ? camera->WorldToScreenPoint(transform().position()) : Vector3{};
  // A point behind the camera still projects to an x and y, so the depth decides.
  bool visible = camera && screen.z > 0;
  if (shown_->activeSelf() != visible) shown_->SetActive(visible);
  if (!visible) return;
  label_->text = text;
  // Two lines need a taller plate.
  float lines = 1 + static_cast<float>(std::count(text.begin(), text.end(), '\n'));
  ui::RectTransform& rt = ui::RectOf(*shown_);
  Vector2 size = ui::Text::Measure(text, fontSize);
  // One line gives a height of 56 and two give 86. A text 100 wide needs 140 and gets the minimum
  // of 160.
  rt.sizeDelta = {std::max(size.x + 40, 160.0f), 26 + 30 * lines};
  // The pivot at the bottom centre lets a taller plate grow upwards from the point.
  rt.pivot = {0.5f, 0};
  rt.SetScreenPosition({screen.x, screen.y});
}

}  // namespace kestrova
