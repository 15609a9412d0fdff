#pragma once
// Draws one of the game's procedural car models into a picture: a three-quarter view,
// flat-shaded triangles painted back to front. Printed targets show the car they unlock.

#include <opencv2/core.hpp>

#include "game/scenes/models/car_model.h"

namespace kestrova::targetgen {

// Draws the car over `canvas` (BGR) inside `box`, keeping the model's proportions.
void DrawCarModel(cv::Mat& canvas, cv::Rect box, const models::CarStyle& style);

}  // namespace kestrova::targetgen
