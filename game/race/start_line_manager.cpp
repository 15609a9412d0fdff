/*
 * Sets up the parts of a track that vary from race to race when its scene starts. The start line
 * is picked from the name of the selected challenge's track variant, and the road blocks from a
 * list of indexes held by the scene. Both first switch everything off and then switch on what the
 * race needs, so the state saved in the scene does not matter.
 */
#include "game/race/start_line_manager.h"

#include <string>

#include "game/core/game_manager.h"

namespace kestrova {

int StartLineManager::IndexFor(const std::string& n) {
  auto has = [&](const char* part) { return n.find(part) != std::string::npos; };
  // The test is by containment, so the longer name comes first: "ManagerCRev" also contains
  // "ManagerC" and would otherwise give 2 instead of 4. An empty or unknown name gives 0.
  if (has("ManagerCRev")) return 4;
  if (has("ManagerD")) return 3;
  if (has("ManagerC")) return 2;
  if (has("ManagerB")) return 1;
  return 0;
}

void StartLineManager::Start() {
  GameManager* gm = GameManager::instance();
  const ChallengeDefinition* challenge = gm ? gm->SelectedChallenge() : nullptr;
  const int index = IndexFor(challenge ? challenge->trackManager : std::string());
  for (const Ref<GameObject>& line : startLines)
    if (line) line->SetActive(false);
  // A scene may hold fewer lines than there are variants; then no line is shown.
  if (index < static_cast<int>(startLines.size()) && startLines[static_cast<std::size_t>(index)])
    startLines[static_cast<std::size_t>(index)]->SetActive(true);
}

namespace {
// Takes direct children only, in hierarchy order; a null parent leaves the list empty.
void ChildrenOf(Transform* parent, std::vector<Ref<GameObject>>& out) {
  out.clear();
  if (!parent) return;
  for (Transform* child : parent->children()) out.emplace_back(&child->gameObject());
}

void SetActive(std::vector<Ref<GameObject>>& objects, int i, bool active) {
  if (i < 0 || i >= static_cast<int>(objects.size())) return;
  if (GameObject* go = objects[static_cast<std::size_t>(i)].get()) go->SetActive(active);
}
}  // namespace

void RoadBlocksManager::Awake() {
  if (!RegisterSingleton(this)) return;
  colliderParent = GameObject::Find("BlockersColliderParent");
  parent = GameObject::Find("Blockers_Race");
  ChildrenOf(colliderParent ? &colliderParent->transform() : nullptr, blockCollider);
  ChildrenOf(parent ? &parent->transform() : nullptr, roadBlocks);
}

void RoadBlocksManager::Start() {
  for (int i = 0; i < static_cast<int>(roadBlocks.size()); ++i) SetActive(roadBlocks, i, false);
  for (int i = 0; i < static_cast<int>(blockCollider.size()); ++i) SetActive(blockCollider, i, false);
  // An index outside the arrays is skipped.
  for (int i : blocksToActivate) {
    SetActive(roadBlocks, i, true);
    SetActive(blockCollider, i, true);
  }
}

}  // namespace kestrova
