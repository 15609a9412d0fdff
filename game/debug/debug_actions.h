#pragma once
// The developer console's progress and race actions (DebugOptions' AddQ17CLS … ToggleHUD) and
// the scenery switcher of race scenes.

#include <array>

#include "platform/objects.h"

namespace kestrova {

// Offers the actions to the developer console (shown in developer mode only).
void OfferDebugActions();

// Shows or hides the race scene's scenery groups as the developer switches say, within a frame
// of a switch changing.
class TrunkDebug : public Component {
 public:
  static constexpr std::array<const char*, 5> kGroupTags{"Road", "Extra", "Rocks", "Vegetation", "RoadSide"};

  void Start() override;
  void Update() override;

 private:
  std::array<bool, 5> Switches() const;
  void Apply(int group, bool shown);

  std::array<std::vector<Ref<GameObject>>, 5> groups_;
  std::array<bool, 5> applied_{};
};

}  // namespace kestrova
