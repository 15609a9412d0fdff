/*
 * Prepares the managers' object for the garage before its components run: it builds seven anchors
 * on a curved row, lists them in carousel and filling order, registers the car templates and adds
 * the carousel. The anchors hang under one kept root, and the game manager holds references to
 * them in both lists. The carousel component is added last, when the lists and prefabs it depends
 * on are set.
 */
#include "game/garage/garage_managers.h"

#include "game/core/game_manager.h"
#include "game/core/player_data.h"
#include "game/garage/garage_carousel.h"
#include "game/garage/garage_templates.h"

namespace kestrova {

namespace {
constexpr float kSpacing = 6.6f;
}  // namespace

const std::array<AnchorPlacement, kGarageAnchorCount>& GarageAnchorPlacements() {
  static const std::array<AnchorPlacement, kGarageAnchorCount> placements = [] {
    std::array<AnchorPlacement, kGarageAnchorCount> p{};
    for (int i = 0; i < kGarageAnchorCount; ++i) {
      float x = (static_cast<float>(i) - 3) * kSpacing;
      // The row bows back at its ends so the outer cars still face the middle of the hall.
      float z = 0.12f * x * x / kSpacing;
      // Index 3 is the middle: x 0, z 0, yaw 145. Index 0 gives x = -19.8, z = 0.12 * 19.8 * 19.8
      // / 6.6 = 7.128 and yaw 157; index 6 mirrors the position at x = 19.8 with yaw 133.
      p[i] = {{x, 0, z}, 145.0f - 4.0f * (static_cast<float>(i) - 3)};
    }
    return p;
  }();
  return placements;
}

const std::array<int, kGarageAnchorCount>& GarageFillOrder() {
  // Must name each index from 0 to 6 once, or an anchor would be missing from the filling list or
  // filled twice.
  static const std::array<int, kGarageAnchorCount> order = {3, 4, 2, 5, 1, 6, 0};
  return order;
}

void AddGarageToManagers(GameObject& managers) {
  auto* gm = managers.GetComponent<GameManager>();
  if (!gm) return;
  GameObject* root = GameObject::Create("Garage Anchors");
  // Keeping the root is enough, since the anchors become its children below.
  KeepAcrossScenes(*root);
  std::array<GameObject*, kGarageAnchorCount> anchors{};
  const auto& placements = GarageAnchorPlacements();
  gm->carAnchors.clear();
  gm->carAnchorsAddOrder.clear();
  for (int i = 0; i < kGarageAnchorCount; ++i) {
    anchors[i] = GameObject::Create("Anchor" + std::to_string(i));
    anchors[i]->transform().SetParent(&root->transform());
    anchors[i]->transform().SetPosition(placements[i].position);
    anchors[i]->transform().SetRotation(Quaternion::Euler(0, placements[i].yaw, 0));
    gm->carAnchors.emplace_back(anchors[i]);
  }
  for (int index : GarageFillOrder()) gm->carAnchorsAddOrder.emplace_back(anchors[index]);

  RegisterGarageTemplates(gm->validCarDef);
  // Stays null when there is no profile, no parameters or no car with the bonus ID; the hidden
  // car's template is then empty.
  const CarDefinition* bonus = nullptr;
  if (auto* profile = managers.GetComponent<PlayerData>(); profile && profile->gParams)
    for (const CarDefinition* car : gm->validCarDef)
      if (car && car->ID == profile->gParams->bonusCarID) bonus = car;
  gm->hiddenVelisa = HiddenBonusCarTemplate(bonus);
  gm->carUnlockTextPrefab = CarLabelTemplate();
  managers.AddComponent<GarageCarousel>();
}

}  // namespace kestrova
