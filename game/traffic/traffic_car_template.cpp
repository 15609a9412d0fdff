/*
 * Builds one prefab per look, each with a function that assembles the car: the vehicle parts with
 * the wheel radius of the style, then the model under the root, then the wheel and traffic
 * components.
 */
#include "game/traffic/traffic_car_template.h"

#include <numbers>

#include "game/scenes/models/car_model.h"
#include "game/traffic/traffic_car.h"
#include "game/traffic/traffic_wheel.h"
#include "platform/vehicle.h"

namespace kestrova {

namespace {
constexpr int kLooks = 4;
}

std::vector<Prefab> DefaultTrafficCarTemplates() {
  std::vector<Prefab> templates;
  for (int look = 0; look < kLooks; ++look) {
    templates.emplace_back("TrafficCar_" + std::to_string(look), [look](GameObject& root) {
      const models::CarStyle style = models::CarStyle::Traffic(look);
      VehicleTuning tuning = TuningForCar("default");
      tuning.wheelRadius = style.wheelRadius;
      AddCarParts(root, tuning)->externalController = true;
      GameObject* model = models::BuildCarModel(style, "Traffic model");
      model->transform().SetParent(&root.transform(), false);
      auto* visual = model->GetComponent<models::CarVisual>();
      // Without a CarVisual the loop doesn't run.
      for (int i = 0; visual && i < 4; ++i) {
        auto* wheel = visual->wheel(i)->gameObject().AddComponent<TrafficWheel>();
        // A full turn rolls 2 * pi * r, so 360 / (2 * pi * r) is degrees per metre: about 191 for
        // a radius of 0.3 m.
        wheel->turnSpeed = 180.0f / (std::numbers::pi_v<float> * style.wheelRadius);
        wheel->isDirectional = i < 2;
      }
      root.AddComponent<TrafficCar>();
    });
  }
  return templates;
}

}  // namespace kestrova
