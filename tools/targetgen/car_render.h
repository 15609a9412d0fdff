#pragma once
// Draws one of the game's car models (its model file, else its stand-in) into a picture: a
// three-quarter view, flat-shaded triangles painted back to front. Printed targets show the car
// they unlock.

#include <opencv2/core.hpp>
#include <string>

#include "game/scenes/models/car_model.h"

namespace kestrova::targetgen {

// Draws the car `carId` over `canvas` (BGR) inside `box`, keeping the model's proportions; the
// stand-in of `style` when its model does not load.
void DrawCarModel(cv::Mat& canvas, cv::Rect box, const std::string& carId, const models::CarStyle& style);

}  // namespace kestrova::targetgen
