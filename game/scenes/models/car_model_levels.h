#pragma once
// Levels of detail of a car model: every renderer of the car has a mesh per level, and the
// level follows the main camera's distance (scaled by its zoom), with a margin so that a car at
// the boundary does not flicker between two.

#include <array>
#include <vector>

#include "platform/objects.h"
#include "platform/rendering.h"

namespace kestrova::models {

class CarLevels : public Component {
 public:
  static constexpr int kLevels = 3;
  // Distances (metres, at a 60° view) beyond which each further level is drawn.
  static constexpr std::array<float, kLevels - 1> kDistances{16.0f, 45.0f};

  // A null mesh at a level leaves the part undrawn there.
  void Add(MeshRenderer* renderer, const std::array<MeshPtr, kLevels>& meshes);
  // The level for a distance, given the level drawn now (the margin keeps it).
  static int LevelFor(float distance, float fieldOfView, int current);
  void LateUpdate() override;
  int level() const { return level_; }
  void SetLevel(int level);

 private:
  struct Entry {
    Ref<MeshRenderer> renderer;
    std::array<MeshPtr, kLevels> meshes;
  };
  std::vector<Entry> entries_;
  int level_ = 0;
};

}  // namespace kestrova::models
