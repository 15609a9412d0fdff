/*
 * Holds the prefabs in one process-wide map, ordered by name. A pointer from Find stays valid
 * until Clear; registering the same name again changes the prefab it points to.
 */
#include "game/core/template_catalog.h"

#include <map>

namespace kestrova {

namespace {
std::map<std::string, Prefab>& Catalog() {
  static std::map<std::string, Prefab> catalog;
  return catalog;
}
}  // namespace

void TemplateCatalog::Register(Prefab prefab) {
  // Copied before the prefab is moved from.
  std::string name = prefab.name();
  Catalog()[name] = std::move(prefab);
}

const Prefab* TemplateCatalog::Find(const std::string& name) {
  auto it = Catalog().find(name);
  return it == Catalog().end() ? nullptr : &it->second;
}

std::vector<std::string> TemplateCatalog::Names() {
  std::vector<std::string> names;
  for (const auto& [name, prefab] : Catalog()) names.push_back(name);
  return names;
}

void TemplateCatalog::Clear() { Catalog().clear(); }

}  // namespace kestrova
