#pragma once
// The everyday traffic cars: a vehicle of the default tuning with one of a few procedural
// looks, wheels that follow it, and a TrafficCar.

#include <vector>

#include "platform/objects.h"

namespace kestrova {

// One template per look, named "TrafficCar_<n>".
std::vector<Prefab> DefaultTrafficCarTemplates();

}  // namespace kestrova
