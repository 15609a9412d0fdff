#pragma once
// The locked bonus car: its label gives the points that unlock it (in the current language),
// and a tap flies the camera to it without selecting it.

#include "game/core/car_custo.h"
#include "platform/localization.h"

namespace kestrova {

class GarageUIManager;

class UnlockableCar : public CarCusto {
 public:
  Ref<GarageUIManager> garageUIManager;  // found on first use
  Vector2 touchPos;                      // where the last press began

  void Start() override;
  void OnDestroy() override;
  void OnLanguageChanged(Localization& languageManager);
  void OnPress(Vector2 screenPosition);
  void OnTap(Vector2 screenPosition);

 private:
  Subscription languageChanged_;
};

}  // namespace kestrova
