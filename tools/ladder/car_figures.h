#pragma once
// What a car does on a flat test ground, measured the way a magazine road test does: 0–100 km/h,
// top speed, the stop from 100 km/h, the most lateral acceleration it holds on a widening circle,
// and the peak power of its engine curve.

#include <string>

#include "platform/vehicle/vehicle_tuning.h"

namespace kestrova::ladder {

struct CarFigures {
  float zeroTo100 = 0;    // s
  float topSpeed = 0;     // km/h
  float stopFrom100 = 0;  // m
  float lateralG = 0;     // g
  float peakPower = 0;    // hp, from the torque curve
};

// The figures a car's record states: "… | 150 hp | 0-100 km/h 8.9 s | 205 km/h". Missing parts
// stay 0.
CarFigures RecordFigures(const std::string& carInfoText);

// Drives the tuning on its own flat ground, in fixed physics steps (the same figures every time).
CarFigures MeasureCar(const VehicleTuning& tuning);

}  // namespace kestrova::ladder
