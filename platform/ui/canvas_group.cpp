/*
 * Combines the enabled canvas groups from an object upwards, multiplying alphas and requiring each
 * flag in all of them.
 */
#include "platform/ui/canvas_group.h"

namespace kestrova::ui {

GroupState GroupStateAt(const GameObject& object) {
  GroupState s;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    bool stop = false;
    for (auto* g : t->gameObject().GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      s.alpha *= g->alpha;
      s.interactable = s.interactable && g->interactable;
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
      stop = stop || g->ignoreParentGroups;
    }
    // Checked after the whole object is read, so its other groups still count.
    if (stop) break;
  }
  return s;
}

}  // namespace kestrova::ui
