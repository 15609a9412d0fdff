/*
 * Drives the player's car once per physics step, then mirrors its state into the model and the
 * readout after each frame's updates. SandboxDriver writes the input fields of the CarController
 * beside it, or with autopilot on leaves them alone and only retunes the WaypointDriver.
 * CarVisualSync reads those same fields back to pose the wheels and lamps. SandboxHud finds its
 * car through VehicleSettings instead, so it can sit on another object, such as the camera.
 */
#include "game/scenes/sandbox/sandbox_driver.h"

#include <cmath>
#include <cstdio>

#include "game/scenes/models/car_model.h"
#include "platform/input.h"
#include "platform/scheduling.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "platform/vehicle/waypoint_driver.h"

namespace kestrova {

void SandboxDriver::Start() {
  car_ = GetComponent<CarController>();
  pilot_ = GetComponent<WaypointDriver>();
  // The flag reaches the pilot only here, so it has to be set before Start runs.
  if (WaypointDriver* p = pilot_.get()) p->SetEnabled(autopilot);
}

void SandboxDriver::FixedUpdate() {
  CarController* car = car_.get();
  if (!car) return;
  if (autopilot) {
    // A new pace and line every few seconds, from the seeded source.
    if (WaypointDriver* p = pilot_.get(); p && Time::time() >= nextChange_) {
      p->targetSpeed = Random::Range(25.0f, 95.0f);
      p->lookAhead = Random::Range(5.0f, 12.0f);
      // nextChange_ begins at 0, so the first step already draws a pace. A draw of 3.5 at time 10
      // then holds until 13.5.
      nextChange_ = static_cast<float>(Time::time()) + Random::Range(2.0f, 5.0f);
    }
    return;
  }
  auto held = [](KeyCode a, KeyCode b, KeyCode c) { return Input::GetKey(a) || Input::GetKey(b) || Input::GetKey(c); };
  float steerKeys = (held(KeyCode::RightArrow, KeyCode::D, KeyCode::None) ? 1.0f : 0.0f) -
                    (held(KeyCode::LeftArrow, KeyCode::A, KeyCode::None) ? 1.0f : 0.0f);
  // The tilt already carries the steering keys (the input source eases it); a gamepad stick
  // arrives only as tilt.
  float tilt = Mathf::Clamp(Input::acceleration().x * tiltSteering, -1.0f, 1.0f);
  // Left and right held together cancel to 0, which hands the steering to the tilt. At the default
  // factor a tilt of 0.5 steers 0.8, and 0.625 or more gives full steering.
  car->steerInput = steerKeys != 0 ? steerKeys : tilt;
  car->throttleInput = held(KeyCode::UpArrow, KeyCode::W, KeyCode::GamepadA) ? 1.0f : 0.0f;
  car->brakeInput = held(KeyCode::DownArrow, KeyCode::S, KeyCode::GamepadB) ? 1.0f : 0.0f;
  car->handbrakeInput = held(KeyCode::Space, KeyCode::GamepadX, KeyCode::None) ? 1.0f : 0.0f;
}

void CarVisualSync::LateUpdate() {
  auto* car = GetComponent<CarController>();
  auto* visual = gameObject().GetComponentInChildren<models::CarVisual>();
  if (!car || !visual) return;
  const VehicleTuning& t = car->tuning();
  // The steering limit moves from the low-speed to the high-speed angle as the car gains speed:
  // angles of 30 and 10 give 20 at half of steerSpeedHigh. The floor of 1 prevents a division by
  // zero.
  float lock = Mathf::Lerp(t.steerAngleLow, t.steerAngleHigh, car->speed() / std::max(t.steerSpeedHigh, 1.0f));
  visual->SetSteerAngle(car->steerInput * lock);
  // Dividing by 3.6 turns km/h into m/s, so Roll gets the metres covered this frame: 72 km/h over
  // 0.02 s is 0.4 m.
  visual->Roll(car->forwardSpeed() / 3.6f * Time::deltaTime());
  visual->SetBraking(car->brakeInput > 0.05f || car->handbrakeInput > 0.05f);
}

void SandboxHud::Start() {
  ui::Canvas* canvas = ui::CreateCanvas("SandboxHud", 10);
  GameObject* panel = ui::CreateUIObject("Readout", &canvas->gameObject());
  auto& rt = *panel->GetComponent<ui::RectTransform>();
  rt.SetAnchors({0, 0}, {0, 0});
  rt.pivot = {0, 0};
  rt.anchoredPosition = {24, 24};
  rt.sizeDelta = {300, 84};
  panel->AddComponent<ui::Image>()->color = {0.05f, 0.06f, 0.08f, 0.72f};
  GameObject* label = ui::CreateUIObject("Speed", panel);
  label->GetComponent<ui::RectTransform>()->Stretch();
  auto* text = label->AddComponent<ui::Text>();
  text->fontSize = 34;
  text->alignment = ui::TextAnchor::MiddleCenter;
  text->color = {1, 0.93f, 0.55f, 1};
  text->raycastTarget = false;
  text_ = label;
}

void SandboxHud::LateUpdate() {
  // Looked up anew each frame, so a change of active vehicle shows at once. With no car the last
  // text stays.
  CarController* car = VehicleSettings::Get().activePlayerVehicle.get();
  GameObject* label = text_.get();
  if (!car || !label) return;
  int gear = car->currentGear();
  char line[64];
  std::snprintf(line, sizeof line, "%3.0f km/h   %s", car->speed(),
                gear < 0 ? "R" : (std::string("gear ") + std::to_string(gear)).c_str());
  label->GetComponent<ui::Text>()->text = line;
}

}  // namespace kestrova
