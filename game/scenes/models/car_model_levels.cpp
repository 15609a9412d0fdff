#include "game/scenes/models/car_model_levels.h"

#include <algorithm>
#include <cmath>

namespace kestrova::models {

void CarLevels::Add(MeshRenderer* renderer, const std::array<MeshPtr, kLevels>& meshes) {
  entries_.push_back({renderer, meshes});
}

int CarLevels::LevelFor(float distance, float fieldOfView, int current) {
  // A narrower view shows a car larger: compare at the 60° view's distance.
  const float zoom =
      std::tan(30 * Mathf::Deg2Rad) / std::tan(std::clamp(fieldOfView, 1.0f, 170.0f) * 0.5f * Mathf::Deg2Rad);
  const float d = distance / zoom;
  int level = 0;
  for (float boundary : kDistances) {
    // Stepping back to a finer level waits until the car is 10 % nearer than the boundary.
    const float at = level < current ? boundary * 0.9f : boundary;
    if (d > at) ++level;
  }
  return level;
}

void CarLevels::LateUpdate() {
  Camera* camera = Camera::main();
  if (!camera) return;
  const float d = Vector3::Distance(camera->transform().position(), transform().position());
  SetLevel(LevelFor(d, camera->fieldOfView, level_));
}

void CarLevels::SetLevel(int level) {
  if (level == level_) return;
  level_ = level;
  for (Entry& e : entries_)
    if (MeshRenderer* r = e.renderer.get()) r->mesh = e.meshes[static_cast<std::size_t>(level)];
}

}  // namespace kestrova::models
