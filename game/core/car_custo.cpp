/*
 * Applies a car's paint, saves the player's choice and keeps the minimap marker and the label in
 * step. Start copies the car's profile entry into cpvRef and calls SwitchColor, which picks a
 * paint by pilot type, swaps one material slot and ends in SetupMinimap. Materials come from one
 * cache by name. The mesh, carDefRef and materialID have to be set before SwitchColor, or it logs
 * and returns.
 */
#include "game/core/car_custo.h"

#include "game/core/interface_palette.h"

#include <map>

#include "game/core/game_manager.h"
#include "game/core/player_data.h"
#include "game/core/profile_keys.h"
#include "platform/log.h"
#include "platform/physics.h"

namespace kestrova {

namespace {
const char* PilotName(PilotType type) {
  switch (type) {
    case PilotType::player: return "player";
    case PilotType::opponent: return "opponent";
    case PilotType::traffic: return "traffic";
    case PilotType::ghost: return "ghost";
  }
  return "player";
}

// Paints are shared by name so that cars in the same paint batch together.
MaterialPtr NamedMaterial(const std::string& name, const std::function<MaterialPtr()>& make) {
  // make runs only for a name not seen before; later callers get the first material whatever their
  // make would build. Anything that changes the look must therefore be part of the name.
  static std::map<std::string, MaterialPtr> materials;
  auto it = materials.find(name);
  if (it == materials.end()) it = materials.emplace(name, make()).first;
  return it->second;
}

// Searches depth first, testing a child before its descendants; the root itself is not tested.
GameObject* FindTagged(Transform& root, std::string_view tag) {
  for (Transform* child : root.children()) {
    if (child->gameObject().CompareTag(tag)) return &child->gameObject();
    if (GameObject* found = FindTagged(*child, tag)) return found;
  }
  return nullptr;
}

void PutOnMinimap(MeshRenderer& marker, float scale) {
  int layer = LayerMask::NameToLayer("Minimap");
  // Without a "Minimap" layer the marker keeps its own layer and is only scaled.
  if (layer >= 0) marker.gameObject().layer = layer;
  marker.transform().SetLocalScale({scale, scale, scale});
}
}  // namespace

MaterialPtr CarCusto::PaintMaterial(const CarPaint& paint, bool race) {
  const std::string& name = race ? paint.racePaintMat : paint.garagePaintMat;
  // A paint without a material name is cached under its unlockID, so that nameless paints do not
  // all share one material.
  return NamedMaterial(name.empty() ? paint.unlockID : name, [&] {
    auto material = MakeMaterial(name, paint.uiColor);
    material->smoothness = race ? 0.55f : 0.8f;
    return material;
  });
}

void CarCusto::Start() {
  // Traffic and previews skip the profile: a preview shows a car not yet owned, so the search
  // would end in the error below.
  if (pilotType != PilotType::traffic && playable && carDefRef) {
    PlayerData* profile = PlayerData::instance();
    if (!profile) return;
    bool found = false;
    for (const CarPlayerValues& owned : profile->unlockedCars) {
      if (owned.carID != carDefRef->ID) continue;
      cpvRef = owned;
      found = true;
      break;
    }
    if (found)
      SwitchColor(cpvRef.colorIndex);
    else
      Log::Error("Car " + gameObject().name + " not found in save file");
  }
  unlockText = FindTagged(transform(), kLabelTag);
}

void CarCusto::Update() {
  if (!unlockText) return;
  GameManager* gm = GameManager::instance();
  bool selected = gm && gm->SelectedCar() == this;
  // The label is a child object, so hiding it does not stop this Update, which can show it again.
  if (unlockText->activeSelf() != selected) unlockText->SetActive(selected);
}

void CarCusto::SwitchColor(int index) {
  Log::Info("Switch color " + std::to_string(index) + " " + gameObject().name + " " + PilotName(pilotType));
  // All checks come before the first write, so a refused index reaches neither the profile nor the
  // mesh.
  if (!mesh || !carDefRef || index < 0 || index >= static_cast<int>(carDefRef->carPaints.size()) || materialID == -1)
    return;
  const int paints = static_cast<int>(carDefRef->carPaints.size());
  switch (pilotType) {
    case PilotType::player:
      currentColor = index;
      if (PlayerData* profile = PlayerData::instance()) profile->SetInt(profile_keys::CarColor(cpvRef.carID), index);
      break;
    case PilotType::ghost: currentColor = index; break;
    // An opponent takes the paint after the given one, wrapping at the end: with 4 paints, index 3
    // gives 0. With a single paint it stays at 0.
    case PilotType::opponent: currentColor = (index + 1) % paints; break;
    // Traffic keeps the currentColor it already has, though the index passed in must still be
    // valid.
    case PilotType::traffic: break;
  }
  if (materialID < static_cast<int>(mesh->materials.size()) && currentColor >= 0 && currentColor < paints) {
    MaterialPtr material;
    if (pilotType == PilotType::ghost) {
      material = NamedMaterial(ghostMat.empty() ? "Ghost" : ghostMat, [this] {
        auto ghost = MakeMaterial(ghostMat, {0.55f, 0.8f, 1.0f, 0.35f});
        ghost->blend = BlendMode::Transparent;
        ghost->emission = {0.1f, 0.2f, 0.3f, 1};
        return ghost;
      });
    } else {
      bool race = raceSessionExists && raceSessionExists();
      material = PaintMaterial(carDefRef->carPaints[currentColor], race);
    }
    // Works on a copy of the whole slot list, so the other slots keep their materials.
    std::vector<MaterialPtr> slots = mesh->materials;
    slots[materialID] = material;
    mesh->materials = std::move(slots);
  }
  if (pilotType == PilotType::player) {
    // cpvRef is a copy of the profile entry, so changing it does not change the profile. It stores
    // the index as passed, which for a player is also currentColor.
    cpvRef.colorIndex = index;
    // The profile's own entry too: the race's car and the next garage read the paint from it.
    if (PlayerData* profile = PlayerData::instance())
      for (CarPlayerValues& owned : profile->unlockedCars)
        if (owned.carID == cpvRef.carID) owned.colorIndex = index;
  }
  if (minimapRenderer) SetupMinimap();
}

void CarCusto::SetupMinimap() {
  if (!minimapRenderer) return;
  const bool player = pilotType == PilotType::player;
  if (minimapRendererBorder) {
    // Only the player's marker shows a ring; it is scaled to 45 against the marker's 35.
    minimapRendererBorder->gameObject().SetActive(player);
    PutOnMinimap(*minimapRendererBorder, 45);
    // The player's ring takes the palette's colour, so it reads apart from every paint.
    const Color ring = InterfacePalette::Current().minimapPlayer;
    // Each palette has its own cache name. With one shared name, the ring made first would keep
    // its colour after a palette change.
    minimapRendererBorder->SetMaterial(NamedMaterial(
        InterfacePalette::colourBlindSafe() ? "Minimap player ring (safe)" : "Minimap player ring",
        [ring] { return MakeMaterial("Minimap player ring", ring); }));
  }
  PutOnMinimap(*minimapRenderer, 35);
  if (carDefRef && currentColor >= 0 && currentColor < static_cast<int>(carDefRef->carPaints.size())) {
    const Color tint = carDefRef->carPaints[currentColor].uiColor;
    // The tint is spelled out in the name, so cars of equal colour share a marker material and a
    // new colour gets its own.
    minimapRenderer->SetMaterial(
        NamedMaterial("Minimap " + std::to_string(tint.r) + std::to_string(tint.g) + std::to_string(tint.b),
                      [tint] { return MakeMaterial("Minimap marker", tint); }));
  }
}

}  // namespace kestrova
