/*
 * Turns fingers on the screen and the tilt of the device into car inputs. Pointer events record
 * what is held and how far the wheel is turned; each control's Update derives its input from that,
 * and TouchController::FixedUpdate copies the inputs to the cars the player may drive.
 * CreateTouchControls builds the whole set under a canvas.
 */
#include "platform/vehicle/touch_controls.h"

#include <algorithm>
#include <cmath>

#include "platform/scheduling.h"
#include "platform/ui/image.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/vehicle_settings.h"

namespace kestrova {

void TouchButton::OnPointerDown(ui::PointerEventData& eventData) {
  // Fingers are kept by id, once each, so the button stays down until the last of them lifts.
  if (std::find(pointers_.begin(), pointers_.end(), eventData.pointerId) == pointers_.end())
    pointers_.push_back(eventData.pointerId);
  pressing = true;
}

void TouchButton::OnPointerUp(ui::PointerEventData& eventData) {
  std::erase(pointers_, eventData.pointerId);
  pressing = !pointers_.empty();
}

void TouchButton::OnDisable() {
  // Forgets held fingers, so the button doesn't come back pressed when enabled again.
  pointers_.clear();
  pressing = false;
  input = 0;
}

void TouchButton::Update() {
  const float sensitivity = VehicleSettings::Get().touchSensitivity;
  const float dt = Time::deltaTime();
  // Ramps at a rate per second: a rampUp of 2 at sensitivity 1 takes half a second from 0 to full.
  input = Mathf::MoveTowards(input, pressing ? 1.0f : 0.0f, (pressing ? rampUp : rampDown) * sensitivity * dt);
}

namespace {
float AngleOf(Vector2 from, Vector2 p) { return std::atan2(p.y - from.y, p.x - from.x) * Mathf::Rad2Deg; }
}  // namespace

Vector2 SteeringWheel::center() const { return ui::RectOf(gameObject()).screenRect().center(); }

float SteeringWheel::radius() const {
  const Rect r = ui::RectOf(gameObject()).screenRect();
  return std::min(r.width, r.height) * 0.5f;
}

void SteeringWheel::OnPointerDown(ui::PointerEventData& eventData) {
  // The first finger to land inside the circle owns the wheel; others are ignored until it lifts.
  if (held_ || Vector2::Distance(eventData.position, center()) > radius()) return;
  held_ = true;
  pointerId_ = eventData.pointerId;
  lastFingerAngle_ = AngleOf(center(), eventData.position);
}

void SteeringWheel::OnDrag(ui::PointerEventData& eventData) {
  if (!held_ || eventData.pointerId != pointerId_) return;
  // Turning the finger clockwise around the centre turns the wheel right.
  const float a = AngleOf(center(), eventData.position);
  // DeltaAngle takes the short way round, so crossing the ±180° seam doesn't spin the wheel: from
  // 170° to -170° counts as 20°, not -340°.
  wheelAngle =
      Mathf::Clamp(wheelAngle - Mathf::DeltaAngle(lastFingerAngle_, a), -maximumSteeringAngle, maximumSteeringAngle);
  lastFingerAngle_ = a;
}

void SteeringWheel::OnPointerUp(ui::PointerEventData& eventData) {
  if (held_ && eventData.pointerId == pointerId_) held_ = false;
}

void SteeringWheel::OnDisable() {
  held_ = false;
  wheelAngle = 0;
  input = 0;
}

void SteeringWheel::Update() {
  // A released wheel turns back to the centre by itself, releaseSpeed degrees per second.
  if (!held_) wheelAngle = Mathf::MoveTowards(wheelAngle, 0, releaseSpeed * Time::deltaTime());
  // A multiplier of 2 reaches full steering at half the maximum angle.
  input = Mathf::Clamp(wheelAngle / maximumSteeringAngle * multiplier, -1.0f, 1.0f);
}

float TiltSteering() {
  return Mathf::Clamp(Input::acceleration().x * VehicleSettings::Get().tiltSensitivity, -1.0f, 1.0f);
}

void TouchController::FixedUpdate() {
  using MC = VehicleSettings::MobileController;
  const MC kind = VehicleSettings::Get().mobileController;
  auto value = [](const Ref<TouchButton>& b) { return b ? b->input : 0.0f; };
  float steer = 0;
  // Left and right held together cancel out.
  if (kind == MC::TouchScreen) steer = value(right) - value(left);
  if (kind == MC::SteeringWheel && wheel) steer = wheel->input;
  if (kind == MC::Gyro) steer = TiltSteering();
  for (CarController* car : GameObject::FindObjectsOfType<CarController>()) {
    // Cars with another driver keep the inputs that driver wrote.
    if (!car->canControl || car->externalController) continue;
    car->throttleInput = value(gas);
    car->brakeInput = value(brake);
    car->handbrakeInput = value(handbrake);
    car->steerInput = Mathf::Clamp(steer, -1.0f, 1.0f);
  }
}

namespace {

// A control's object: anchored to a screen corner, `offset` from it, `size` big, drawn faintly.
GameObject* ControlObject(const char* name, GameObject* parent, Vector2 corner, Vector2 offset, Vector2 size) {
  GameObject* go = ui::CreateUIObject(name, parent);
  ui::RectTransform& rt = ui::RectOf(*go);
  rt.SetAnchors(corner, corner);
  // With the pivot in the same corner as the anchor, offset is the gap between the two corners:
  // {-40, 40} at the bottom right sits 40 in from both edges.
  rt.pivot = corner;
  rt.anchoredPosition = offset;
  rt.sizeDelta = size;
  go->AddComponent<ui::Image>()->color = {1, 1, 1, 0.35f};
  return go;
}

}  // namespace

TouchController* CreateTouchControls(ui::Canvas& canvas) {
  GameObject* root = ui::CreateUIObject("Touch Controls", &canvas.gameObject());
  // Fills the canvas, so that the controls' corners are the canvas's corners.
  ui::RectOf(*root).Stretch();
  auto* controller = root->AddComponent<TouchController>();
  const Vector2 bottomLeft{0, 0}, bottomRight{1, 0};
  controller->left = ControlObject("Left", root, bottomLeft, {40, 40}, {150, 150})->AddComponent<TouchButton>();
  controller->right = ControlObject("Right", root, bottomLeft, {220, 40}, {150, 150})->AddComponent<TouchButton>();
  controller->brake = ControlObject("Brake", root, bottomRight, {-220, 40}, {150, 150})->AddComponent<TouchButton>();
  controller->gas = ControlObject("Gas", root, bottomRight, {-40, 40}, {150, 220})->AddComponent<TouchButton>();
  controller->handbrake =
      ControlObject("Handbrake", root, bottomRight, {-220, 220}, {150, 100})->AddComponent<TouchButton>();
  GameObject* wheel = ControlObject("Steering Wheel", root, bottomLeft, {40, 40}, {300, 300});
  controller->wheel = wheel->AddComponent<SteeringWheel>();
  // Copied once, at creation; tilt and touch sensitivity are read from the settings at each use.
  controller->wheel->multiplier = VehicleSettings::Get().steeringWheelSensitivity;
  // Only the chosen kind of steering shows.
  const bool useWheel = VehicleSettings::Get().mobileController == VehicleSettings::MobileController::SteeringWheel;
  // The wheel shares its corner with the left and right buttons, so one or the other has to be
  // hidden.
  wheel->SetActive(useWheel);
  controller->left->gameObject().SetActive(!useWheel);
  controller->right->gameObject().SetActive(!useWheel);
  return controller;
}

}  // namespace kestrova
