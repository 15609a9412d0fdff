#pragma once
// The garage's share of the persistent game manager: it sits on the manager's object, fills
// the anchors from the profile (owned cars, the locked bonus car, previews of announced cars),
// restores the last selection, flies the camera from car to car and walks the carousel.

#include <functional>
#include <string>

#include "game/core/game_manager.h"
#include "game/core/us_date_time.h"
#include "platform/objects.h"
#include "platform/scenes.h"

namespace kestrova {

class CarCusto;
class OrbitController;

class GarageCarousel : public Component, public Singleton<GarageCarousel> {
 public:
  // The date the announced cars are compared with; the system clock unless replaced (tests).
  static inline std::function<DateTime()> clock;

  void Awake() override;
  void Update() override;

  // Registered for every scene load: a garage shows its cars again and takes a pending
  // scanned car; other scenes loaded on their own hide them.
  void CheckLoadCar(Scene& scene, LoadSceneMode mode);

  // Flies the camera to the selected car.
  void SetCameraTarget(float travelTime);
  // Flies the camera to a car without selecting it (the locked bonus car).
  void SetCameraTarget(GameObject& target);
  void SwitchToNextCar();
  void SwitchToPreviousCar();
  void SelectCar(CarCusto& car);

  // The orbit controller of the main camera is switched off for a flight and back on after.
  static OrbitController* CameraOrbit();
  static void DisableFOS();
  static void EnableFOS();

 private:
  void FillGarage();
  void RestoreSelection();
  void Step(int direction);
  // Gives `car` a floating label `text` at `height` metres over it.
  void AddLabel(GameObject& car, const std::string& text, float height);

  Subscription sceneLoaded_;
};

}  // namespace kestrova
