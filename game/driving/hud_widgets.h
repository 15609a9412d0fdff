#pragma once
// The small components of the race HUD: the car's rev counter (NeedleRotation), objects shown
// only while driving (HudEnabler), the minimap camera that turns with the car, a bar gauge of
// a setting (AssistanceGauge) and the car's name bar (CarBarUI).

#include <string>
#include <vector>

#include "platform/objects.h"
#include "platform/ui.h"

namespace kestrova {

class CarController;

class NeedleRotation : public Component {
 public:
  Ref<GameObject> needle;
  Ref<ui::Text> rpm;
  Ref<CarController> playerController;    // taken at start
  float minAngle = 120, maxAngle = -120;  // degrees about z at the two engine speeds
  float minEngineRotation = 0, maxEngineRotation = 8000;
  Ref<GameObject> KMHPos;   // where the HUD's speed digits go
  Ref<GameObject> GearPos;  // where the gear label goes
  int speedSize = 48, gearSize = 30;
  Ref<ui::Text> KMHtext;
  // The HUD's speed digits and gear label sit in this dial while it lives and go back where they
  // came from when it goes with its car (a restart), so the next car's dial finds them.
  struct Borrowed {
    Ref<GameObject> object, home;
    Vector2 anchorMin, anchorMax, pivot, position;
  };
  Borrowed digits, gear;

  // The needle's angle for an engine speed.
  float AngleFor(float engineSpeed) const;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
};

class HudEnabler : public Component {
 public:
  std::vector<Ref<GameObject>> toDisable;  // active exactly while driving
  void Update() override;
};

class MinimapCamera : public Component {
 public:
  Ref<GameObject> playerCar;       // followed; the active player car when none
  Ref<ui::Image> minimapRenderer;  // shows the track picture
  bool minimapSet = false;

  void Update() override;
};

class AssistanceGauge : public Component {
 public:
  std::vector<Ref<ui::Image>> gaugeBars;
  std::string valueName;  // "Sensitivity", or a profile float such as "BrakeAssist"
  float assistValue = 0;
  float scaleMin = 0;
  float scaleMax = 1;

  // Whether bar i (from 0) is lit by `value`.
  bool Lit(int i, float value) const;
  void Update() override;
};

class CarBarUI : public Component {
 public:
  Ref<ui::Text> carName;
  Ref<ui::Text> carYear;
  Ref<GameObject> carInfoPanel;
  Ref<GameObject> carSelected;
  void Update() override;
};

}  // namespace kestrova
