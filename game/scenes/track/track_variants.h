#pragma once
// The track-variant templates of a loaded track scene, by name. A race launch instantiates
// the one its challenge names ("Race_Circuit_ManagerA", "Coast_Road_TestDrive", ...).

#include <string_view>
#include <vector>

#include "platform/objects.h"

namespace kestrova {

class TrackVariants : public Component {
 public:
  std::vector<Prefab> templates;

  // Null when the scene has no template of that name.
  const Prefab* Find(std::string_view name) const;
  // The component of the loaded track scene, or null.
  static TrackVariants* Current();
};

}  // namespace kestrova
