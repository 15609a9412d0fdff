#pragma once
// Scene components of a track: the start line of the challenge's variant, and the road blocks
// that close off the parts of the road network a race does not use.

#include <vector>

#include "platform/objects.h"

namespace kestrova {

class StartLineManager : public Component {
 public:
  // Five lines: variant A (and any other), B, C, D, C reversed.
  std::vector<Ref<GameObject>> startLines;

  // The slot of a track-variant name ("ManagerCRev" before "ManagerC", which it contains).
  static int IndexFor(const std::string& trackManagerName);

  void Start() override;
};

class RoadBlocksManager : public Component, public Singleton<RoadBlocksManager> {
 public:
  Ref<GameObject> colliderParent;     // "BlockersColliderParent"
  Ref<GameObject> parent;             // "Blockers_Race"
  std::vector<int> blocksToActivate;  // indexes of the blocks this scene uses
  std::vector<Ref<GameObject>> roadBlocks;
  std::vector<Ref<GameObject>> blockCollider;

  void Awake() override;
  void Start() override;
};

}  // namespace kestrova
