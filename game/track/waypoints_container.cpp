/*
 * Builds the waypoint lists from the race line nodes of the chain. Awake makes a parent object for
 * each empty list and sets `mode` before each call, because AutoGenerateWaypoints takes the
 * direction from it. The waypoints are put in the order of travel and then turned to face the next
 * one.
 */
#include "game/track/waypoints_container.h"

#include <algorithm>
#include <string>

#include "game/track/chain_index.h"
#include "game/track/race_track_manager.h"

namespace kestrova {

namespace {

void CollectDescendants(Transform& parent, std::vector<Ref<GameObject>>& out) {
  for (Transform* child : parent.children()) {
    out.emplace_back(&child->gameObject());
    CollectDescendants(*child, out);
  }
}

}  // namespace

void WaypointsContainer::Awake() {
  rtm = GetComponent<RaceTrackManager>();
  if (!rtm || mode == WaypointAutoGenerationMode::NONE) return;
  if (waypoints.empty()) {
    GameObject* parent = GameObject::Create("Waypoints Parent");
    parent->transform().SetParent(&transform(), false);
    mode = WaypointAutoGenerationMode::DIRECT;
    AutoGenerateWaypoints(waypoints, parent->transform());
  }
  if (waypointsRev.empty()) {
    GameObject* parent = GameObject::Create("WaypointsRev Parent");
    parent->transform().SetParent(&transform(), false);
    mode = WaypointAutoGenerationMode::REVERSE;
    AutoGenerateWaypoints(waypointsRev, parent->transform());
  }
}

void WaypointsContainer::AutoGenerateWaypoints(std::vector<Ref<GameObject>>& waypointsList, Transform& parent) {
  if (!rtm) return;
  const bool wantReverse = mode == WaypointAutoGenerationMode::REVERSE;
  auto suits = [wantReverse](const RaceLineNode* node) { return node && node->reverse() == wantReverse; };
  int remembered = -1;
  for (int i = 0; i < rtm->GetInterfaceCount(); ++i) {
    const TrackInterface& ti = *rtm->GetInterface(i);
    const RaceLineNode* chosen = nullptr;
    // The lane found by an earlier search is kept while it suits, so the route doesn't jump
    // between lanes; it also comes before the preferred lane. Only the search below sets
    // `remembered`.
    if (suits(ti.GetRaceLineNode(remembered))) {
      chosen = ti.GetRaceLineNode(remembered);
    } else if (preferredNodeIndex >= 1 && suits(ti.GetRaceLineNode(preferredNodeIndex - 1))) {
      chosen = ti.GetRaceLineNode(preferredNodeIndex - 1);
    } else {
      for (int j = 0; j < ti.raceLineNodeCount() && !chosen; ++j)
        if (suits(ti.GetRaceLineNode(j))) {
          chosen = ti.GetRaceLineNode(j);
          remembered = j;
        }
    }
    // An interface without a lane in this direction gives no waypoint, so the list can be shorter
    // than the chain.
    if (!chosen) continue;
    GameObject* waypoint = GameObject::Create("Waypoint " + std::to_string(i));
    waypoint->transform().SetParent(&parent, false);
    waypoint->transform().SetPosition(chosen->position());
  }
  CollectDescendants(parent, waypointsList);
  // Reversed before the LookAt loop, which aims each waypoint at its successor in the final order.
  // In a list of 4, number 3 faces number 0; a lone waypoint is left unturned, as it would face
  // itself.
  if (wantReverse) std::reverse(waypointsList.begin(), waypointsList.end());
  const int count = static_cast<int>(waypointsList.size());
  for (int k = 0; k < count && count > 1; ++k)
    waypointsList[static_cast<size_t>(k)]->transform().LookAt(
        waypointsList[static_cast<size_t>(WrapIndex(k + 1, count))]->transform().position());
}

}  // namespace kestrova
