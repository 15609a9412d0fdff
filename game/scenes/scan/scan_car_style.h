#pragma once
// How a car of the records looks as a procedural model on its printed target and on the
// scan screen: the body shape its name suggests, in its most colourful paint (white cars
// would vanish on the picture's light patch).

#include "game/core/car_definition.h"
#include "game/scenes/models/car_model.h"

namespace kestrova {

models::CarStyle ScanCarStyle(const CarDefinition& car);

}  // namespace kestrova
