#pragma once
// Templates: named builders that make an object tree.

#include <functional>
#include <string>

#include "platform/engine/game_object.h"

namespace kestrova {

class Prefab {
 public:
  using Builder = std::function<void(GameObject& root)>;

  Prefab() = default;
  Prefab(std::string name, Builder build) : name_(std::move(name)), build_(std::move(build)) {}

  const std::string& name() const { return name_; }
  bool valid() const { return static_cast<bool>(build_); }
  // Runs the builder on `root` (used by Instantiate; a builder may nest other prefabs).
  void BuildInto(GameObject& root) const {
    if (build_) build_(root);
  }

 private:
  std::string name_;
  Builder build_;
};

// Builds the template and places it. Awake and OnEnable of the whole tree run after the
// builder returns, so they see the authored values the builder set.
GameObject* Instantiate(const Prefab& prefab, Vector3 position = {}, Quaternion rotation = Quaternion::identity(),
                        Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, Transform* parent);

}  // namespace kestrova
