/*
 * Turns pointer input into taps on 3D cars by casting a ray through the screen point and taking
 * the nearest box it hits. Update stores the car found at the press and compares it with the car
 * found at the release. When both are the same, Tap decides who handles it. Press and release
 * share one lookup, so overlapping cars are resolved by the same rule both times.
 */
#include "game/garage/car_picker.h"

#include <algorithm>
#include <limits>

#include "game/core/car_custo.h"
#include "game/core/game_manager.h"
#include "game/garage/garage_ui_manager.h"
#include "game/garage/unlockable_car.h"
#include "platform/input.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace kestrova {

namespace {
// Distance along the ray to the box, or a negative number when it misses.
float HitDistance(const Ray& ray, const Bounds& box) {
  // Narrows the stretch of the ray that lies inside the box, one axis at a time. Looking along z
  // from 0 at a box from 2 to 4 gives 2. Starting at 0 makes a box behind the origin a miss and an
  // origin inside the box a distance of 0.
  float nearest = 0, farthest = std::numeric_limits<float>::max();
  const Vector3 lo = box.min(), hi = box.max();
  for (int axis = 0; axis < 3; ++axis) {
    float o = ray.origin[axis], d = ray.direction[axis];
    // A ray parallel to this axis cannot be divided by d; it can hit only if its origin already
    // lies between the two faces.
    if (std::abs(d) < 1e-8f) {
      if (o < lo[axis] || o > hi[axis]) return -1;
      continue;
    }
    float t1 = (lo[axis] - o) / d, t2 = (hi[axis] - o) / d;
    // With a negative direction the far face is computed first, so the pair is put in order.
    if (t1 > t2) std::swap(t1, t2);
    nearest = std::max(nearest, t1);
    farthest = std::min(farthest, t2);
    if (nearest > farthest) return -1;
  }
  return nearest;
}

// Where the pointer went down, moved and came up this frame (touch first, else the mouse).
struct PointerFrame {
  bool down = false, up = false;
  Vector2 position;
};
PointerFrame ReadPointer() {
  PointerFrame p;
  if (Input::touchCount() > 0) {
    const Touch& touch = Input::GetTouch(0);
    p.position = touch.position;
    p.down = touch.phase == TouchPhase::Began;
    p.up = touch.phase == TouchPhase::Ended;
    return p;
  }
  p.position = static_cast<Vector2>(Input::mousePosition());
  p.down = Input::GetMouseButtonDown(0);
  p.up = Input::GetMouseButtonUp(0);
  return p;
}
}  // namespace

CarCusto* GarageCarPicker::CarAt(Vector2 screenPoint) {
  Camera* camera = Camera::main();
  GameManager* gm = GameManager::instance();
  if (!camera || !gm) return nullptr;
  const Ray ray = camera->ScreenPointToRay(screenPoint);
  CarCusto* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (const Ref<CarCusto>& car : gm->ownedCars) {
    if (!car || !car->gameObject().activeInHierarchy()) continue;
    for (MeshRenderer* renderer : car->gameObject().GetComponentsInChildren<MeshRenderer>()) {
      float d = HitDistance(ray, renderer->worldBounds());
      // A miss is negative and drops out here; on equal distances the earlier car stays.
      if (d >= 0 && d < bestDistance) {
        bestDistance = d;
        best = car.get();
      }
    }
  }
  return best;
}

void GarageCarPicker::Tap(CarCusto& car, Vector2 screenPoint) {
  // The bonus car gets its tap before the interface checks below, which apply to the other cars.
  if (auto* bonus = dynamic_cast<UnlockableCar*>(&car)) {
    bonus->OnTap(screenPoint);
    return;
  }
  GarageUIManager* screen = GarageUIManager::instance();
  ui::EventSystem* events = ui::EventSystem::current();
  if (!screen || (events && events->currentSelectedGameObject())) return;
  if (ui::IsPointerOverUI(screenPoint)) return;
  screen->TapOnCar(car);
}

void GarageCarPicker::Update() {
  PointerFrame p = ReadPointer();
  if (p.down) {
    // A press on the interface stores null, so letting go over a car afterwards is no tap.
    pressed_ = ui::IsPointerOverUI(p.position) ? nullptr : CarAt(p.position);
    if (auto* bonus = dynamic_cast<UnlockableCar*>(pressed_.get())) bonus->OnPress(p.position);
  }
  // Runs after the press block, so a click that goes down and up within one frame still counts.
  if (p.up && pressed_) {
    CarCusto* released = CarAt(p.position);
    if (released == pressed_.get()) Tap(*released, p.position);
    pressed_ = nullptr;
  }
}

}  // namespace kestrova
