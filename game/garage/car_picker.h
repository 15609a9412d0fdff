#pragma once
// Taps on the garage's 3D cars: a press and a release on the same car, off the interface,
// reach the car (the garage screen's TapOnCar, or the bonus car's own handler). A click is a
// tap. Cars are hit through the boxes of their renderers.

#include "platform/objects.h"

namespace kestrova {

class CarCusto;

class GarageCarPicker : public Component {
 public:
  void Update() override;

  // The garage car under a screen point, nearest first; null when none.
  static CarCusto* CarAt(Vector2 screenPoint);
  // What a tap on `car` does (without the press-and-release bookkeeping).
  static void Tap(CarCusto& car, Vector2 screenPoint);

 private:
  Ref<CarCusto> pressed_;
};

}  // namespace kestrova
