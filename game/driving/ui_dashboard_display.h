#pragma once
// The race HUD of a track scene: speed digits, gear, engine speed, countdown and "GO !!",
// race timer, the three challenge-specific lines at the top left, the delivery damage gauge
// and the reverse hint; it also holds the results, pause and one-time controls panels that
// other code shows. It refreshes 25 times per second of game time. The vehicle simulation's
// registry (VehicleSettings::activePlayerCanvas) points at its object; UIDashboardDisplay::Find
// reads it back.

#include <vector>

#include "game/driving/hud_results_panel.h"
#include "game/driving/hud_top_left_block_line.h"
#include "platform/objects.h"
#include "platform/scheduling.h"
#include "platform/ui.h"

namespace kestrova {

class VehicleSettings;

class UIDashboardDisplay : public Component {
 public:
  VehicleSettings* vehicleSettingsInstance = nullptr;
  Ref<ui::RawImage> PhotoFinish;
  Ref<GameObject> TachometerParent;
  Ref<ui::Text> RPMLabel;
  float KMHFaking = 1;
  std::vector<Ref<ui::Text>> KMHLabel;  // 0 units, 1 tens, 2 hundreds
  Ref<ui::Text> GearLabel;
  Ref<ui::Text> CountdownLabel;
  Ref<ui::Text> TimerLabel;
  Ref<TopLeftBlockLine> GapTime;  // set per challenge; none in a test drive
  Ref<ui::Text> ChallengeText;
  Ref<ui::Text> brakeToReverseLabel;
  Ref<ui::Image> DamageGauge;  // its parent object is the gauge frame
  Ref<ui::Text> DisclaimerText;
  Ref<TopLeftBlockLine> firstLine;
  Ref<TopLeftBlockLine> secondLine;
  Ref<TopLeftBlockLine> thirdLine;
  Ref<ResultsPanel> resultsPanel;
  Ref<GameObject> pausePanel;
  Ref<GameObject> pauseButton;
  Ref<GameObject> oneTimeControlPanel;
  float displaySpeed = 0;
  int timerVal = 6;
  bool stop = false;
  float timeBlocked = 0;

  // The HUD registered with the vehicle simulation, or null.
  static UIDashboardDisplay* Find();

  void SetChallengeSpecificHUD();
  Task LateDisplay();
  // One refresh pass of LateDisplay; `elapsed` is the game time since the previous pass.
  void Refresh(float elapsed);
  void HideCountdown();
  void ValidSound();
  void BackSound();
  void SlideSound();
  VehicleSettings& vehicleSettings();

  void OnEnable() override;
  void Start() override;

 private:
  TaskId refresh_ = 0;
};

}  // namespace kestrova
