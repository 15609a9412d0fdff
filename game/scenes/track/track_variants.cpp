/*
 * Finds templates by exact name in list order, so the first of two equal names wins.
 */
#include "game/scenes/track/track_variants.h"

namespace kestrova {

const Prefab* TrackVariants::Find(std::string_view name) const {
  for (const Prefab& p : templates)
    if (p.name() == name) return &p;
  return nullptr;
}

TrackVariants* TrackVariants::Current() { return GameObject::FindObjectOfType<TrackVariants>(); }

}  // namespace kestrova
