#pragma once
// The appearance component of a garage or race car: which car it is, whether it is a
// playable car or a preview, and the paint it wears. It repaints the body's paint slot (garage
// paints outside a race, race paints in one), tints the car's minimap marker, and shows the
// car's floating label only while the car is the garage's selected car.

#include <functional>
#include <string>

#include "game/core/car_definition.h"
#include "game/core/car_player_values.h"
#include "game/core/challenge_type.h"
#include "platform/objects.h"
#include "platform/rendering.h"

namespace kestrova {

class CarCusto : public Component {
 public:
  static constexpr const char* kLabelTag = "CarLabel";  // tag of a car's floating label object

  std::string ghostMat;    // material name used when the car is a ghost
  bool playable = true;    // false for previews of cars not yet owned
  int currentColor = 0;    // paint index in use
  int materialID = -1;     // paint slot of the body; -1: cannot be repainted
  CarPlayerValues cpvRef;  // the profile entry of the owned car
  const CarDefinition* carDefRef = nullptr;
  PilotType pilotType = PilotType::player;
  Ref<MeshRenderer> mesh;                   // the body whose paint slot is repainted
  Ref<MeshRenderer> minimapRenderer;        // marker on the race minimap (optional)
  Ref<MeshRenderer> minimapRendererBorder;  // outline around the marker (optional)
  Ref<GameObject> unlockText;               // the first child tagged kLabelTag, found at start

  // Whether a race session is running (race paints instead of garage paints). The race
  // installs it; unset means no race.
  static inline std::function<bool()> raceSessionExists;

  void Start() override;
  void Update() override;
  void SwitchColor(int index);
  void SetupMinimap();

  // The shared material of a paint by its name, made once from the paint's colour (race
  // paints a little less glossy than the showroom's).
  static MaterialPtr PaintMaterial(const CarPaint& paint, bool race);
};

}  // namespace kestrova
