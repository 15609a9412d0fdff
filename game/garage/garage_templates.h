#pragma once
// The garage's templates: each car's showroom model ("<ID>_Garage") and preview model
// ("<ID>_Ghost", unless another scene registered its own), the locked bonus car and the
// floating label, built from the procedural car models.

#include <vector>

#include "game/core/car_definition.h"
#include "platform/objects.h"

namespace kestrova {

void RegisterGarageTemplates(const std::vector<const CarDefinition*>& cars);
// The locked bonus car (null definition: an empty template) and the label template, as the
// game manager keeps them.
Prefab HiddenBonusCarTemplate(const CarDefinition* bonus);
Prefab CarLabelTemplate();

}  // namespace kestrova
