/*
 * Looks up the dashboard afresh on each call and follows its references down to one element,
 * giving up quietly at the first null. No pointer is kept between calls, so callers may use these
 * functions whether or not a HUD exists.
 */
#include "game/driving/race_hud_texts.h"

#include <cstdio>

#include "game/driving/ui_dashboard_display.h"
#include "platform/ui.h"

namespace kestrova::race_hud {

void ShowRacePosition(const std::string& text) {
  UIDashboardDisplay* hud = UIDashboardDisplay::Find();
  TopLeftBlockLine* line = hud ? hud->firstLine.get() : nullptr;
  if (ui::Text* info = line ? line->Info.get() : nullptr) info->text = text;
}

void ShowDistanceLeft(float metres) {
  UIDashboardDisplay* hud = UIDashboardDisplay::Find();
  TopLeftBlockLine* line = hud ? hud->GapTime.get() : nullptr;
  ui::Text* info = line ? line->Info.get() : nullptr;
  if (!info) return;
  // snprintf cuts the text to fit the buffer; 123.46 becomes "123.5m".
  char text[32];
  std::snprintf(text, sizeof text, "%.1fm", static_cast<double>(metres));
  // Enabled and coloured on each call, whatever state the line was left in.
  info->SetEnabled(true);
  info->color = Color::white();
  info->text = text;
}

void ShowDamage(float width, Color colour) {
  UIDashboardDisplay* hud = UIDashboardDisplay::Find();
  ui::Image* gauge = hud ? hud->DamageGauge.get() : nullptr;
  if (!gauge) return;
  if (auto* rect = gauge->GetComponent<ui::RectTransform>()) rect->sizeDelta.x = width;
  gauge->color = colour;
}

float DisplayedSpeed() {
  UIDashboardDisplay* hud = UIDashboardDisplay::Find();
  return hud ? hud->displaySpeed : 0.0f;
}

}  // namespace kestrova::race_hud
