#pragma once
// Templates by name. The records name their templates (a car's garage, drive and ghost
// models, its rev counter, a challenge's track variant); the scenes that build those
// templates register them here, and game code instantiates them by the recorded name.

#include <string>
#include <vector>

#include "platform/objects.h"

namespace kestrova {

class TemplateCatalog {
 public:
  // A later registration under the same name replaces the earlier one.
  static void Register(Prefab prefab);
  static const Prefab* Find(const std::string& name);
  static std::vector<std::string> Names();
  static void Clear();  // tests
};

}  // namespace kestrova
