/*
 * Searches the scene for the manager only while the cached reference tests empty.
 */
#include "game/track/race_track_manager.h"

namespace kestrova {

RaceTrackManager* RaceTrackManager::instance() {
  if (!_instance) _instance = GameObject::FindObjectOfType<RaceTrackManager>();
  return _instance.get();
}

}  // namespace kestrova
