#pragma once
// The garage's share of the kept managers: the display spots (anchors) under a kept parent,
// placed where the showroom has its turntables, in carousel and filling order; the carousel
// component; the locked bonus car and the label templates; the cars' showroom templates.

#include <array>

#include "platform/objects.h"

namespace kestrova {

struct AnchorPlacement {
  Vector3 position;
  float yaw;  // degrees, the way a car on it faces
};

inline constexpr int kGarageAnchorCount = 7;
// Carousel order: left to right along the hall as the entrance camera sees it.
const std::array<AnchorPlacement, kGarageAnchorCount>& GarageAnchorPlacements();
// Filling order, as indices into the carousel order: the middle first, then outwards, so the
// first cars stand together in front of the entrance camera.
const std::array<int, kGarageAnchorCount>& GarageFillOrder();

// Adds the share to `managers` (its GameManager and PlayerData fields already set, Awake not
// yet run). Nothing happens without a game manager on it.
void AddGarageToManagers(GameObject& managers);

}  // namespace kestrova
