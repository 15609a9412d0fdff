#pragma once
// The track model of a track variant on its scene object: the chain and its operations
// (RaceTrackChain), found by every driver, spawner and camera through `instance`.

#include "game/track/race_track_chain.h"
#include "platform/objects.h"

namespace kestrova {

class RaceTrackManager : public Component, public RaceTrackChain {
 public:
  // The cached manager; when none is cached or it has been destroyed, the one present in the
  // loaded scenes, which is then cached. Null when there is none.
  static RaceTrackManager* instance();

 private:
  static inline Ref<RaceTrackManager> _instance;
};

}  // namespace kestrova
